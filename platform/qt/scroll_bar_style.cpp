// A scroll bar drawn as Windows draws one, whatever the host's style: the
// parts where the core lays them out (scroll_bar_parts), a grey trough,
// raised arrow and thumb boxes in black borders, black arrows.  The same
// parts are where the bar takes its clicks, so what the user sees is what
// a press hits; everything else (the bar's thickness among it) stays the
// application style's.

#include "scroll_bar_style.h"

#include <QPainter>
#include <QPolygon>
#include <QProxyStyle>
#include <QStyleOptionSlider>

#include "platform/controls/scroll_bar.h"

namespace platform {
namespace {

// Replaces how a Qt scroll bar is painted, measured and hit-tested, while other controls go on to
// the base style. Painting and the sub-control rectangles both start from the spans
// scroll_bar_parts computes for the option's size, range and slider position, and hit testing asks
// for those same rectangles, so the picture and the clickable areas cannot drift apart. No layout
// is kept between calls: each one works it out again from the style option. make_scroll_bar_style
// hands out the finished style, tied to an owner.
QColor colour(Rgb rgb) {
    return QColor(rgb.r, rgb.g, rgb.b);
}

class WindowsScrollBarStyle : public QProxyStyle {
  public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        // The cast gives null when the option is missing or of another type, and such a call goes
        // to the base style rather than being read as a slider.
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const bool vertical = bar->orientation == Qt::Vertical;
        const ScrollBarParts parts = parts_of(*bar);
        // draw_box changes the pen and brush, so the caller's painter state is saved here and put
        // back at the end.
        painter->save();
        // The fill covers the whole bar, so it has to come before the boxes, which paint over it.
        painter->fillRect(bar->rect, colour(kScrollTrough));
        // The trough's border: along its long sides, and round the whole bar.
        painter->setPen(colour(kScrollFrame));
        // With a one-pixel pen drawRect reaches one pixel beyond the rectangle's width and height,
        // hence the -1: a bar 16 wide is outlined on columns 0 to 15.
        painter->drawRect(bar->rect.adjusted(0, 0, -1, -1));
        draw_box(painter, rect_of(*bar, parts.line_up), vertical ? Qt::UpArrow : Qt::LeftArrow);
        draw_box(painter, rect_of(*bar, parts.line_down), vertical ? Qt::DownArrow : Qt::RightArrow);
        if (parts.thumb) draw_box(painter, rect_of(*bar, *parts.thumb), Qt::NoArrow);
        painter->restore();
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl part, const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar)
            return QProxyStyle::subControlRect(control, option, part, widget);
        const ScrollBarParts parts = parts_of(*bar);
        switch (part) {
            case SC_ScrollBarSubLine:
                return rect_of(*bar, parts.line_up);
            case SC_ScrollBarAddLine:
                return rect_of(*bar, parts.line_down);
            case SC_ScrollBarGroove:
                return rect_of(*bar, parts.trough);
            case SC_ScrollBarSlider:
                // With no thumb the rectangle is empty; it contains no point, so a hit test can
                // never answer slider.
                return parts.thumb ? rect_of(*bar, *parts.thumb) : QRect();
            case SC_ScrollBarSubPage:
                return rect_of(*bar, parts.page_up);
            case SC_ScrollBarAddPage:
                return rect_of(*bar, parts.page_down);
            default:
                return QRect();
        }
    }

    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     const QPoint& point, const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar)
            return QProxyStyle::hitTestComplexControl(control, option, point, widget);
        // The first part containing the point wins, with the thumb asked first. The groove is not
        // in the list, so a point in none of these five gives SC_None.
        for (SubControl part : {SC_ScrollBarSlider, SC_ScrollBarSubLine, SC_ScrollBarAddLine,
                                SC_ScrollBarSubPage, SC_ScrollBarAddPage})
            if (subControlRect(control, option, part, widget).contains(point)) return part;
        return SC_None;
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        // The thumb is a square box, never stretched by the range.
        if (metric == PM_ScrollBarSliderMin) return QProxyStyle::pixelMetric(PM_ScrollBarExtent, option, widget);
        // How far a drag may stray is the core's (thumb_drag_holds).
        if (metric == PM_MaximumDragDistance) return -1;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        // A Windows bar pages on a left click and jumps on no click.
        if (hint == SH_ScrollBar_LeftClickAbsolutePosition ||
            hint == SH_ScrollBar_MiddleClickAbsolutePosition)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

  private:
    // Length runs along the bar and thickness across it, so the core needs no orientation. The
    // position is sliderPosition, which follows the thumb during a drag even where the value does
    // not yet.
    static ScrollBarParts parts_of(const QStyleOptionSlider& bar) {
        const bool vertical = bar.orientation == Qt::Vertical;
        const int length = vertical ? bar.rect.height() : bar.rect.width();
        const int thickness = vertical ? bar.rect.width() : bar.rect.height();
        return scroll_bar_parts(length, thickness, bar.minimum, bar.maximum, bar.sliderPosition);
    }
    // Turns a span along the bar into a rectangle across its full thickness. The end is exclusive:
    // in a vertical bar 16 wide, span 16 to 32 covers rows 16 to 31 below the top. An empty span
    // becomes a null rectangle, which draw_box skips.
    static QRect rect_of(const QStyleOptionSlider& bar, Span span) {
        if (span.empty()) return QRect();
        const QRect r = bar.rect;
        return bar.orientation == Qt::Vertical
                   ? QRect(r.left(), r.top() + span.begin, r.width(), span.end - span.begin)
                   : QRect(r.left() + span.begin, r.top(), span.end - span.begin, r.height());
    }

    // A raised box in a black border, with a black arrow in its middle.
    static void draw_box(QPainter* painter, const QRect& box, Qt::ArrowType arrow) {
        // Below 3 pixels nothing would be left inside the border; this also drops the null
        // rectangles of empty spans.
        if (box.width() < 3 || box.height() < 3) return;
        painter->fillRect(box, colour(kScrollBoxFace));
        painter->setPen(colour(kScrollFrame));
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        const QRect inside = box.adjusted(1, 1, -1, -1);
        painter->setPen(colour(kScrollBoxHighlight));
        // The highlight stops one pixel short at both ends, leaving those corners to the shadow.
        // In a 16 by 16 box at 0,0 the inside runs from 1 to 14, and the top line from 1 to 13.
        painter->drawLine(inside.topLeft(), inside.topRight() - QPoint(1, 0));
        painter->drawLine(inside.topLeft(), inside.bottomLeft() - QPoint(0, 1));
        painter->setPen(colour(kScrollBoxShadow));
        painter->drawLine(inside.bottomLeft(), inside.bottomRight());
        painter->drawLine(inside.topRight(), inside.bottomRight());
        // A second shadow line one pixel further in makes the lower and right edges two pixels
        // thick; in that box it lies on row 13 and column 13, each starting at 2.
        painter->drawLine(inside.bottomLeft() + QPoint(1, -1), inside.bottomRight() - QPoint(1, 1));
        painter->drawLine(inside.topRight() + QPoint(-1, 1), inside.bottomRight() - QPoint(1, 1));
        if (arrow == Qt::NoArrow) return;
        // A solid triangle, half the box across at its base.
        const QPoint centre = inside.center();
        // An inside of 14 gives half = 3, so the base spans 7 pixels. The minimum of 1 keeps a
        // tiny box's arrow from shrinking to a line.
        const int half = std::max(1, std::min(inside.width(), inside.height()) / 4);
        QPolygon triangle;
        switch (arrow) {
            case Qt::LeftArrow:
                triangle << centre + QPoint(-half / 2 - 1, 0) << centre + QPoint(half / 2, -half)
                         << centre + QPoint(half / 2, half);
                break;
            case Qt::RightArrow:
                triangle << centre + QPoint(half / 2 + 1, 0) << centre + QPoint(-half / 2, -half)
                         << centre + QPoint(-half / 2, half);
                break;
            case Qt::UpArrow:
                // With half = 3 and the centre at 7,7 the tip is at 7,5 and the base runs from 4,8
                // to 10,8, as the divisions drop the fraction.
                triangle << centre + QPoint(0, -half / 2 - 1) << centre + QPoint(-half, half / 2)
                         << centre + QPoint(half, half / 2);
                break;
            // Only the down arrow gets here, since NoArrow has already returned.
            default:
                triangle << centre + QPoint(0, half / 2 + 1) << centre + QPoint(-half, -half / 2)
                         << centre + QPoint(half, -half / 2);
                break;
        }
        painter->setPen(colour(kScrollFrame));
        painter->setBrush(colour(kScrollFrame));
        painter->drawPolygon(triangle);
        // The brush must be cleared, or the drawRect border of the next box would fill that box
        // with the arrow's colour.
        painter->setBrush(Qt::NoBrush);
    }
};

}  // namespace

QStyle* make_scroll_bar_style(QObject* owner) {
    auto* style = new WindowsScrollBarStyle();
    style->setParent(owner);
    return style;
}

}  // namespace platform
