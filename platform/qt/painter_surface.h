// A drawing surface over a backing image.  The program draws when it
// dispatches WM_PAINT from its own loop, outside Qt's paint events, so its
// drawing goes into the image, and the widget's paint event shows the
// image.  Drawing through GetDC outside a paint lands in the same image and
// stays until the program's next erasing repaint covers it.  Main thread.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "platform/surface.h"

namespace platform {

// A Qt font's metrics as the platform keeps them.
FontMetrics font_metrics_of(const QFont& font);

class PainterSurface : public Surface {
  public:
    // `shown_on` is the widget whose paint event shows the image; `hwnd`
    // the window whose client size the image follows.
    PainterSurface(HWND hwnd, QWidget* shown_on);
    ~PainterSurface() override;

    const QImage& image() const { return image_; }
    // True once the program drew into the image and released its context.
    bool drawn() const { return drawn_; }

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

    HWND hwnd_;
    QWidget* shown_on_;
    QFont font_;
    QFontMetrics metrics_;  // of font_, measured once
    QImage image_;
    QPainter painter_;
    int depth_ = 0;
    bool drawn_ = false;
};

}  // namespace platform
