#include "painter_surface.h"

#include <QBackingStore>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEngine>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "pixel_spans.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "platform/line_raster.h"
#include "platform/window_view.h"

namespace platform {
namespace {

QColor to_qcolor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

QString to_qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr QRgb kWhitePixel = 0xFFFFFFFF;  // qRgb(255, 255, 255), as fill(Qt::white) leaves it

}  // namespace

PainterSurface::PainterSurface(HWND hwnd, QWidget* shown_on)
    : hwnd_(hwnd), shown_on_(shown_on), font_(shown_on->font()), metrics_(font_) {
    // The image is made when the program first draws: by then its window
    // has the size it is shown at, and an image of the size it was
    // created at would only be copied and thrown away.
}

PainterSurface::~PainterSurface() {
    if (painter_.isActive()) painter_.end();
}

// Only while no context is open, so nothing waits.
void PainterSurface::fit_to_client() {
    std::optional<WindowView> view = window_view(hwnd_);
    const QSize client =
        view ? QSize(std::max(view->client_width, 1), std::max(view->client_height, 1))
             : QSize(1, 1);
    StoreKey key;
    if (QImage* store = store_image(client, key)) {
        scale_ = 1.0;
        use_store(*store, key);
        return;
    }
    if (direct_) leave_store();
    const qreal scale = shown_on_->devicePixelRatioF() > 0 ? shown_on_->devicePixelRatioF() : 1.0;
    if (scale != scale_) {
        // Kept drawing is of the old scale: the next paint covers it anyway.
        scale_ = scale;
        image_ = QImage();
        pixels_.reset();
        pixel_rows_ = 0;
        rows_.clear();
    }
    const QSize size(std::max(device(client.width()), 1), std::max(device(client.height()), 1));
    if (image_.size() == size) return;
    const qsizetype stride = qsizetype{size.width()} * 4;
    if (size.width() == image_.width() && size.height() <= pixel_rows_ &&
        image_.constBits() == pixels_.get()) {
        // Only the height changes (a menu bar or a frame coming in), and the
        // rows it keeps stay where they are: no second image beside this
        // one, no copy.  Rows taken back from the buffer are white again.
        const int old_height = image_.height();
        image_ = QImage(pixels_.get(), size.width(), size.height(), stride, QImage::Format_RGB32);
        image_.setDevicePixelRatio(scale_);
        for (int y = old_height; y < size.height(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(pixels_.get() + y * stride), size.width(),
                        kWhitePixel);
        rows_.resize(static_cast<std::size_t>(size.height()));
        return;
    }
    // The pixels are the surface's own, so a change of height keeps them.
    std::unique_ptr<uchar[]> pixels(new uchar[static_cast<std::size_t>(stride * size.height())]);
    QImage next(pixels.get(), size.width(), size.height(), stride, QImage::Format_RGB32);
    next.setDevicePixelRatio(scale_);
    std::vector<Row> rows = copy_onto_white(next);
    image_ = std::move(next);
    pixels_ = std::move(pixels);
    pixel_rows_ = size.height();
    rows_ = std::move(rows);
}

QImage* PainterSurface::store_image(QSize size, StoreKey& key) {
    QWidget* const top = shown_on_->parentWidget();
    if (!top || !top->isWindow() || !top->isVisible() || shown_on_->isHidden()) return nullptr;
    if (size.width() > shown_on_->width() || size.height() > shown_on_->height()) return nullptr;
    if (shown_on_->devicePixelRatioF() != 1.0) return nullptr;
    // Only X's store keeps one image between paints; Wayland's hands out a
    // buffer of its own for each paint, and none outside one (asking for
    // its device then crashes inside Qt).
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    QBackingStore* const store = top->backingStore();
    if (!store) return nullptr;
    // Qt sizes the store at the window's first paint; a drawing before
    // that would otherwise need an image of its own for the whole window.
    if (store->size().isEmpty()) store->resize(top->size());
    if (store->size() != top->size()) return nullptr;
    QPaintDevice* const device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* const image = static_cast<QImage*>(device);
    // The surface sees the store as RGB32: the same 0xAARRGGBB words, and
    // every pixel it leaves there opaque.
    const QImage::Format format = image->format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
         format != QImage::Format_ARGB32_Premultiplied) ||
        image->devicePixelRatio() != 1.0)
        return nullptr;
    const QRect rect(shown_on_->mapTo(top, QPoint(0, 0)), size);
    if (!image->rect().contains(rect)) return nullptr;
    key = StoreKey{image->constBits(), image->bytesPerLine(), rect};
    return image;
}

