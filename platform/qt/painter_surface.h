// A drawing surface over a backing image.  The program draws when it
// dispatches WM_PAINT from its own loop, outside Qt's paint events, so its
// drawing goes into the image, and the widget's paint event shows the
// image.  Drawing through GetDC outside a paint lands in the same image and
// stays until the program's next erasing repaint covers it.  Main thread.
//
// A top-level window's client area at one pixel a point draws straight
// into the window's backing store, the image Qt shows the window from, so
// no second image of the window is kept: only what lies under the client
// area's children, which Qt paints over the drawing in that same store, is
// kept apart, and put back before the program draws and when Qt paints
// there.  Elsewhere (a child window's own area, another scale, a store not
// holding the client area) the surface keeps an image of its own, in the
// screen's pixels.
//
// A big image is mostly memory traffic, so solid fills and lines are kept
// back and written row by row: a fill waits per row until something else
// needs the row, lines gather in one colour and go down the image in bands
// of rows, and each row knows the part of it that may differ from its
// background, so a fill in that background writes only that part.  The
// QPainter (text, odd rectangles) is only called once the rows it may reach
// are up to date; everything is written by the time the last context is
// released or the image is shown.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <compare>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/surface.h"

namespace platform {

// A Qt font's metrics as the platform keeps them.
FontMetrics font_metrics_of(const QFont& font);

class PainterSurface : public Surface {
  public:
    // A rectangle of pixels, right and bottom excluded.
    struct Box {
        int left, top, right, bottom;
    };

    // `shown_on` is the widget whose paint event shows the image; `hwnd`
    // the window whose client size the image follows.
    PainterSurface(HWND hwnd, QWidget* shown_on);
    ~PainterSurface() override;

    // Shows the program's drawing of `rect` through `p`, a painter on the
    // client area in its paint event; whatever was kept back is written
    // first, and what the drawing does not reach yet is white.
    void show(QPainter& p, const QRect& rect);
    // A child of the client area is about to be painted at `rect` (it was
    // shown, moved or resized): the drawing under it is kept apart first.
    void child_placed(const QRect& rect);
    // The client area moved or changed size in its window: an open drawing
    // leaves the backing store, which Qt is about to make anew.
    void client_moved();
    // True once the program drew into the image and released its context.
    bool drawn() const { return drawn_; }
    // True once after what the program drew went nowhere or was lost: the
    // window wants a whole repaint, as a window uncovered does.
    bool take_lost() { return std::exchange(lost_, false); }

    void begin_drawing() override;
    void end_drawing() override;
    void fill_rect(const RECT& rect, Rgb colour, const Clip& clip) override;
    void text_out(int x, int y, std::string_view text, Rgb colour, std::optional<Rgb> background,
                  const Clip& clip) override;
    void line(int x0, int y0, int x1, int y1, Rgb colour, const Clip& clip) override;
    FontMetrics font_metrics() const override;
    int text_width(std::string_view text) const override;

  private:
    // Grows or shrinks the image to the window's client size, keeping what
    // it held; new parts are white.
    void fit_to_client();
    QPainter& painter(const Clip& clip);

    // Where the client area lies in its window's backing store.
    struct StoreKey {
        const uchar* bits = nullptr;
        qsizetype stride = 0;
        QRect rect;
        bool operator==(const StoreKey&) const = default;
    };
    // The backing store's image when the client area, at `size`, can be
    // drawn straight into it; `key` is set to where.
    QImage* store_image(QSize size, StoreKey& key);
    // Draws into the backing store at `key`, bringing what the surface held.
    void use_store(QImage& store, const StoreKey& key);
    // Goes back to an image of the surface's own, with what the store held.
    void leave_store();
    // The drawing under the children, from the store (which holds it in
    // full between begin_drawing and end_drawing).
    void keep_under_children();
    void restore_kept();
    // The store changed under the client area: what was drawn is gone.
    void lose_store();

    // Each row's state: outside [dirty_left, dirty_right) every pixel is
    // `base`; a fill of `fill` over [fill_left, fill_right) may wait.
    struct Row {
        QRgb base = 0xFFFFFFFF;
        int dirty_left = 0, dirty_right = 0;
        bool fill_waits = false;
        QRgb fill = 0;
        int fill_left = 0, fill_right = 0;
    };
    // Fills `target` white and copies what the surface holds onto it; the
    // rows' state for what `target` then shows.
    std::vector<Row> copy_onto_white(QImage& target) const;
    QRgb* row_pixels(int y) { return reinterpret_cast<QRgb*>(bits_ + y * stride_); }
    // The drawable box of the image, within `clip` when given.
    Box bounds(const Clip& clip) const;
    void mark_dirty(int y, int left, int right);
    // Ends the row's waiting fill, if any, as if written: returns the
    // columns still to write with it.
    std::pair<int, int> take_fill(int y);
    void write_fill(int y);  // the row's waiting fill, if any
    void wait_fill(int y, int left, int right, QRgb colour);
    void write_lines();  // the gathered lines, band by band
    // Brings rows [top, bottom) up to date for the QPainter, lines and
    // fills meeting `box` among them.
    void write_for(const Box& box);
    void write_all();

    std::vector<Row> rows_;
    std::vector<Box> lines_;  // runs of line pixels, clipped
    QRgb lines_colour_ = 0;
    Box lines_box_{0, 0, 0, 0};                // the bounding box of lines_
    std::vector<Box> active_;                  // scratch for write_lines
    std::vector<int> band_starts_;             // scratch for write_lines
    std::vector<Box> by_band_;                 // scratch for write_lines
    std::vector<std::uint32_t> column_masks_;  // scratch for write_lines
    qsizetype stride_ = 0;

    HWND hwnd_;
    QWidget* shown_on_;
    QFont font_;
    QFontMetrics metrics_;  // of font_, measured once
    std::unique_ptr<uchar[]> pixels_;  // room for pixel_rows_ rows
    int pixel_rows_ = 0;
    QImage image_;  // over pixels_, its rows at their full width
    // The screen's pixels to one of the window's.  At a scale the image is
    // in the screen's pixels: the painter (text) draws into it at that
    // resolution, and fills and lines are written as the screen's pixels
    // they cover, so nothing is drawn small and stretched.
    qreal scale_ = 1.0;
    int device(int v) const;        // a pixel edge of the window's in the image
    Box device(const Box& b) const;
    QPainter painter_;
    uchar* bits_ = nullptr;  // the image's pixels while a painter is on it
    int depth_ = 0;
    bool drawn_ = false;

    bool direct_ = false;  // image_ is a view of the backing store at key_
    StoreKey key_;
    // The drawing under the children while Qt's painting of them is in the
    // store; put back at begin_drawing and by each paint event there.
    struct Kept {
        QRect rect;
        QImage pixels;
    };
    std::vector<Kept> kept_;
    // A paint event came during a drawing and Qt painted the children over
    // it: the kept drawing goes back before anything more is written.
    bool restore_pending_ = false;
    // The window's backing store is not yet at the window's size (Qt makes
    // it anew at its next paint): a drawing now would need an image of its
    // own for the whole window, so it goes nowhere, and the window is
    // repainted whole once Qt has painted it.
    bool store_lags() const;
    bool dropped_ = false;
    bool lost_ = false;
};

}  // namespace platform
