// Message boxes as real windows.  The box is modal to its owner and runs
// a nested loop: `serve` is called until the box is answered or a quit
// message is pending, and it keeps the program's queue served (paint and
// timer messages go on) and Qt's events flowing.  Main thread only.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "platform/host.h"
#include "platform/message_box_geometry.h"

class QLabel;
class QPushButton;

namespace platform {

// Returns the identifier of the button chosen (IDOK, IDCANCEL, ...).  The
// buttons, the default and the keys' answers are the core's
// (message_box_layout); closing the box answers as Escape does, and a box
// Escape does not answer cannot be closed.  A pending quit ends the box
// with its quit_answer() and is left pending.  The box is laid out with
// `metrics`' font and measure (its screen width is the screen's the box
// opens on).
int run_message_box(const MessageBoxRequest& request, const MessageBoxMetrics& metrics, QWidget* owner,
                    const std::function<void()>& serve);

// The window of a box while it runs, as the inventory and the host's
// tests look at it: what the core laid out (message_box_geometry) and
// which button the focus and the default frame are on.
class MessageBoxWindow : public QDialog {
  public:
    MessageBoxWindow(const MessageBoxRequest& request, MessageBoxMetrics metrics, QWidget* owner);
    ~MessageBoxWindow() override;

    // 0 until the box is answered.
    int answer() const { return answer_; }
    QString text() const { return text_; }
    const MessageBoxGeometry& geometry_laid_out() const { return geometry_; }
    // The button of an identifier (IDOK, ...), nullptr for none of the box's.
    QPushButton* button(int id) const;
    // In the order shown, with their identifiers.
    std::vector<QPushButton*> buttons() const;
    int id_of(const QPushButton* button) const;
    // The one that carries the default frame, and the one with Qt's focus
    // (0 for none).
    int framed_button() const;
    int focused_button() const;
    // The label that shows the text's lines.
    QLabel* text_label() const { return label_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    struct ButtonId {
        QPointer<QPushButton> button;
        int id = 0;
    };

    void answer(int id);
    void frame_focused();

    MessageBoxLayout layout_;
    MessageBoxGeometry geometry_;
    QString text_;
    QLabel* label_ = nullptr;
    std::vector<ButtonId> ids_;
    int answer_ = 0;
};

}  // namespace platform
