// Child mirrors: the common part, the table of control classes, and the
// mirror of children the program paints itself.

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFocusEvent>
#include <map>

#include "platform/dialog_input.h"
#include "client_area.h"
#include "platform/window_view.h"
#include "win16/dialog.h"
#include "window_mirror.h"

namespace platform {
namespace {

// A click that puts Qt's focus into a control makes it the core's focus
// too (posted, like all input).  Focus the core gave comes back here with
// another reason and is not reported again.
class FocusReport : public QObject {
  public:
    FocusReport(HWND hwnd, QObject* parent) : QObject(parent), hwnd_(hwnd) {}

  protected:
    // The press itself tells, not Qt's focus event, which comes only once
    // the window is active (on some platforms well after the click).
    bool eventFilter(QObject*, QEvent* event) override {
        const bool pressed = event->type() == QEvent::MouseButtonPress;
        const bool focused = event->type() == QEvent::FocusIn &&
                             static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
        if ((pressed || focused) && takes_click_focus()) take_focus(hwnd_);
        return false;
    }

  private:
    bool takes_click_focus() const {
        auto* widget = qobject_cast<QWidget*>(parent());
        return widget && widget->isEnabled() && (widget->focusPolicy() & Qt::ClickFocus);
    }

    HWND hwnd_;
};

}  // namespace

QString label_text(const std::string& text) {
    return QString::fromUtf8(text.c_str());
}

ChildMirror::ChildMirror(HWND hwnd, QWidget* widget) : hwnd_(hwnd), widget_(widget) {
    auto* report = new FocusReport(hwnd, widget);
    widget->installEventFilter(report);
    // A list's clicks land on its viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) area->viewport()->installEventFilter(report);
}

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
    // The core's focus is Qt's focus; in a window that is not active yet Qt
    // keeps it for when the window becomes active.
    if (what & WindowChange::Focus) {
        if (GetFocus() == hwnd_)
            widget_->setFocus(Qt::OtherFocusReason);
        else if (!GetFocus())
            widget_->clearFocus();
    }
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
        {"COMBOBOX", make_combo_box_mirror},
        {"EDIT", make_edit_mirror},
        {"LISTBOX", make_list_box_mirror},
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
