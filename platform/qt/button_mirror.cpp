// "BUTTON" as a QPushButton: a click goes to the core, which tells the
// parent.

#include <QPushButton>

#include "platform/controls/button.h"
#include "platform/input.h"
#include "window_mirror.h"

namespace platform {
namespace {

class ButtonMirror : public ChildMirror {
  public:
    ButtonMirror(HWND hwnd, QPushButton* button) : ChildMirror(hwnd, button), button_(button) {
        QObject::connect(button_, &QPushButton::clicked, [hwnd] { click_button(hwnd); });
    }

  protected:
    void sync_control(WindowChange what, const WindowView& view) override {
        if (what & WindowChange::Text) button_->setText(label_text(view.text));
        if (std::optional<ButtonView> state = button_view(hwnd()))
            button_->setDefault(state->kind == ButtonKind::DefaultPush);
    }

  private:
    QPushButton* button_;
};

}  // namespace

std::unique_ptr<ChildMirror> make_button_mirror(HWND hwnd, QWidget* parent, const MirrorServices&) {
    auto* button = new QPushButton(parent);
    button->setAutoDefault(false);
    return std::make_unique<ButtonMirror>(hwnd, button);
}

}  // namespace platform