std::vector<PainterSurface::Row> PainterSurface::copy_onto_white(QImage& target) const {
    target.fill(Qt::white);
    std::vector<Row> rows(static_cast<std::size_t>(target.height()));
    if (image_.isNull()) return rows;
    QPainter copy(&target);
    copy.drawImage(0, 0, image_);
    copy.end();
    // What was kept differs from the new white where the old row was not
    // white, or where it was dirty.
    const int width = std::min(image_.width(), target.width());
    const int height = std::min(image_.height(), target.height());
    for (int y = 0; y < height; ++y) {
        const Row& old = rows_[static_cast<std::size_t>(y)];
        Row& row = rows[static_cast<std::size_t>(y)];
        if (old.base == kWhitePixel) {
            row.dirty_left = old.dirty_left;
            row.dirty_right = std::min(old.dirty_right, width);
        } else {
            row.dirty_right = width;
        }
        if (row.dirty_left >= row.dirty_right) row.dirty_left = row.dirty_right = 0;
    }
    return rows;
}

void PainterSurface::use_store(QImage& store, const StoreKey& key) {
    if (direct_ && key == key_) {
        restore_kept();
        return;
    }
    const QSize size = key.rect.size();
    // constBits: the store's image is Qt's, never to be detached here.
    uchar* const origin = const_cast<uchar*>(store.constBits()) + key.rect.top() * key.stride +
                          qsizetype{key.rect.left()} * 4;
    QImage view(origin, size.width(), size.height(), key.stride, QImage::Format_RGB32);
    std::vector<Row> rows;
    if (!direct_) {
        // The surface's own pixels go into the store, and go.
        rows = copy_onto_white(view);
    } else {
        // A new store (the window was made or changed size): what the
        // program drew before is gone, as from a window that was covered.
        view.fill(Qt::white);
        rows.resize(static_cast<std::size_t>(size.height()));
    }
    image_ = std::move(view);
    pixels_.reset();
    pixel_rows_ = 0;
    rows_ = std::move(rows);
    direct_ = true;
    key_ = key;
    kept_.clear();
    restore_pending_ = false;
}

void PainterSurface::leave_store() {
    if (!direct_) return;
    const bool active = painter_.isActive();
    if (active) painter_.end();
    // The drawing as the store holds it, with what lies under the children
    // (all of it is in the store while drawing, unless Qt painted since).
    const QSize size = image_.size();
    const qsizetype stride = qsizetype{size.width()} * 4;
    std::unique_ptr<uchar[]> pixels(new uchar[static_cast<std::size_t>(stride * size.height())]);
    QImage own(pixels.get(), size.width(), size.height(), stride, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(own.scanLine(y), image_.constScanLine(y), static_cast<std::size_t>(stride));
    if (depth_ == 0 || restore_pending_) {
        QPainter copy(&own);
        for (const Kept& kept : kept_) copy.drawImage(kept.rect.topLeft(), kept.pixels);
    }
    image_ = std::move(own);
    pixels_ = std::move(pixels);
    pixel_rows_ = size.height();
    direct_ = false;
    key_ = StoreKey{};
    kept_.clear();
    restore_pending_ = false;
    if (active) {
        painter_.begin(&image_);
        painter_.setFont(font_);
        bits_ = image_.bits();
        stride_ = image_.bytesPerLine();
    }
}

void PainterSurface::keep_under_children() {
    kept_.clear();
    for (QObject* object : shown_on_->children()) {
        auto* const child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || child->isHidden()) continue;
        const QRect rect = child->geometry() & image_.rect();
        if (!rect.isEmpty()) kept_.push_back(Kept{rect, image_.copy(rect)});
    }
    restore_pending_ = false;
}

// Row by row: the surface's painter may be open on the image.
void PainterSurface::restore_kept() {
    restore_pending_ = false;
    for (const Kept& kept : kept_) {
        const std::size_t bytes = static_cast<std::size_t>(kept.rect.width()) * 4;
        for (int y = 0; y < kept.rect.height(); ++y)
            std::memcpy(image_.scanLine(kept.rect.top() + y) + qsizetype{kept.rect.left()} * 4,
                        kept.pixels.constScanLine(y), bytes);
    }
}

