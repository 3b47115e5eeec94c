#include "dialog_mirror.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <optional>

#include "drawn_frame.h"
#include "platform/dialog_input.h"
#include "platform/window_view.h"

namespace platform {
namespace {

// Takes the dialog manager's keys from every widget of one dialog's frame
// before the widget sees them.  Installed on the application: a key goes
// to the focus widget, and only a filter there comes before the widget's
// own handling (QLineEdit, QPushButton, QWidget's focus chain).
class DialogKeys : public QObject {
  public:
    DialogKeys(HWND dialog, QWidget* frame) : dialog_(dialog), frame_(frame) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool press = event->type() == QEvent::KeyPress;
        if (!press && event->type() != QEvent::ShortcutOverride) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !frame_ || widget->window() != frame_) return false;
        std::optional<DialogKey> key = dialog_key(*static_cast<QKeyEvent*>(event));
        if (!key) return false;
        // No shortcut of another widget may take the key either.
        if (!press) {
            event->accept();
            return true;
        }
        press_key(dialog_, *key);
        return true;
    }

  private:
    HWND dialog_;
    QPointer<QWidget> frame_;
};

Qt::WindowFlags dialog_flags(HWND hwnd) {
    std::optional<WindowView> view = window_view(hwnd);
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (view && (view->style & WS_SYSMENU))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return flags;
}

}  // namespace

std::optional<DialogKey> dialog_key(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return DialogKey::Enter;
        case Qt::Key_Escape:
            return DialogKey::Escape;
        case Qt::Key_Tab:
            return event.modifiers() & Qt::ShiftModifier ? DialogKey::ShiftTab : DialogKey::Tab;
        case Qt::Key_Backtab:
            return DialogKey::ShiftTab;
        default:
            return std::nullopt;
    }
}

bool is_dialog_class(const std::string& class_name) {
    return class_name == "#32770";
}

DialogMirror::DialogMirror(HWND hwnd, TopLevelMirror* owner, const MirrorServices& services)
    : TopLevelMirror(hwnd, owner ? owner->widget() : nullptr, services, dialog_flags(hwnd)) {
    if (owner) {
        owner_frame_ = owner->widget();
        owner_client_ = owner->container();
    }
    // Its frame as its style says, drawn here: a window manager's would
    // add minimise, maximise and close buttons the template never named.
    // A modal frame is not sized by the user.
    std::optional<WindowView> view = window_view(hwnd);
    if (view) {
        QWidget* frame = widget();
        draw_frame(frame, frame_controls(view->style));
        const QMargins edges = frame->contentsMargins();
        frame->setFixedSize(std::max(view->client_width, 1) + edges.left() + edges.right(),
                            std::max(view->client_height, 1) + edges.top() + edges.bottom());
    }
    // Modal to its owner's window, as the core disables the owner meanwhile;
    // a dialog without an owner blocks nothing.
    if (owner) widget()->setWindowModality(Qt::WindowModal);
    keys_ = std::make_unique<DialogKeys>(hwnd, widget());
    qApp->installEventFilter(keys_.get());
}

DialogMirror::~DialogMirror() = default;

QPoint DialogMirror::place() {
    std::optional<WindowView> view = window_view(hwnd());
    if (!view) return widget()->pos();
    QPoint wanted(view->rect.left, view->rect.top);
    std::optional<WindowView> owner = window_view(top_level_of(view->parent));
    // The core placed the dialog relative to its owner as the core knows it;
    // the same offset goes from the owner's client area as Qt shows it.
    if (owner && owner_client_)
        wanted = owner_client_->mapToGlobal(QPoint(0, 0)) +
                 QPoint(view->rect.left - owner->rect.left, view->rect.top - owner->rect.top);
    QScreen* screen = owner_frame_ && owner_frame_->screen() ? owner_frame_->screen()
                                                             : QGuiApplication::primaryScreen();
    if (!screen) return wanted;
    const QRect free = screen->availableGeometry();
    const QSize size = widget()->frameGeometry().size();
    if (free.contains(QRect(wanted, size))) return wanted;
    QRect centred(QPoint(0, 0), size);
    centred.moveCenter(owner_frame_ ? owner_frame_->frameGeometry().center() : free.center());
    // Kept on the screen, its top-left corner first when it is larger.
    centred.moveLeft(
        std::max(free.left(), std::min(centred.left(), free.right() + 1 - size.width())));
    centred.moveTop(
        std::max(free.top(), std::min(centred.top(), free.bottom() + 1 - size.height())));
    return centred.topLeft();
}

Size DialogMirror::show(int show_command, Size client) {
    QWidget* frame = widget();
    if (show_command == SW_HIDE) {
        frame->hide();
    } else {
        frame->move(place());
        frame->show();
        frame->activateWindow();
    }
    if (frame->layout()) frame->layout()->activate();
    return Size{container()->width(), container()->height()};
}

}  // namespace platform
