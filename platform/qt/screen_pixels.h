// Lines on the screen's own pixels.  At a fractional scale a widget's edge
// can fall inside a screen pixel, which a line drawn in the window's
// pixels then misses, or half fills next door: the group boxes and the
// file list lost edges at 1.5.  A window pixel here covers the screen
// pixels its span rounds to, as the backing store clips the widget, so a
// frame on them is whole at any scale.  Main thread only.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRectF>

class QPainter;
class QWidget;

namespace platform {

// The part of `widget` that covers the screen pixels of its window pixels
// `rect`, in the widget's coordinates, for QPainter::fillRect.
QRectF screen_pixels(const QWidget& widget, const QRect& rect);

// A frame one window pixel wide just inside `rect`, each edge on the
// screen pixels of its window pixels.
void draw_screen_frame(QPainter& painter, const QWidget& widget, const QRect& rect, const QColor& colour);

// An icon's picture at the widget's top left at its own size: at a scale
// its pixels are repeated to the screen's, never blended, so it stays as
// sharp as it was drawn.  `shown` keeps the repeated picture from one
// paint to the next.
void draw_icon_picture(QPainter& painter, const QWidget& widget, const QImage& picture, QImage& shown);

}  // namespace platform
