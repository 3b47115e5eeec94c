// "LISTBOX" as a QListWidget: the entries and the selection are the
// core's.  A click on an entry (the press, as in Windows), a double-click
// and the arrow keys go to the core, which selects and tells the parent.
// A vertical scroll bar shows when the style asks for one and there are
// more entries than fit.  Rows are as high as the core has them (its
// height is cut to whole rows), an entry wider than the list is cut at
// its edge, as Windows cuts it, with no ellipsis, and WS_BORDER is a black
// line of one window pixel on the screen's pixels (screen_pixels.h).

#include <QGuiApplication>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimer>

#include "platform/controls/list_box.h"
#include "platform/dialog_input.h"
#include "screen_pixels.h"
#include "window_mirror.h"

namespace platform {
namespace {

// A list inside a frame of its own drawing: Qt's frame keeps the room
// (its width is the core's border), the drawing is this one's.
class FramedList : public QListWidget {
  public:
    FramedList(QWidget* parent, int border) : QListWidget(parent) {
        setFrameStyle(border > 0 ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
        setLineWidth(border);
        setMidLineWidth(0);
    }

  protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::Paint) return QListWidget::event(event);
        // The frame is all there is to draw here: the rows and the scroll
        // bar are widgets of their own inside it.
        if (frameWidth() > 0) {
            QPainter painter(this);
            draw_screen_frame(painter, *this, rect(), Qt::black);
        }
        return true;
    }
};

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
            // Only the height counts: a row is as wide as the list.
            for (int i = 0; i < list_->count(); ++i) list_->item(i)->setSizeHint(QSize(1, state->item_height));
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
    const DWORD style = window_view(hwnd).value_or(WindowView{}).style;
    auto* list = new FramedList(parent, list_box_view(hwnd).value_or(ListBoxView{}).border);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true);
    list->setTextElideMode(Qt::ElideNone);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(style & WS_VSCROLL ? Qt::ScrollBarAsNeeded
                                                        : Qt::ScrollBarAlwaysOff);
    return std::make_unique<ListBoxMirror>(hwnd, list);
}

}  // namespace platform
