// Mirrors: the Qt widgets that stand for the core's windows.  A mirror
// reads the core's state (platform/window_view.h, the control headers)
// when the core reports a change, and turns the user's input into the
// platform's input calls (platform/input.h), which only post messages.
// Main thread only.
#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "platform/host.h"
#include "platform/window_view.h"

namespace platform {

// What mirrors ask of the host.
struct MirrorServices {
    // A window's client area has a new size (deferred by the host).
    std::function<void(HWND, QSize)> client_resized;
    // A paint event showed the program's drawing.
    std::function<void(HWND)> painted;
    // What the program drew in the window is gone: it is repainted whole
    // (deferred by the host).
    std::function<void(HWND)> lost;
};

class WindowMirror {
  public:
    virtual ~WindowMirror() = default;
    // The widget that stands for the window.
    virtual QWidget* widget() = 0;
    // Where the widgets of the window's children go.
    virtual QWidget* container() { return widget(); }
    virtual void sync(WindowChange what) = 0;
    virtual Surface* surface() { return nullptr; }
};

// A control (or any other child window): its widget sits in the parent's
// container at the core's place, shown and enabled as the core says.
class ChildMirror : public WindowMirror {
  public:
    ChildMirror(HWND hwnd, QWidget* widget);
    ~ChildMirror() override;
    QWidget* widget() override { return widget_; }
    void sync(WindowChange what) override;

  protected:
    // The class's own part: text, control state.
    virtual void sync_control(WindowChange what, const WindowView& view) {}
    HWND hwnd() const { return hwnd_; }

  private:
    HWND hwnd_;
    QPointer<QWidget> widget_;  // deleted with the mirror, or before by its Qt parent
};

// The window a child mirror's widget stands for; 0 for any other widget.
HWND mirrored_window(const QWidget* widget);

using MirrorFactory = std::unique_ptr<ChildMirror> (*)(HWND, QWidget* parent,
                                                       const MirrorServices&);

// The mirror factories of the control classes, by upper-cased class name.
std::unique_ptr<ChildMirror> make_button_mirror(HWND hwnd, QWidget* parent,
                                                const MirrorServices& services);
std::unique_ptr<ChildMirror> make_combo_box_mirror(HWND hwnd, QWidget* parent,
                                                   const MirrorServices& services);
std::unique_ptr<ChildMirror> make_edit_mirror(HWND hwnd, QWidget* parent,
                                              const MirrorServices& services);
std::unique_ptr<ChildMirror> make_list_box_mirror(HWND hwnd, QWidget* parent,
                                                  const MirrorServices& services);
std::unique_ptr<ChildMirror> make_scroll_bar_mirror(HWND hwnd, QWidget* parent,
                                                    const MirrorServices& services);
std::unique_ptr<ChildMirror> make_static_mirror(HWND hwnd, QWidget* parent,
                                                const MirrorServices& services);
// A child of a class of the program's own: a client area it paints itself.
std::unique_ptr<ChildMirror> make_painted_child_mirror(HWND hwnd, QWidget* parent,
                                                       const MirrorServices& services);

// The mirror for a child window of the class; to mirror a new control
// class, add its factory to the table in child_mirrors.cpp.
std::unique_ptr<ChildMirror> make_child_mirror(const std::string& class_name, HWND hwnd,
                                               QWidget* parent, const MirrorServices& services);

// A Windows label ("&Open") as Qt shows it: Qt marks mnemonics with '&'
// too, so only the text is converted.
QString label_text(const std::string& text);
// A label drawn as plain text, as statics and group boxes show it: Windows
// shows "&&" as "&" and takes a lone '&' as a mnemonic mark, which such a
// label never acts on.
QString static_text(const std::string& text, bool mnemonics = true);

}  // namespace platform
