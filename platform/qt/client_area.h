// The client area of a mirrored window: shows the window's backing image
// and reports its size to the host, which passes it on to the core.  To a
// screen reader it holds, beside its controls, the lines of text the core
// read off its drawing (platform/screen_text.h), as screen_reader.cpp exposes them.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "painter_surface.h"
#include "platform/screen_text.h"

namespace platform {

class ClientArea : public QWidget {
  public:
    // `resized` is called from Qt's event handling with the new size; the
    // host defers it until the program may run.  `painted` after each paint
    // event that showed the program's drawing.
    // `lost` when what the program drew is gone and the window wants a whole
    // repaint (the host defers it too).
    ClientArea(HWND hwnd, QWidget* parent, std::function<void(QSize)> resized,
               std::function<void()> painted, std::function<void()> lost = {});
    ~ClientArea() override;

    PainterSurface& surface() { return *surface_; }

    // The window's lines as the core has them now; a screen reader hears
    // of the change.
    void read_screen_text();
    const std::vector<ScreenLine>& screen_lines() const { return lines_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    HWND hwnd_;
    std::unique_ptr<PainterSurface> surface_;
    std::function<void(QSize)> resized_;
    std::function<void()> painted_;
    std::function<void()> lost_;
    std::vector<ScreenLine> lines_;
};

}  // namespace platform
