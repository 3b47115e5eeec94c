// Child mirrors: the table of control classes, and the mirror of children
// the program paints itself.  What every child's mirror shares is
// child_mirror.cpp.

#include <cctype>
#include <map>

#include "client_area.h"
#include "window_mirror.h"

namespace platform {
namespace {

// Mirror for a child whose picture comes from the program's own drawing: the base class places,
// shows and focuses the widget, and this class adds the drawing surface and the screen reader's
// lines.
class PaintedChildMirror : public ChildMirror {
  public:
    PaintedChildMirror(HWND hwnd, ClientArea* area) : ChildMirror(hwnd, area), area_(area) {}
    Surface* surface() override { return &area_->surface(); }

  protected:
    void sync_control(WindowChange what, const WindowView&) override {
        if (what & WindowChange::ScreenText) area_->read_screen_text();
    }

  private:
    // Not owned here: ChildMirror's destructor deletes the widget, and the pointer surface() hands
    // out dies with it.
    ClientArea* area_;
};

}  // namespace

std::unique_ptr<ChildMirror> make_painted_child_mirror(HWND hwnd, QWidget* parent,
                                                       const MirrorServices& services) {
    // Both callbacks capture services by value, since they run from later resize and paint events,
    // when the caller's reference may be gone.
    auto* area = new ClientArea(
        hwnd, parent, [services, hwnd](QSize size) { services.client_resized(hwnd, size); },
        [services, hwnd] { services.painted(hwnd); });
    return std::make_unique<PaintedChildMirror>(hwnd, area);
}

std::unique_ptr<ChildMirror> make_child_mirror(const std::string& class_name, HWND hwnd,
                                               QWidget* parent, const MirrorServices& services) {
    // Keys must be upper case, because the lookup folds the class name first: "Button" becomes
    // "BUTTON" and matches.
    static const std::map<std::string, MirrorFactory> factories = {
        {"BUTTON", make_button_mirror},
        {"COMBOBOX", make_combo_box_mirror},
        {"EDIT", make_edit_mirror},
        {"LISTBOX", make_list_box_mirror},
        {"SCROLLBAR", make_scroll_bar_mirror},
        {"STATIC", make_static_mirror},
    };
    std::string key = class_name;
    // The cast to unsigned char is needed because toupper is undefined for negative char values
    // other than EOF.
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto it = factories.find(key);
    // A class name not in the table, even an empty one, gets the painted mirror.
    return it != factories.end() ? it->second(hwnd, parent, services)
                                 : make_painted_child_mirror(hwnd, parent, services);
}

}  // namespace platform
