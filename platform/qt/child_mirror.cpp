// ChildMirror, the common part of every child window's mirror: its
// widget at the core's place, shown, enabled and focused as the core says,
// and a press on it that takes the focus reported to the core; and
// label_text, a label as Qt shows it.  The mirrors of the control classes
// build on this file and the table that picks them (child_mirrors.cpp)
// calls them, so the two parts live apart.

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>

#include "platform/dialog_input.h"
#include "platform/screen_text.h"
#include "platform/window_view.h"
#include "win16/dialog.h"
#include "window_mirror.h"

namespace platform {
namespace {

// A click that puts Qt's focus into a control makes it the core's focus
// too (posted, like all input).  Focus the core gave comes back here with
// another reason and is not reported again.  Tab and Shift+Tab are the
// core's to act on (press_key), which moves the focus in a dialog only:
// the program's own loop does no dialog keys, so in its main window they
// do nothing, as in Windows 3.0.  In a dialog the dialog's filter, on the
// application, has them first.
class FocusReport : public QObject {
  public:
    FocusReport(HWND hwnd, QObject* parent) : QObject(parent), hwnd_(hwnd) {}

  protected:
    // The press itself tells, not Qt's focus event, which comes only once
    // the window is active (on some platforms well after the click).  A
    // screen reader's SetFocus is Qt's setFocus with no reason of its own:
    // focus given so that the core has not given goes to the core too.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const bool shifted = static_cast<QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier;
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                press_key(hwnd_, key == Qt::Key_Backtab || shifted ? DialogKey::ShiftTab : DialogKey::Tab);
                return true;
            }
        }
        const bool pressed = event->type() == QEvent::MouseButtonPress;
        const Qt::FocusReason reason = event->type() == QEvent::FocusIn
                                           ? static_cast<QFocusEvent*>(event)->reason()
                                           : Qt::NoFocusReason;
        const bool focused = reason == Qt::MouseFocusReason ||
                             (reason == Qt::OtherFocusReason && GetFocus() != hwnd_);
        if ((pressed || focused) && takes_click_focus()) take_focus(hwnd_);
        return false;
    }

  private:
    bool takes_click_focus() const {
        auto* widget = qobject_cast<QWidget*>(parent());
        return widget && widget->isEnabled() && (widget->focusPolicy() & Qt::ClickFocus);
    }

    HWND hwnd_;
};

// The property that names the window a widget stands for.
constexpr char kWindowProperty[] = "corvane_hwnd";

}  // namespace

HWND mirrored_window(const QWidget* widget) {
    const QVariant hwnd = widget->property(kWindowProperty);
    return hwnd.isValid() ? static_cast<HWND>(hwnd.toUInt()) : 0;
}

QString label_text(const std::string& text) {
    return QString::fromUtf8(text.c_str());
}

ChildMirror::ChildMirror(HWND hwnd, QWidget* widget) : hwnd_(hwnd), widget_(widget) {
    widget->setProperty(kWindowProperty, static_cast<unsigned>(hwnd));
    // Qt's chain of focus never takes a control by Tab (see FocusReport);
    // a click and the core still give it the focus.
    widget->setFocusPolicy(static_cast<Qt::FocusPolicy>(widget->focusPolicy() & ~Qt::TabFocus));
    auto* report = new FocusReport(hwnd, widget);
    widget->installEventFilter(report);
    // A list's clicks land on its viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) area->viewport()->installEventFilter(report);
}

ChildMirror::~ChildMirror() {
    delete widget_.data();
}

void ChildMirror::sync(WindowChange what) {
    std::optional<WindowView> view = window_view(hwnd_);
    if (!view) return;
    if (what & WindowChange::Geometry)
        widget_->setGeometry(view->rect.left, view->rect.top, view->rect.right - view->rect.left,
                             view->rect.bottom - view->rect.top);
    if (what & WindowChange::Visibility) widget_->setVisible(view->visible);
    if (what & WindowChange::Enabled) widget_->setEnabled(view->enabled);
    // The core's focus is Qt's focus; in a window that is not active yet Qt
    // keeps it for when the window becomes active.
    if (what & WindowChange::Focus) {
        if (GetFocus() == hwnd_)
            widget_->setFocus(Qt::OtherFocusReason);
        else if (!GetFocus())
            widget_->clearFocus();
    }
    // The name a screen reader gives the control is the core's; a control
    // the core names nothing keeps what Qt finds for it.
    if (what & (WindowChange::Text | WindowChange::ScreenText)) {
        const QString name = QString::fromUtf8(accessible_name(hwnd_).c_str());
        if (name != widget_->accessibleName()) widget_->setAccessibleName(name);
    }
    sync_control(what, *view);
}

}  // namespace platform