void PainterSurface::lose_store() {
    direct_ = false;
    key_ = StoreKey{};
    image_ = QImage();
    pixels_.reset();
    pixel_rows_ = 0;
    rows_.clear();
    kept_.clear();
    restore_pending_ = false;
}

void PainterSurface::child_placed(const QRect& rect) {
    if (!direct_ || depth_ > 0) return;  // drawing, the store holds it all
    const QRect part = rect & image_.rect();
    if (part.isEmpty()) return;
    // Outside the kept parts the store holds the drawing; inside, the kept
    // parts do.
    Kept kept{part, image_.copy(part)};
    {
        QPainter p(&kept.pixels);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const Kept& other : kept_)
            if (other.rect.intersects(part))
                p.drawImage(other.rect.topLeft() - part.topLeft(), other.pixels);
    }
    std::erase_if(kept_, [&](const Kept& other) { return part.contains(other.rect); });
    kept_.push_back(std::move(kept));
}

void PainterSurface::client_moved() {
    // Qt makes the new store at its next paint; the old one still holds
    // the drawing now.
    if (direct_ && depth_ > 0) leave_store();
}

void PainterSurface::show(QPainter& p, const QRect& rect) {
    if (direct_) {
        QWidget* const top = shown_on_->parentWidget();
        QBackingStore* const store = top ? top->backingStore() : nullptr;
        QPaintDevice* const device = store ? store->paintDevice() : nullptr;
        const bool same = device && device->devType() == QInternal::Image &&
                          static_cast<QImage*>(device)->constBits() == key_.bits &&
                          static_cast<QImage*>(device)->bytesPerLine() == key_.stride &&
                          QRect(shown_on_->mapTo(top, QPoint(0, 0)), image_.size()) == key_.rect;
        if (!same) {
            if (depth_ > 0) {
                // Cannot be: an open drawing leaves the store when the
                // client area moves.  Show white rather than guess.
                p.fillRect(rect, Qt::white);
                return;
            }
            lose_store();
            lost_ = true;
        }
    }
    if (direct_) {
        if (depth_ > 0) {
            // The store holds the whole drawing; Qt paints the children
            // over it next, so the part under them is kept first.
            write_all();
            keep_under_children();
            restore_pending_ = true;
        }
        QPaintDevice* const device = shown_on_->parentWidget()->backingStore()->paintDevice();
        const bool into_store = p.paintEngine() && p.paintEngine()->paintDevice() == device;
        if (!into_store) {
            // Another device (a grab): the store's pixels, and the kept
            // ones where the children are.
            p.drawImage(rect.topLeft(), image_, rect);
        }
        p.save();
        p.setClipRect(rect);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const Kept& kept : kept_)
            if (kept.rect.intersects(rect)) p.drawImage(kept.rect.topLeft(), kept.pixels);
        p.restore();
        return;
    }
    if (dropped_) {
        dropped_ = false;
        lost_ = true;
    }
    // A paint event may come while a context is still open.
    if (depth_ > 0 && painter_.isActive()) write_all();
    // The image is in the screen's pixels: drawn whole, at its scale, so
    // each of its pixels lands on one of the screen's.
    p.save();
    p.setClipRect(rect);
    p.drawImage(QPointF(0, 0), image_);
    p.restore();
    // Whatever the image does not reach yet is the window's white.
    const QRegion beyond =
        QRegion(rect) - QRegion(QRect(QPoint(0, 0), image_.deviceIndependentSize().toSize()));
    for (const QRect& r : beyond) p.fillRect(r, Qt::white);
}

bool PainterSurface::store_lags() const {
    QWidget* const top = shown_on_->parentWidget();
    if (!top || !top->isWindow() || !top->isVisible() || shown_on_->isHidden()) return false;
    if (shown_on_->devicePixelRatioF() != 1.0) return false;
    // Where the surface draws straight into the store (see store_image).
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    QBackingStore* const store = top->backingStore();
    return store && !store->size().isEmpty() && store->size() != top->size();
}

void PainterSurface::begin_drawing() {
    if (depth_++ > 0) return;
    if (store_lags()) {
        // Whatever was drawn before goes too: the new store starts white.
        if (direct_) lose_store();
        dropped_ = true;
        return;
    }
    fit_to_client();
    painter_.begin(&image_);
    painter_.setFont(font_);
    // The raster engine draws into the image's own pixels, so pixels
    // written there and the painter's drawing keep their order.
    bits_ = image_.bits();
    stride_ = image_.bytesPerLine();
}

