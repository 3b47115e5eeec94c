// "COMBOBOX" (a drop-down list) as a QComboBox: the entries and the chosen
// one are the core's.  The user's pick goes to the core, which tells the
// parent; the program's CB_SETCURSEL shows without telling anyone.  The
// core's height includes the dropped list; the box itself is one line.
// The list drops as Windows drops one, where the core's combo_list_rect
// puts it: below the field, as high as the template makes the box, in
// whole rows of the core's height, with a scroll bar for the entries
// below; never over the field with every entry, as Qt's styles would.

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QProxyStyle>
#include <QScreen>
#include <QSignalBlocker>

#include "platform/controls/combo_box.h"
#include "platform/dialog_input.h"
#include "window_mirror.h"

namespace platform {
namespace {

// A list that drops below its field: Qt's styles that show the list over
// the field as a menu of every entry are asked for the list instead.
class DropBelowStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_ComboBox_Popup) return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

class DropDownList : public QComboBox {
  public:
    DropDownList(HWND hwnd, QWidget* parent) : QComboBox(parent), hwnd_(hwnd) {
        auto* style = new DropBelowStyle;
        style->setParent(this);
        setStyle(style);
        auto* list = new QListView(this);
        list->setUniformItemSizes(true);
        list->setTextElideMode(Qt::ElideNone);
        setView(list);
    }

    void showPopup() override {
        QComboBox::showPopup();
        QWidget* popup = view()->window();
        const std::optional<ComboBoxView> state = combo_box_view(hwnd_);
        const std::optional<WindowView> box = window_view(hwnd_);
        if (!popup || popup == window() || !state || !box) return;
        const QPoint at = mapToGlobal(QPoint(0, 0));
        const RECT field{at.x(), at.y(), at.x() + width(), at.y() + height()};
        // The popup's frame round its rows, as Qt's style draws it.
        const int frame = std::max(popup->height() - view()->viewport()->height(), 0) / 2;
        const QScreen* shown_on = screen() ? screen() : QGuiApplication::primaryScreen();
        const QRect free = shown_on ? shown_on->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
        const RECT list = combo_list_rect(field, box->rect.bottom - box->rect.top, state->item_height,
                                          frame, count(), state->integral,
                                          RECT{free.left(), free.top(), free.right() + 1, free.bottom() + 1});
        popup->setGeometry(list.left, list.top, list.right - list.left, list.bottom - list.top);
        view()->scrollTo(view()->currentIndex(), QAbstractItemView::EnsureVisible);
    }

  private:
    HWND hwnd_;
};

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
            // The rows of the dropped list are as high as the core has them.
            for (int i = 0; i < combo_->count(); ++i)
                combo_->setItemData(i, QSize(1, state->item_height), Qt::SizeHintRole);
        }
        combo_->setCurrentIndex(state->selection < combo_->count() ? state->selection : -1);
    }

    QComboBox* combo_;
};

}  // namespace

std::unique_ptr<ChildMirror> make_combo_box_mirror(HWND hwnd, QWidget* parent,
                                                   const MirrorServices&) {
    auto* combo = new DropDownList(hwnd, parent);
    combo->setEditable(false);
    return std::make_unique<ComboBoxMirror>(hwnd, combo);
}

}  // namespace platform
