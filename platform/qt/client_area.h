// The client area of a mirrored window: shows the window's backing image
// and reports its size to the host, which passes it on to the core.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "painter_surface.h"

namespace platform {

class ClientArea : public QWidget {
  public:
    // `resized` is called from Qt's event handling with the new size; the
    // host defers it until the program may run.  `painted` after each paint
    // event that showed the program's drawing.
    ClientArea(HWND hwnd, QWidget* parent, std::function<void(QSize)> resized,
               std::function<void()> painted);

    PainterSurface& surface() { return *surface_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::unique_ptr<PainterSurface> surface_;
    std::function<void(QSize)> resized_;
    std::function<void()> painted_;
};

}  // namespace platform