void PainterSurface::end_drawing() {
    if (depth_ == 0 || --depth_ > 0) return;
    if (!painter_.isActive()) return;  // it went nowhere
    if (restore_pending_) restore_kept();
    write_all();
    painter_.end();
    if (direct_) keep_under_children();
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

namespace {

using Box = PainterSurface::Box;

Box intersection(const Box& a, const Box& b) {
    return Box{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
}

bool empty(const Box& b) {
    return b.left >= b.right || b.top >= b.bottom;
}

// Spans this long are written past the cache: the image is far bigger
// than the cache, and a store that skips it does not read the line first.
constexpr int kStreamPixels = 256;

#if defined(__SSE2__)
// Writes `value(x)` (four pixels at a time) to pixels [left, right),
// streaming the aligned middle of a long span.
template <class Value, class One>
void store(QRgb* pixels, int left, int right, Value&& value, One&& one) {
    int x = left;
    if (right - left >= kStreamPixels) {
        for (; x < right && (reinterpret_cast<std::uintptr_t>(pixels + x) & 15) != 0; ++x)
            pixels[x] = one(x);
        for (; x + 4 <= right; x += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(pixels + x), value(x));
    } else {
        for (; x + 4 <= right; x += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + x), value(x));
    }
    for (; x < right; ++x) pixels[x] = one(x);
}
#endif

void fill_span(QRgb* pixels, int left, int right, QRgb colour) {
#if defined(__SSE2__)
    const __m128i value = _mm_set1_epi32(static_cast<int>(colour));
    store(
        pixels, left, right, [&](int) { return value; }, [&](int) { return colour; });
#else
    std::fill(pixels + left, pixels + right, colour);
#endif
}

// pixels[x] = colour for each x in [left, right) whose mask has `bit`, the
// others kept.
void cover(QRgb* pixels, const std::uint32_t* masks, int left, int right, std::uint32_t bit,
           QRgb colour) {
    int x = left;
#if defined(__SSE2__)
    const __m128i bits = _mm_set1_epi32(static_cast<int>(bit));
    const __m128i value = _mm_set1_epi32(static_cast<int>(colour));
    for (; x + 4 <= right; x += 4) {
        const __m128i mask = _mm_cmpeq_epi32(
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + x)), bits),
            bits);
        __m128i* const at = reinterpret_cast<__m128i*>(pixels + x);
        const __m128i old = _mm_loadu_si128(at);
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(mask, value), _mm_andnot_si128(mask, old)));
    }
#endif
    for (; x < right; ++x)
        if (masks[x] & bit) pixels[x] = colour;
}

// pixels[x] = colour where the mask has `bit`, else `fill`, over [left,
// right): a fill and the lines after it in one pass.
void fill_and_cover_sse2(QRgb* pixels, const std::uint32_t* masks, int left, int right,
                    std::uint32_t bit, QRgb fill, QRgb colour) {
#if defined(__SSE2__)
    const __m128i bits = _mm_set1_epi32(static_cast<int>(bit));
    const __m128i value = _mm_set1_epi32(static_cast<int>(colour));
    const __m128i background = _mm_set1_epi32(static_cast<int>(fill));
    store(
        pixels, left, right,
        [&](int x) {
            const __m128i mask = _mm_cmpeq_epi32(
                _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + x)), bits),
                bits);
            return _mm_or_si128(_mm_and_si128(mask, value), _mm_andnot_si128(mask, background));
        },
        [&](int x) { return masks[x] & bit ? colour : fill; });
#else
    for (int x = left; x < right; ++x) pixels[x] = masks[x] & bit ? colour : fill;
#endif
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same eight pixels at a time, on processors with AVX2: the select is
// most of a whole paint's time, and bound by its instructions more than
// by the memory.
__attribute__((target("avx2"))) void fill_and_cover_avx2(QRgb* pixels,
                                                         const std::uint32_t* masks, int left,
                                                         int right, std::uint32_t bit, QRgb fill,
                                                         QRgb colour) {
    const __m256i bits = _mm256_set1_epi32(static_cast<int>(bit));
    const __m256i value = _mm256_set1_epi32(static_cast<int>(colour));
    const __m256i background = _mm256_set1_epi32(static_cast<int>(fill));
    int x = left;
    const bool stream = right - left >= kStreamPixels;
    if (stream)
        for (; x < right && (reinterpret_cast<std::uintptr_t>(pixels + x) & 31) != 0; ++x)
            pixels[x] = masks[x] & bit ? colour : fill;
    for (; x + 8 <= right; x += 8) {
        const __m256i mask = _mm256_cmpeq_epi32(
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(masks + x)), bits),
            bits);
        const __m256i eight = _mm256_blendv_epi8(background, value, mask);
        if (stream)
            _mm256_stream_si256(reinterpret_cast<__m256i*>(pixels + x), eight);
        else
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + x), eight);
    }
    for (; x < right; ++x) pixels[x] = masks[x] & bit ? colour : fill;
}
#endif

