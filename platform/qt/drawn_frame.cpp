// A dialog's or message box's frame drawn by the host, as Windows draws a
// modal frame, in place of the window manager's: window managers add
// minimise, maximise and close buttons to every frame they draw, whatever
// the window asks for, where a Windows dialog shows only what its style
// names.  The window is frameless to the window manager; this draws the
// black-edged grey border, the caption bar (dark blue with white text while
// the window is active, white with black text otherwise) and, for a frame
// with a system menu, its box at the caption's left, whose menu holds
// Close.  A press on the caption moves the window.

#include "drawn_frame.h"

#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace platform {
namespace {

constexpr int kBorder = 4;  // black line, two of grey, black line

class DrawnFrame : public QObject {
  public:
    DrawnFrame(QWidget* window, const FrameControls& frame) : QObject(window), window_(window), frame_(frame) {
        window->setContentsMargins(kBorder, kBorder + caption_height(), kBorder, kBorder);
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        switch (event->type()) {
            case QEvent::Paint:
                paint();
                return false;
            case QEvent::WindowActivate:
            case QEvent::WindowDeactivate:
            case QEvent::WindowTitleChange:
                window_->update();
                return false;
            case QEvent::MouseButtonPress:
                return press(*static_cast<QMouseEvent*>(event));
            case QEvent::MouseButtonDblClick:
                // A double click on the system menu's box is its Close.
                if (frame_.caption && frame_.system_menu &&
                    system_box().contains(static_cast<QMouseEvent*>(event)->pos())) {
                    if (frame_.close) window_->close();
                    return true;
                }
                return false;
            case QEvent::MouseMove:
                return drag(*static_cast<QMouseEvent*>(event));
            case QEvent::MouseButtonRelease:
                dragging_ = false;
                return false;
            default:
                return false;
        }
    }

  private:
    // No caption bar for a style without WS_CAPTION: the border alone.
    int caption_height() const { return frame_.caption ? window_->fontMetrics().height() + 6 : 0; }
    QRect caption() const {
        return QRect(kBorder, kBorder, window_->width() - 2 * kBorder, caption_height());
    }
    QRect system_box() const {
        const QRect bar = caption();
        return QRect(bar.topLeft(), QSize(bar.height(), bar.height()));
    }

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

    bool press(const QMouseEvent& event) {
        if (event.button() != Qt::LeftButton) return false;
        const QPoint at = event.pos();
        if (frame_.caption && frame_.system_menu && system_box().contains(at)) {
            QMenu menu(window_);
            QAction* close = menu.addAction(QStringLiteral("&Close"));
            close->setEnabled(frame_.close);
            QPointer<QWidget> window = window_;
            if (menu.exec(window_->mapToGlobal(system_box().bottomLeft() + QPoint(0, 1))) == close && window)
                window->close();
            return true;
        }
        if (!caption().contains(at)) return false;
        // The window manager moves it where it can; else it follows the mouse.
        if (QWindow* handle = window_->windowHandle(); handle && handle->startSystemMove()) return true;
        dragging_ = true;
        grabbed_ = event.globalPosition().toPoint() - window_->pos();
        return true;
    }
    bool drag(const QMouseEvent& event) {
        if (!dragging_ || !(event.buttons() & Qt::LeftButton)) return false;
        window_->move(event.globalPosition().toPoint() - grabbed_);
        return true;
    }

    QWidget* window_;
    FrameControls frame_;
    bool dragging_ = false;
    QPoint grabbed_;
};

}  // namespace

void draw_frame(QWidget* window, const FrameControls& frame) {
    // Its type and no hint of buttons: Qt takes the frameless hint back
    // beside some of them.
    window->setWindowFlags((window->windowFlags() & Qt::WindowType_Mask) | Qt::FramelessWindowHint);
    new DrawnFrame(window, frame);
}

}  // namespace platform
