// A push button that never clicks itself on Enter, as Qt's default and
// autoDefault buttons do: the key goes on to the window, whose core (the
// dialog manager, a message box's layout) decides what Enter presses.
// Main thread only.
#pragma once

#include <QKeyEvent>
#include <QPushButton>

namespace platform {

class CorePushButton : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->ignore();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

}  // namespace platform