using pixel_spans::FillAndCover;

FillAndCover pick_fill_and_cover() {
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx2")) return fill_and_cover_avx2;
#endif
    return fill_and_cover_sse2;
}

// pixels[x] = colour where the mask has `bit`, else `fill`, over [left,
// right): a fill and the lines after it in one pass.
void fill_and_cover(QRgb* pixels, const std::uint32_t* masks, int left, int right,
                    std::uint32_t bit, QRgb fill, QRgb colour) {
    static const FillAndCover chosen = pick_fill_and_cover();
    chosen(pixels, masks, left, right, bit, fill, colour);
}

}  // namespace

std::vector<pixel_spans::Path> pixel_spans::fill_and_cover_paths() {
    std::vector<Path> paths{{"sse2", fill_and_cover_sse2}};
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx2")) paths.push_back({"avx2", fill_and_cover_avx2});
#endif
    return paths;
}

int PainterSurface::device(int v) const {
    if (scale_ == 1.0) return v;
    // An edge a hair below a whole pixel of the screen's is on it.
    return static_cast<int>(std::floor(v * scale_ + 1e-6));
}

PainterSurface::Box PainterSurface::device(const Box& b) const {
    if (scale_ == 1.0) return b;
    const int left = device(b.left), top = device(b.top);
    // A line of the window's is at least one of the screen's.
    return Box{left, top, std::max(device(b.right), left + (b.right > b.left ? 1 : 0)),
               std::max(device(b.bottom), top + (b.bottom > b.top ? 1 : 0))};
}

PainterSurface::Box PainterSurface::bounds(const Clip& clip) const {
    const Box whole{0, 0, image_.width(), image_.height()};
    if (!clip) return whole;
    return intersection(whole, device(Box{clip->left, clip->top, clip->right, clip->bottom}));
}

void PainterSurface::mark_dirty(int y, int left, int right) {
    if (left >= right) return;
    Row& row = rows_[static_cast<std::size_t>(y)];
    if (row.dirty_left >= row.dirty_right) {
        row.dirty_left = left;
        row.dirty_right = right;
    } else {
        row.dirty_left = std::min(row.dirty_left, left);
        row.dirty_right = std::max(row.dirty_right, right);
    }
}

std::pair<int, int> PainterSurface::take_fill(int y) {
    Row& row = rows_[static_cast<std::size_t>(y)];
    if (!row.fill_waits) return {0, 0};
    row.fill_waits = false;
    const int left = row.fill_left, right = row.fill_right;
    if (row.fill == row.base) {
        // Only the part that may differ; what it covers is background again.
        const int from = std::max(left, row.dirty_left), to = std::min(right, row.dirty_right);
        if (from >= to) return {0, 0};
        if (left <= row.dirty_left && right >= row.dirty_right)
            row.dirty_left = row.dirty_right = 0;
        else if (left <= row.dirty_left)
            row.dirty_left = right;
        else if (right >= row.dirty_right)
            row.dirty_right = left;
        return {from, to};
    }
    if (left == 0 && right == image_.width()) {
        row.base = row.fill;
        row.dirty_left = row.dirty_right = 0;
    } else {
        mark_dirty(y, left, right);
    }
    return {left, right};
}

void PainterSurface::write_fill(int y) {
    const QRgb colour = rows_[static_cast<std::size_t>(y)].fill;
    const auto [from, to] = take_fill(y);
    if (from < to) fill_span(row_pixels(y), from, to, colour);
}

void PainterSurface::wait_fill(int y, int left, int right, QRgb colour) {
    Row& row = rows_[static_cast<std::size_t>(y)];
    if (row.fill_waits) {
        if (left <= row.fill_left && right >= row.fill_right) {
            // The new fill covers the waiting one.
        } else if (colour == row.fill && left <= row.fill_right && right >= row.fill_left) {
            left = std::min(left, row.fill_left);
            right = std::max(right, row.fill_right);
        } else {
            write_fill(y);
        }
    }
    row.fill_waits = true;
    row.fill = colour;
    row.fill_left = left;
    row.fill_right = right;
}

