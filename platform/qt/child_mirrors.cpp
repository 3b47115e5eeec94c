// Child mirrors: the common part, the table of control classes, and the
// mirror of children the program paints itself.

#include <map>

#include "client_area.h"
#include "platform/window_view.h"
#include "window_mirror.h"

namespace platform {

QString label_text(const std::string& text) {
    return QString::fromUtf8(text.c_str());
}

ChildMirror::ChildMirror(HWND hwnd, QWidget* widget) : hwnd_(hwnd), widget_(widget) {}

ChildMirror::~ChildMirror() {
    delete widget_.data();
}

void ChildMirror::sync(WindowChange what) {
    std::optional<WindowView> view = window_view(hwnd_);
    if (!view) return;
    if (what & WindowChange::Geometry)
        widget_->setGeometry(view->rect.left, view->rect.top, view->rect.right - view->rect.left,
                             view->rect.bottom - view->rect.top);
    if (what & WindowChange::Visibility) widget_->setVisible(view->visible);
    if (what & WindowChange::Enabled) widget_->setEnabled(view->enabled);
    sync_control(what, *view);
}

namespace {

class PaintedChildMirror : public ChildMirror {
  public:
    PaintedChildMirror(HWND hwnd, ClientArea* area) : ChildMirror(hwnd, area), area_(area) {}
    Surface* surface() override { return &area_->surface(); }

  private:
    ClientArea* area_;
};

}  // namespace

std::unique_ptr<ChildMirror> make_painted_child_mirror(HWND hwnd, QWidget* parent,
                                                       const MirrorServices& services) {
    auto* area = new ClientArea(
        hwnd, parent, [services, hwnd](QSize size) { services.client_resized(hwnd, size); },
        [services, hwnd] { services.painted(hwnd); });
    return std::make_unique<PaintedChildMirror>(hwnd, area);
}

std::unique_ptr<ChildMirror> make_child_mirror(const std::string& class_name, HWND hwnd,
                                               QWidget* parent, const MirrorServices& services) {
    static const std::map<std::string, MirrorFactory> factories = {
        {"BUTTON", make_button_mirror},
        {"SCROLLBAR", make_scroll_bar_mirror},
        {"STATIC", make_static_mirror},
    };
    std::string key = class_name;
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto it = factories.find(key);
    return it != factories.end() ? it->second(hwnd, parent, services)
                                 : make_painted_child_mirror(hwnd, parent, services);
}

}  // namespace platform
