#include "painter_surface.h"

#include <QFontMetrics>
#include <QPolygon>

#include "platform/window_view.h"

namespace platform {
namespace {

QColor to_qcolor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

QString to_qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

PainterSurface::PainterSurface(HWND hwnd, QWidget* shown_on)
    : hwnd_(hwnd), shown_on_(shown_on), font_(shown_on->font()), metrics_(font_) {
    fit_to_client();
}

PainterSurface::~PainterSurface() {
    if (painter_.isActive()) painter_.end();
}

void PainterSurface::fit_to_client() {
    std::optional<WindowView> view = window_view(hwnd_);
    const QSize size =
        view ? QSize(std::max(view->client_width, 1), std::max(view->client_height, 1))
             : QSize(1, 1);
    if (image_.size() == size) return;
    QImage next(size, QImage::Format_RGB32);
    next.fill(Qt::white);
    if (!image_.isNull()) {
        QPainter copy(&next);
        copy.drawImage(0, 0, image_);
    }
    image_ = std::move(next);
}

void PainterSurface::begin_drawing() {
    if (depth_++ > 0) return;
    fit_to_client();
    painter_.begin(&image_);
    painter_.setFont(font_);
}

void PainterSurface::end_drawing() {
    if (depth_ == 0 || --depth_ > 0) return;
    painter_.end();
    drawn_ = true;
    shown_on_->update();
}

QPainter& PainterSurface::painter(const Clip& clip) {
    if (clip) {
        painter_.setClipRect(
            QRect(clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top));
    } else {
        painter_.setClipping(false);
    }
    return painter_;
}

void PainterSurface::fill_rect(const RECT& rect, Rgb colour, const Clip& clip) {
    if (!painter_.isActive()) return;
    painter(clip).fillRect(
        QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
        to_qcolor(colour));
}

void PainterSurface::text_out(int x, int y, std::string_view text, Rgb colour,
                              std::optional<Rgb> background, const Clip& clip) {
    if (!painter_.isActive()) return;
    QPainter& p = painter(clip);
    const QString string = to_qstring(text);
    if (background)
        p.fillRect(QRect(x, y, metrics_.horizontalAdvance(string), metrics_.height()),
                   to_qcolor(*background));
    p.setPen(to_qcolor(colour));
    p.drawText(x, y + metrics_.ascent(), string);
}

void PainterSurface::line(int x0, int y0, int x1, int y1, Rgb colour, const Clip& clip) {
    if (!painter_.isActive()) return;
    std::vector<POINT> pixels = line_pixels(x0, y0, x1, y1);
    QPolygon points;
    points.reserve(static_cast<qsizetype>(pixels.size()));
    for (POINT p : pixels) points.append(QPoint(p.x, p.y));
    QPainter& p = painter(clip);
    p.setPen(QPen(to_qcolor(colour), 1));
    p.drawPoints(points);
}

FontMetrics font_metrics_of(const QFont& font) {
    const QFontMetrics metrics(font);
    FontMetrics m;
    m.height = metrics.height();
    m.ascent = metrics.ascent();
    m.descent = metrics.descent();
    m.internal_leading = 0;
    m.external_leading = std::max(metrics.leading(), 0);
    m.average_char_width = metrics.averageCharWidth();
    m.max_char_width = metrics.maxWidth();
    m.weight = font.bold() ? 700 : 400;
    return m;
}

FontMetrics PainterSurface::font_metrics() const {
    return font_metrics_of(font_);
}

int PainterSurface::text_width(std::string_view text) const {
    return metrics_.horizontalAdvance(to_qstring(text));
}

}  // namespace platform
