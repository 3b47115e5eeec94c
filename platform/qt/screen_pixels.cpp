#include "screen_pixels.h"

#include <QPainter>
#include <QWidget>
#include <cmath>

namespace platform {
namespace {

// Where a window coordinate of the widget lands among the screen's pixels:
// rounded, as Qt rounds a widget's place and clip at a fractional scale.
double on_screen(double origin, int at, double scale) {
    return std::floor((origin + at) * scale + 0.5);
}

}  // namespace

QRectF screen_pixels(const QWidget& widget, const QRect& rect) {
    const double scale = widget.devicePixelRatioF() > 0 ? widget.devicePixelRatioF() : 1.0;
    // The widget's place in its window's backing store, which starts at a
    // screen pixel.
    const QPoint origin = widget.mapTo(widget.window(), QPoint(0, 0));
    const double left = on_screen(origin.x(), rect.left(), scale) / scale - origin.x();
    const double top = on_screen(origin.y(), rect.top(), scale) / scale - origin.y();
    const double right = on_screen(origin.x(), rect.left() + rect.width(), scale) / scale - origin.x();
    const double bottom = on_screen(origin.y(), rect.top() + rect.height(), scale) / scale - origin.y();
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

void draw_screen_frame(QPainter& painter, const QWidget& widget, const QRect& rect, const QColor& colour) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    const int right = rect.left() + rect.width() - 1, bottom = rect.top() + rect.height() - 1;
    for (const QRect& edge : {QRect(rect.left(), rect.top(), rect.width(), 1),
                              QRect(rect.left(), bottom, rect.width(), 1),
                              QRect(rect.left(), rect.top(), 1, rect.height()),
                              QRect(right, rect.top(), 1, rect.height())})
        painter.fillRect(screen_pixels(widget, edge), colour);
}

void draw_icon_picture(QPainter& painter, const QWidget& widget, const QImage& picture, QImage& shown) {
    const qreal scale = widget.devicePixelRatioF();
    const QSize size(qRound(picture.width() * scale), qRound(picture.height() * scale));
    if (shown.size() != size) {
        shown = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        shown.setDevicePixelRatio(scale);
    }
    painter.drawImage(0, 0, shown);
}

}  // namespace platform
