// A top-level window as a real window: a frame with the window's menu bar
// and its client area, titled with the window's text and showing its
// class's icon.  The window's place and size are the desktop's: the host
// reports the client size it gets to the core.
#pragma once

#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "client_area.h"
#include "window_mirror.h"

namespace platform {

class TopLevelMirror : public WindowMirror {
  public:
    // `flags` are the frame's window flags (a dialog asks for Qt::Dialog).
    TopLevelMirror(HWND hwnd, QWidget* owner, const MirrorServices& services,
                   Qt::WindowFlags flags = Qt::Window);
    ~TopLevelMirror() override;

    QWidget* widget() override { return frame_; }
    QWidget* container() override { return client_; }
    Surface* surface() override { return &client_->surface(); }
    void sync(WindowChange what) override;

    // Shows or hides the frame; returns the client size it has now.
    virtual Size show(int show_command, Size client);

    QMenuBar* menu_bar() const { return menu_bar_; }
    ClientArea* client_area() const { return client_; }

  protected:
    HWND hwnd() const { return hwnd_; }

  private:
    void build_menu_bar();

    HWND hwnd_;
    MirrorServices services_;
    // Owned here; a dialog's frame is also a Qt child of its owner's, so
    // whichever goes first, the other sees it gone.
    QPointer<QWidget> frame_;
    QMenuBar* menu_bar_ = nullptr;
    ClientArea* client_ = nullptr;
};

}  // namespace platform
