// "COMBOBOX" (a drop-down list) as a QComboBox: the entries and the chosen
// one are the core's.  The user's pick goes to the core, which tells the
// parent; the program's CB_SETCURSEL shows without telling anyone.  The
// core's height includes the dropped list; the box itself is one line.

#include <QComboBox>
#include <QSignalBlocker>

#include "platform/controls/combo_box.h"
#include "platform/dialog_input.h"
#include "window_mirror.h"

namespace platform {
namespace {

class ComboBoxMirror : public ChildMirror {
  public:
    ComboBoxMirror(HWND hwnd, QComboBox* combo) : ChildMirror(hwnd, combo), combo_(combo) {
        // activated comes for the user's picks only.
        QObject::connect(combo_, &QComboBox::activated, [this](int index) {
            if (!choose_combo_item(this->hwnd(), index)) show_state();
        });
    }

  protected:
    void sync_control(WindowChange what, const WindowView& view) override {
        if (what & WindowChange::Geometry) {
            const int height =
                std::min(view.rect.bottom - view.rect.top, combo_->sizeHint().height());
            combo_->resize(view.rect.right - view.rect.left, std::max(height, 1));
        }
        if (what & WindowChange::Control) show_state();
    }

  private:
    void show_state() {
        std::optional<ComboBoxView> state = combo_box_view(hwnd());
        if (!state) return;
        const QSignalBlocker blocker(combo_);
        QStringList items;
        for (const std::string& item : state->items) items << QString::fromUtf8(item.c_str());
        bool same = combo_->count() == items.size();
        for (int i = 0; same && i < items.size(); ++i) same = combo_->itemText(i) == items[i];
        if (!same) {
            combo_->clear();
            combo_->addItems(items);
        }
        combo_->setCurrentIndex(state->selection < combo_->count() ? state->selection : -1);
    }

    QComboBox* combo_;
};

}  // namespace

std::unique_ptr<ChildMirror> make_combo_box_mirror(HWND hwnd, QWidget* parent,
                                                   const MirrorServices&) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(false);
    return std::make_unique<ComboBoxMirror>(hwnd, combo);
}

}  // namespace platform