// The runs are all one colour, so their order among themselves does not
// matter.  They are sorted into bands of 32 rows by their top row; for each
// band, each column gets a mask of the band's rows the lines cover there,
// and the band is then written a row at a time, along the row: the rows'
// waiting fills first (they came before these lines or away from them),
// then the covered pixels.  Writing down the columns instead costs a cache
// line, and often a page, per pixel.
void PainterSurface::write_lines() {
    if (lines_.empty()) return;
    constexpr int kBandRows = 32;
    const int first = lines_box_.top / kBandRows;
    const int bands = (lines_box_.bottom - 1) / kBandRows - first + 1;
    band_starts_.assign(static_cast<std::size_t>(bands) + 1, 0);
    for (const Box& box : lines_)
        ++band_starts_[static_cast<std::size_t>(box.top / kBandRows - first + 1)];
    for (int b = 0; b < bands; ++b) band_starts_[b + 1] += band_starts_[b];
    by_band_.resize(lines_.size());
    for (const Box& box : lines_)
        by_band_[static_cast<std::size_t>(band_starts_[box.top / kBandRows - first]++)] = box;
    // band_starts_[b] is now where band b ends.
    // All zero between calls: each band clears what it set.
    if (column_masks_.size() != static_cast<std::size_t>(image_.width()))
        column_masks_.assign(static_cast<std::size_t>(image_.width()), 0);
    std::uint32_t* const masks = column_masks_.data();
    const QRgb colour = lines_colour_;
    active_.clear();
    std::size_t next = 0;
    for (int b = 0; b < bands; ++b) {
        const int top = (first + b) * kBandRows;
        const int bottom = std::min(top + kBandRows, image_.height());
        const std::size_t end = static_cast<std::size_t>(band_starts_[b]);
        active_.insert(active_.end(), by_band_.begin() + static_cast<std::ptrdiff_t>(next),
                       by_band_.begin() + static_cast<std::ptrdiff_t>(end));
        next = end;
        Box reached{image_.width(), bottom, 0, top};
        std::size_t kept = 0;
        for (const Box& box : active_) {
            const int from = std::max(box.top, top), to = std::min(box.bottom, bottom);
            // Rows [from, to) of the band as bits; to - top may be 32.
            const std::uint32_t rows = static_cast<std::uint32_t>(
                (std::uint64_t{1} << (to - top)) - (std::uint64_t{1} << (from - top)));
            for (int x = box.left; x < box.right; ++x) masks[x] |= rows;
            reached = Box{std::min(reached.left, box.left), std::min(reached.top, from),
                          std::max(reached.right, box.right), std::max(reached.bottom, to)};
            if (box.bottom > bottom) active_[kept++] = box;
        }
        active_.resize(kept);
        for (int y = top; y < bottom; ++y) {
            if (y < reached.top || y >= reached.bottom) {
                write_fill(y);
                continue;
            }
            // The fill's part and the lines in one pass; the lines alone
            // on either side of it.
            QRgb* const pixels = row_pixels(y);
            const std::uint32_t bit = std::uint32_t{1} << (y - top);
            const QRgb fill = rows_[static_cast<std::size_t>(y)].fill;
            auto [from, to] = take_fill(y);
            if (from >= to) from = to = reached.left;
            fill_and_cover(pixels, masks, from, to, bit, fill, colour);
            cover(pixels, masks, reached.left, std::min(from, reached.right), bit, colour);
            cover(pixels, masks, std::max(to, reached.left), reached.right, bit, colour);
            mark_dirty(y, reached.left, reached.right);
        }
        if (reached.left < reached.right)
            std::fill(masks + reached.left, masks + reached.right, 0u);
    }
    lines_.clear();
}

