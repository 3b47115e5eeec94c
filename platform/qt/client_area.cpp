#include "client_area.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

namespace platform {

ClientArea::ClientArea(HWND hwnd, QWidget* parent, std::function<void(QSize)> resized,
                       std::function<void()> painted)
    : QWidget(parent), resized_(std::move(resized)), painted_(std::move(painted)) {
    // The image is all there is to show: no background erase by Qt.
    setAttribute(Qt::WA_OpaquePaintEvent);
    surface_ = std::make_unique<PainterSurface>(hwnd, this);
}

void ClientArea::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QImage& image = surface_->image();
    p.drawImage(event->rect().topLeft(), image, event->rect());
    // Whatever the image does not reach yet is the window's white.
    const QRegion beyond = QRegion(event->rect()) - QRegion(image.rect());
    for (const QRect& r : beyond) p.fillRect(r, Qt::white);
    if (surface_->drawn() && painted_) painted_();
}

void ClientArea::resizeEvent(QResizeEvent* event) {
    if (resized_) resized_(event->size());
}

}  // namespace platform
