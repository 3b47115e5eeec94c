// A dialog's or message box's frame drawn by the host, as Windows draws a
// modal frame, in place of the window manager's: window managers add
// minimise, maximise and close buttons to every frame they draw, whatever
// the window asks for, where a Windows dialog shows only what its style
// names.  The window is frameless to the window manager; this draws the
// black-edged grey border, the caption bar (dark blue with white text while
// the window is active, white with black text otherwise) and, for a frame
// with a system menu, its box at the caption's left.
//
// What the frame does is the core's: the system menu's entries
// (FrameControls::menu), what Alt+Space and Alt+F4 give, and how a move by
// the caption or by the menu's Move goes (FrameMove).  The window follows
// the pointer itself where the platform lets a window place itself (X):
// a move handed to the window manager at the press went on after a
// release that came with the press, the window stuck to the pointer and
// the next key ended the move.  Under Wayland the compositor moves it, from
// the first motion of a drag.

#include "drawn_frame.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <optional>

#include "platform/frame_move.h"

namespace platform {
namespace {

constexpr int kBorder = 4;  // black line, two of grey, black line

POINT to_point(QPoint p) {
    return POINT{p.x(), p.y()};
}
QPoint to_qpoint(POINT p) {
    return QPoint(p.x, p.y);
}

MoveKey move_key(int key) {
    switch (key) {
        case Qt::Key_Left:
            return MoveKey::Left;
        case Qt::Key_Right:
            return MoveKey::Right;
        case Qt::Key_Up:
            return MoveKey::Up;
        case Qt::Key_Down:
            return MoveKey::Down;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return MoveKey::Enter;
        case Qt::Key_Escape:
            return MoveKey::Escape;
        default:
            return MoveKey::Other;
    }
}

bool is_key_event(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

// Under Wayland a window cannot place itself: only the compositor moves it.
bool compositor_moves_windows() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Installed on the application, so that it sees the keys of every widget
// of the window before the widget does (Alt+Space never reaches a focused
// button); the window's own events (paint, the mouse on the frame) come
// through the same filter.
class DrawnFrame : public QObject {
  public:
    DrawnFrame(QWidget* window, const FrameControls& frame) : QObject(window), window_(window), frame_(frame) {
        window->setContentsMargins(kBorder, kBorder + caption_height(), kBorder, kBorder);
        qApp->installEventFilter(this);
        grab_retry_.setInterval(20);
        QObject::connect(&grab_retry_, &QTimer::timeout, this, [this] { hold_keyboard(); });
    }
    // The window is going when this goes: the server lets go of a grab of
    // a window that is no longer viewable.
    ~DrawnFrame() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (menu_ && watched == menu_.data()) return menu_event(event);
        if (move_ && is_key_event(event->type())) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window() == window_) return move_key_event(*static_cast<QKeyEvent*>(event));
        }
        if (watched != window_) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window() == window_ && is_key_event(event->type()))
                return key_event(*static_cast<QKeyEvent*>(event));
            return false;
        }
        switch (event->type()) {
            case QEvent::Paint:
                paint();
                return false;
            case QEvent::WindowActivate:
            case QEvent::WindowTitleChange:
                window_->update();
                return false;
            case QEvent::WindowDeactivate:
            case QEvent::Hide:
                let_keyboard_go();
                if (event->type() == QEvent::Hide) drop_move();
                window_->update();
                return false;
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
                return key_event(*static_cast<QKeyEvent*>(event));
            case QEvent::MouseButtonPress:
                return press(*static_cast<QMouseEvent*>(event));
            case QEvent::MouseButtonDblClick:
                return double_click(*static_cast<QMouseEvent*>(event));
            case QEvent::MouseMove:
                return drag(*static_cast<QMouseEvent*>(event));
            case QEvent::MouseButtonRelease:
                return release(*static_cast<QMouseEvent*>(event));
            default:
                return false;
        }
    }

  private:
    // No caption bar for a style without WS_CAPTION: the border alone.
    int caption_height() const { return frame_.caption ? window_->fontMetrics().height() + 6 : 0; }
    QRect caption() const { return QRect(kBorder, kBorder, window_->width() - 2 * kBorder, caption_height()); }
    QRect system_box() const {
        const QRect bar = caption();
        return QRect(bar.topLeft(), QSize(bar.height(), bar.height()));
    }
    bool has_system_box() const { return frame_.caption && frame_.system_menu; }

    void paint() {
        QPainter painter(window_);
        const QRect outer = window_->rect();
        // The border's ring only: inside it the window keeps its own background.
        const QColor grey(192, 192, 192);
        painter.fillRect(QRect(0, 0, outer.width(), kBorder), grey);
        painter.fillRect(QRect(0, outer.height() - kBorder, outer.width(), kBorder), grey);
        painter.fillRect(QRect(0, 0, kBorder, outer.height()), grey);
        painter.fillRect(QRect(outer.width() - kBorder, 0, kBorder, outer.height()), grey);
        painter.setPen(Qt::black);
        painter.drawRect(outer.adjusted(0, 0, -1, -1));
        painter.drawRect(outer.adjusted(kBorder - 1, kBorder - 1, -kBorder, -kBorder));
        if (!frame_.caption) return;
        const QRect bar = caption();
        const bool active = window_->isActiveWindow();
        painter.fillRect(bar, active ? QColor(0, 0, 128) : Qt::white);
        painter.drawLine(bar.bottomLeft(), bar.bottomRight());
        QRect title = bar.adjusted(0, 0, 0, -1);
        if (frame_.system_menu) {
            const QRect box = system_box().adjusted(0, 0, 0, -1);
            painter.fillRect(box, QColor(192, 192, 192));
            painter.drawLine(box.topRight(), box.bottomRight());
            // The box's bar: white with a dark shadow.
            const int w = box.width() * 2 / 3, h = std::max(2, box.height() / 6);
            const QRect line(box.center().x() - w / 2, box.center().y() - h / 2, w, h);
            painter.fillRect(line.translated(1, 1), QColor(128, 128, 128));
            painter.fillRect(line, Qt::white);
            painter.setPen(Qt::black);
            painter.drawRect(line.adjusted(0, 0, -1, -1));
            title.setLeft(box.right() + 1);
        }
        painter.setPen(active ? Qt::white : Qt::black);
        painter.drawText(title, Qt::AlignCenter, window_->windowTitle());
    }

    // The system menu: its entries as the core gives them, below the box.
    // It pops up without a loop of its own, so the program's queue and
    // Qt's events keep going while it is open.
    void open_system_menu(bool from_key) {
        if (menu_) return;
        auto* menu = new QMenu(window_);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // A press on the box while the menu is open is the menu's (its
        // second click, or the close of the menu), never the frame's again.
        menu->setAttribute(Qt::WA_NoMouseReplay);
        for (const SystemMenuEntry& entry : frame_.menu) {
            if (entry.command == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(entry.text.c_str()));
            // Only Move and Close have anything to act on in a drawn frame.
            const bool acts = entry.command == SC_MOVE || entry.command == SC_CLOSE;
            action->setEnabled(entry.enabled && acts);
            const WPARAM command = entry.command;
            QObject::connect(action, &QAction::triggered, this, [this, command] {
                // After the menu has gone, so that its grab is over.
                QTimer::singleShot(0, this, [this, command] { carry_out(command); });
            });
        }
        menu_ = menu;
        opened_by_click_ = !from_key;
        menu->popup(window_->mapToGlobal(system_box().bottomLeft() + QPoint(0, 1)));
        // From the keyboard its first entry is lit, as Windows opens it.
        if (from_key) {
            for (QAction* action : menu->actions())
                if (action->isEnabled() && !action->isSeparator()) {
                    menu->setActiveAction(action);
                    break;
                }
        }
    }

    bool menu_event(QEvent* event) {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return false;
        const auto& mouse = *static_cast<QMouseEvent*>(event);
        const QRect box(window_->mapToGlobal(system_box().topLeft()), system_box().size());
        if (!box.contains(mouse.globalPosition().toPoint())) return false;
        // A second click on the box: a double click is the menu's Close, a
        // later one only closes the menu, as in Windows.  The clicks' own
        // times count, not when they were handled.
        const auto interval = static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        const bool double_click = opened_by_click_ && mouse.timestamp() - menu_press_time_ <= interval;
        menu_->close();
        if (double_click && frame_.close) carry_out(SC_CLOSE);
        return true;
    }

    void carry_out(WPARAM command) {
        if (!window_->isVisible()) return;
        if (command == SC_CLOSE) {
            window_->close();
        } else if (command == SC_MOVE) {
            // Windows puts the pointer in the caption's middle for the move.
            const QPoint middle = window_->mapToGlobal(caption().center());
            start_move(FrameMove::Start::MenuMove, middle);
            QCursor::setPos(middle);
            window_->grabMouse(Qt::SizeAllCursor);
            window_->grabKeyboard();
        }
    }

    void start_move(FrameMove::Start start, QPoint pointer) {
        move_.emplace(start, to_point(window_->pos()), to_point(pointer));
        // First among the application's filters, so the keys of the move
        // reach no dialog's or box's own handling (Enter and Escape).
        qApp->installEventFilter(this);
    }
    void follow_move() {
        if (!move_) return;
        window_->move(to_qpoint(move_->place()));
        if (move_->going()) return;
        // The click that ended a move from the menu has its release still
        // to come.
        swallow_release_ = move_ended_by_click_;
        drop_move();
    }
    void drop_move() {
        if (!move_) return;
        move_.reset();
        move_ended_by_click_ = false;
        window_->releaseMouse();
        window_->releaseKeyboard();
    }

    bool move_key_event(QKeyEvent& event) {
        event.accept();  // no shortcut takes it either
        if (event.type() == QEvent::KeyPress) {
            const MoveKey key = move_key(event.key());
            const POINT before = move_->pointer();
            move_->key(key);
            const POINT after = move_->pointer();
            if (after.x != before.x || after.y != before.y) QCursor::setPos(to_qpoint(after));
            follow_move();
        }
        return true;
    }

    bool press(const QMouseEvent& event) {
        // A release to swallow went elsewhere if a press comes first.
        swallow_release_ = false;
        if (move_) {
            move_->button_pressed();
            move_ended_by_click_ = !move_->going();
            follow_move();
            return true;
        }
        if (event.button() != Qt::LeftButton) return false;
        const QPoint at = event.pos();
        if (has_system_box() && system_box().contains(at)) {
            menu_press_time_ = event.timestamp();
            open_system_menu(false);
            return true;
        }
        if (!caption().contains(at)) return false;
        if (compositor_moves_windows()) {
            pressed_at_ = event.globalPosition().toPoint();
            return true;
        }
        start_move(FrameMove::Start::CaptionDrag, event.globalPosition().toPoint());
        return true;
    }
    bool double_click(const QMouseEvent& event) {
        // A double click on the system menu's box is its Close.
        if (!has_system_box() || !system_box().contains(event.pos())) return move_.has_value();
        if (frame_.close) carry_out(SC_CLOSE);
        return true;
    }
    bool drag(const QMouseEvent& event) {
        if (move_) {
            move_->pointer_moved(to_point(event.globalPosition().toPoint()));
            follow_move();
            return true;
        }
        if (!pressed_at_ || !(event.buttons() & Qt::LeftButton)) return false;
        // A drag, not a tap: the compositor moves the window from here,
        // with the button still held.
        if ((event.globalPosition().toPoint() - *pressed_at_).manhattanLength() < QApplication::startDragDistance())
            return true;
        pressed_at_.reset();
        if (QWindow* handle = window_->windowHandle()) handle->startSystemMove();
        return true;
    }
    bool release(const QMouseEvent& event) {
        pressed_at_.reset();
        if (swallow_release_) {
            swallow_release_ = false;
            return true;
        }
        if (!move_ || event.button() != Qt::LeftButton) return move_.has_value();
        move_->button_released();
        follow_move();
        return true;
    }

    // Alt held in the window: the keyboard is the window's until Alt goes
    // up, so that Alt+Space opens this frame's system menu (and Alt+F4 is
    // its close) where a window manager takes those keys for its own menu,
    // whose Iconify would hide a modal box.
    bool key_event(QKeyEvent& event) {
        if (event.type() == QEvent::KeyRelease) {
            if (event.key() == Qt::Key_Alt) let_keyboard_go();
            return false;
        }
        if (event.key() == Qt::Key_Alt) {
            if (event.type() == QEvent::KeyPress && window_->isActiveWindow()) {
                alt_down_ = true;
                hold_keyboard();
            }
            return false;
        }
        if (!(event.modifiers() & Qt::AltModifier)) return false;
        const bool press = event.type() == QEvent::KeyPress;
        std::optional<FrameControls::Key> key;
        if (event.key() == Qt::Key_Space) key = FrameControls::Key::AltSpace;
        if (event.key() == Qt::Key_F4) key = FrameControls::Key::AltF4;
        if (!key) {
            // A key the window manager would have had (Alt+Tab) does not act
            // in the window either; the next one goes to the window manager.
            const bool held = held_;
            if (press) let_keyboard_go();
            return held && event.key() == Qt::Key_Tab;
        }
        event.accept();  // no shortcut takes it either
        if (!press) return true;
        let_keyboard_go();
        const WPARAM command = frame_.command_of(*key);
        if (command == SC_KEYMENU && has_system_box()) open_system_menu(true);
        if (command == SC_CLOSE) carry_out(SC_CLOSE);
        return true;
    }
    void hold_keyboard() {
        if (held_ || !alt_down_) {
            grab_retry_.stop();
            return;
        }
        QWindow* handle = window_->windowHandle();
        held_ = handle && handle->setKeyboardGrabEnabled(true);
        // Another client may hold the keyboard a moment (the window
        // manager's own grab): tried again while Alt is down.
        if (held_) grab_retry_.stop();
        else if (handle && !grab_retry_.isActive()) grab_retry_.start();
    }
    void let_keyboard_go() {
        alt_down_ = false;
        grab_retry_.stop();
        if (!held_) return;
        held_ = false;
        if (QWindow* handle = window_->windowHandle()) handle->setKeyboardGrabEnabled(false);
    }

    QWidget* window_;
    FrameControls frame_;
    std::optional<FrameMove> move_;
    bool move_ended_by_click_ = false;
    bool swallow_release_ = false;
    std::optional<QPoint> pressed_at_;  // a press on the caption, under Wayland
    // Held as the widget it is, not as a QMenu: the filter still sees the
    // menu's own events while ~QWidget runs, when it is no QMenu any more.
    QPointer<QWidget> menu_;
    bool opened_by_click_ = false;
    quint64 menu_press_time_ = 0;  // the event time of the press that opened it
    bool alt_down_ = false;
    bool held_ = false;  // the keyboard grabbed while Alt is down
    QTimer grab_retry_;
};

}  // namespace

void draw_frame(QWidget* window, const FrameControls& frame) {
    // Its type and no hint of buttons: Qt takes the frameless hint back
    // beside some of them.
    window->setWindowFlags((window->windowFlags() & Qt::WindowType_Mask) | Qt::FramelessWindowHint);
    new DrawnFrame(window, frame);
}

}  // namespace platform