// A fill reaching past one side of the box keeps waiting there, so the
// lines over it later still go in the same pass (text beside a graph).
void PainterSurface::write_for(const Box& box) {
    const Box rows = intersection(box, Box{0, 0, image_.width(), image_.height()});
    for (int y = rows.top; y < rows.bottom; ++y) {
        Row& row = rows_[static_cast<std::size_t>(y)];
        if (!row.fill_waits || row.fill_right <= box.left || row.fill_left >= box.right) continue;
        const int left = row.fill_left, right = row.fill_right;
        if (right > box.right) {
            row.fill_right = box.right;
            write_fill(y);
            row.fill_waits = true;
            row.fill_left = box.right;
            row.fill_right = right;
        } else if (left < box.left) {
            row.fill_left = box.left;
            write_fill(y);
            row.fill_waits = true;
            row.fill_left = left;
            row.fill_right = box.left;
        } else {
            write_fill(y);
        }
    }
    if (!lines_.empty() && !empty(intersection(lines_box_, box))) write_lines();
}

void PainterSurface::write_all() {
    write_lines();
    for (int y = 0; y < image_.height(); ++y) write_fill(y);
#if defined(__SSE2__)
    _mm_sfence();  // the streamed stores before anyone reads the image
#endif
}

void PainterSurface::fill_rect(const RECT& rect, Rgb colour, const Clip& clip) {
    if (!painter_.isActive()) return;
    if (restore_pending_) restore_kept();
    const QRgb value = qRgb(colour.r, colour.g, colour.b);
    if (rect.left > rect.right || rect.top > rect.bottom ||
        (clip && (clip->left > clip->right || clip->top > clip->bottom))) {
        // An inverted rectangle or clip: the painter's own reading, after
        // everything before it, and any row may have changed.
        write_all();
        painter(clip).fillRect(
            QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
            to_qcolor(colour));
        for (int y = 0; y < image_.height(); ++y) mark_dirty(y, 0, image_.width());
        return;
    }
    const Box box =
        intersection(bounds(clip), device(Box{rect.left, rect.top, rect.right, rect.bottom}));
    if (empty(box)) return;
    if (!lines_.empty() && !empty(intersection(lines_box_, box))) write_lines();
    for (int y = box.top; y < box.bottom; ++y) wait_fill(y, box.left, box.right, value);
}

void PainterSurface::text_out(int x, int y, std::string_view text, Rgb colour,
                              std::optional<Rgb> background, const Clip& clip) {
    if (!painter_.isActive()) return;
    if (restore_pending_) restore_kept();
    const QString string = to_qstring(text);
    const int advance = metrics_.horizontalAdvance(string);
    // Where the glyphs may reach, with room to spare: rows there must be
    // written before the painter draws, and may differ from their
    // background after.
    const QRect ink = metrics_.boundingRect(string).translated(x, y + metrics_.ascent()) |
                      QRect(x, y, advance, metrics_.height());
    const int margin = std::max(metrics_.height(), metrics_.maxWidth());
    const Box reach =
        intersection(bounds(clip), device(Box{ink.left() - margin, ink.top() - margin,
                                              ink.right() + 1 + margin, ink.bottom() + 1 + margin}));
    if (!empty(reach)) write_for(reach);
    QPainter& p = painter(clip);
    if (background) p.fillRect(QRect(x, y, advance, metrics_.height()), to_qcolor(*background));
    p.setPen(to_qcolor(colour));
    p.drawText(x, y + metrics_.ascent(), string);
    if (!empty(reach))
        for (int row = reach.top; row < reach.bottom; ++row)
            mark_dirty(row, reach.left, reach.right);
}

// Lines are kept back as runs of the pixels for_each_line_pixel gives:
// Qt's own line drawing picks other pixels on slopes, and writing them as
// they come goes down the image's columns, a cache line a pixel.
void PainterSurface::line(int x0, int y0, int x1, int y1, Rgb colour, const Clip& clip) {
    if (!painter_.isActive()) return;
    if (restore_pending_) restore_kept();
    const Box inside = bounds(clip);
    if (empty(inside)) return;
    const QRgb value = qRgb(colour.r, colour.g, colour.b);
    if (!lines_.empty() && value != lines_colour_) write_lines();
    if (lines_.empty()) lines_box_ = Box{inside.right, inside.bottom, inside.left, inside.top};
    lines_colour_ = value;
    for_each_line_run(x0, y0, x1, y1, [&](int left, int top, int right, int bottom) {
        const Box run = intersection(inside, device(Box{left, top, right, bottom}));
        if (empty(run)) return;
        lines_.push_back(run);
        lines_box_ =
            Box{std::min(lines_box_.left, run.left), std::min(lines_box_.top, run.top),
                std::max(lines_box_.right, run.right), std::max(lines_box_.bottom, run.bottom)};
    });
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
