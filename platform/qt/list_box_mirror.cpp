// "LISTBOX" as a QListWidget: the entries and the selection are the
// core's.  A click on an entry (the press, as in Windows), a double-click
// and the arrow keys go to the core, which selects and tells the parent.
// A vertical scroll bar shows when the style asks for one and there are
// more entries than fit.

#include <QGuiApplication>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTimer>

#include "platform/controls/list_box.h"
#include "platform/dialog_input.h"
#include "window_mirror.h"

namespace platform {
namespace {

class ListBoxMirror : public ChildMirror {
  public:
    ListBoxMirror(HWND hwnd, QListWidget* list) : ChildMirror(hwnd, list), list_(list) {
        QObject::connect(list_, &QAbstractItemView::pressed, [this](const QModelIndex& index) {
            if (QGuiApplication::mouseButtons() & Qt::LeftButton)
                report(click_list_item(this->hwnd(), index.row()));
        });
        QObject::connect(list_, &QAbstractItemView::doubleClicked,
                         [this](const QModelIndex& index) {
                             report(double_click_list_item(this->hwnd(), index.row()));
                         });
        // The keyboard moves the current entry; a mouse press does too, and
        // is reported by `pressed`.
        QObject::connect(list_, &QListWidget::currentRowChanged, [this](int row) {
            if (syncing_ || row < 0 || QGuiApplication::mouseButtons() != Qt::NoButton) return;
            report(click_list_item(this->hwnd(), row));
        });
        // A screen reader selects an entry without moving the current one
        // (the press and the keys move both, and are reported above): a
        // click on it, or, taking the selection away, nothing.  Looked at
        // once Qt is done with the press or the key.
        QObject::connect(list_, &QListWidget::currentRowChanged,
                         [this](int row) { moved_to_ = row; });
        QObject::connect(list_, &QListWidget::itemSelectionChanged, [this] {
            if (syncing_ || QGuiApplication::mouseButtons() != Qt::NoButton) return;
            QTimer::singleShot(0, list_, [this] {
                const QList<QListWidgetItem*> selected = list_->selectedItems();
                const int row = selected.size() == 1 ? list_->row(selected.front()) : -1;
                const bool reported = row >= 0 && row == moved_to_;
                moved_to_ = -1;
                if (!reported) report(row >= 0 && click_list_item(this->hwnd(), row));
            });
        });
    }

  protected:
    void sync_control(WindowChange what, const WindowView& view) override {
        if (what & WindowChange::Control) show_state();
    }

  private:
    // A click the core did not take leaves the core's selection shown.
    void report(bool taken) {
        if (!taken) show_state();
    }

    void show_state() {
        std::optional<ListBoxView> state = list_box_view(hwnd());
        if (!state) return;
        syncing_ = true;
        const QSignalBlocker blocker(list_);
        QStringList items;
        for (const std::string& item : state->items) items << QString::fromUtf8(item.c_str());
        bool same = list_->count() == items.size();
        for (int i = 0; same && i < items.size(); ++i) same = list_->item(i)->text() == items[i];
        if (!same) {
            list_->clear();
            list_->addItems(items);
        }
        if (state->selection >= 0 && state->selection < list_->count()) {
            list_->setCurrentRow(state->selection, QItemSelectionModel::ClearAndSelect);
            list_->scrollToItem(list_->item(state->selection));
        } else {
            list_->clearSelection();
            list_->setCurrentRow(-1);
        }
        syncing_ = false;
    }

    QListWidget* list_;
    bool syncing_ = false;
    int moved_to_ = -1;  // where the press or the keys last moved the current entry
};

}  // namespace

std::unique_ptr<ChildMirror> make_list_box_mirror(HWND hwnd, QWidget* parent,
                                                  const MirrorServices&) {
    auto* list = new QListWidget(parent);
    const DWORD style = window_view(hwnd).value_or(WindowView{}).style;
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(style & WS_VSCROLL ? Qt::ScrollBarAsNeeded
                                                        : Qt::ScrollBarAlwaysOff);
    if (!(style & WS_BORDER)) list->setFrameShape(QFrame::NoFrame);
    return std::make_unique<ListBoxMirror>(hwnd, list);
}

}  // namespace platform
