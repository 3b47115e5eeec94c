#include "client_area.h"

#include <QChildEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

namespace platform {

ClientArea::ClientArea(HWND hwnd, QWidget* parent, std::function<void(QSize)> resized,
                       std::function<void()> painted, std::function<void()> lost)
    : QWidget(parent),
      hwnd_(hwnd),
      resized_(std::move(resized)),
      painted_(std::move(painted)),
      lost_(std::move(lost)) {
    // The image is all there is to show: no background erase by Qt.
    setAttribute(Qt::WA_OpaquePaintEvent);
    surface_ = std::make_unique<PainterSurface>(hwnd, this);
}

ClientArea::~ClientArea() = default;

void ClientArea::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    surface_->show(p, event->rect());
    if (surface_->take_lost() && lost_) lost_();
    if (surface_->drawn() && painted_) painted_();
}

void ClientArea::resizeEvent(QResizeEvent* event) {
    surface_->client_moved();
    if (resized_) resized_(event->size());
}

void ClientArea::moveEvent(QMoveEvent*) {
    surface_->client_moved();
}

// A child is painted over the drawing in the window's backing store: the
// drawing under it is kept before Qt paints it there.
void ClientArea::childEvent(QChildEvent* event) {
    if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
    QWidget::childEvent(event);
}

bool ClientArea::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            if (watched->parent() == this && watched->isWidgetType())
                surface_->child_placed(static_cast<QWidget*>(watched)->geometry());
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace platform
