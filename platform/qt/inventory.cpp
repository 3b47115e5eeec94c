/*
 * Turns the state of the Qt widgets into plain text, one line for each item shown, and keeps a
 * file equal to it. update() has describe() build the whole text anew: first the mirrored windows
 * and their children, then message boxes, then an open popup menu. The result is compared with the
 * text last written, and the file is replaced when they differ. FirstPaintReport shares no state
 * with this and prints paint times to standard error. Both are switched by environment variables
 * read once, in their constructors.
 */
#include "inventory.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "message_box.h"
#include "top_level_mirror.h"

namespace platform {
namespace {

std::string quoted(const QString& text) {
    return "\"" + text.toStdString() + "\"";
}

// The position is that of the widget's own area, so for a top-level widget a frame added by the
// window manager is not counted. An 80 by 25 widget whose corner is at 100,200 gives "100 200 80
// 25".
std::string geometry(const QWidget* widget) {
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    std::ostringstream out;
    out << origin.x() << " " << origin.y() << " " << widget->width() << " " << widget->height();
    return out.str();
}

// Goes one level deep: an entry that opens a submenu is listed as an entry, without the submenu's
// contents. The title is repeated on each line so that a line can be read by itself.
void describe_menu(std::ostringstream& out, const QString& title, const QMenu* menu) {
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        out << "menuitem " << quoted(title) << " " << quoted(action->text()) << " "
            << (action->isEnabled() ? "enabled" : "grayed") << "\n";
    }
}

}  // namespace

// Keeps a reference to the map, not a copy: windows added or removed later are seen, and the map
// must outlive this object.
Inventory::Inventory(const std::map<HWND, std::unique_ptr<WindowMirror>>& mirrors)
    : mirrors_(mirrors) {
    if (const char* path = std::getenv("CORVANE_QT_INVENTORY")) path_ = path;
}

// Windows come in the map's key order, which says nothing about which one is in front.
std::string Inventory::describe() const {
    std::ostringstream out;
    for (const auto& [hwnd, mirror] : mirrors_) {
        const QWidget* widget = mirror->widget();
        std::optional<WindowView> view = window_view(hwnd);
        if (!widget || !view) continue;
        if (auto* top = dynamic_cast<const TopLevelMirror*>(mirror.get())) {
            out << "window " << hwnd << " " << quoted(widget->windowTitle()) << " "
                << geometry(widget) << " " << (widget->isVisible() ? "visible" : "hidden") << "\n";
            out << "client " << hwnd << " " << geometry(top->client_area()) << "\n";
            if (const QMenuBar* bar = top->menu_bar()) {
                for (QAction* action : bar->actions()) {
                    // An entry without a menu gets an empty rectangle, so its line carries the
                    // bar's own corner and the size 0 0.
                    const QRect r = action->menu() ? bar->actionGeometry(action) : QRect();
                    const QPoint at = bar->mapToGlobal(r.topLeft());
                    out << "menu " << quoted(action->text()) << " " << at.x() << " " << at.y()
                        << " " << r.width() << " " << r.height() << " "
                        << (action->isEnabled() ? "enabled" : "grayed") << "\n";
                }
            }
        } else {
            // Disabled where it takes no input: its own state, or its
            // window's (a modal dialog is open), which greys nothing.
            std::optional<WindowView> window = window_view(top_level_of(hwnd));
            // If there is no view of the enclosing window, the widget's own state decides.
            const bool takes_input = widget->isEnabled() && (!window || window->enabled);
            out << "child " << view->class_name << " "
                << quoted(QString::fromUtf8(view->text.c_str())) << " " << view->id << " "
                << geometry(widget) << " " << (widget->isVisible() ? "visible" : "hidden") << " "
                << (takes_input ? "enabled" : "disabled") << "\n";
            // What a child shows beyond its text: a label's lines, list
            // entries, a check, Qt's focus.
            if (auto* label = qobject_cast<const QLabel*>(widget); label && !label->text().isEmpty()) {
                out << "lines " << view->id;
                // Empty lines are kept: "a", a blank line and "b" give three quoted strings, the
                // middle one empty.
                for (const QString& line : label->text().split(u'\n')) out << " " << quoted(line);
                out << "\n";
            }
            if (auto* list = qobject_cast<const QListWidget*>(widget)) {
                for (int row = 0; row < list->count(); ++row) {
                    // The rectangle is relative to the viewport, hence the mapping through it and
                    // not through the list. Entries scrolled out of sight are listed too, at
                    // places outside the list: with rows 16 high and two scrolled away, row 0 is
                    // at -32.
                    const QRect r = list->visualItemRect(list->item(row));
                    const QPoint at = list->viewport()->mapToGlobal(r.topLeft());
                    out << "listitem " << view->id << " " << quoted(list->item(row)->text()) << " "
                        << at.x() << " " << at.y() << " " << r.width() << " " << r.height()
                        << (list->item(row)->isSelected() ? " selected" : "") << "\n";
                }
            }
            // A drop-down list: its choice, and its entries where the open
            // list shows them.
            if (auto* combo = qobject_cast<const QComboBox*>(widget)) {
                // The index is -1 while nothing is chosen.
                out << "combo " << view->id << " " << combo->currentIndex()
                    << (combo->view()->isVisible() ? " dropped" : "") << "\n";
                const QAbstractItemView* list = combo->view();
                // Where the open list shows, and whether its scroll bar does.
                if (list->isVisible())
                    out << "combolist " << view->id << " " << geometry(list->window())
                        << (list->verticalScrollBar()->isVisible() ? " scrolled" : "") << "\n";
                for (int row = 0; list->isVisible() && row < combo->count(); ++row) {
                    const QRect r = list->visualRect(list->model()->index(row, 0));
                    const QPoint at = list->viewport()->mapToGlobal(r.topLeft());
                    out << "comboitem " << view->id << " " << quoted(combo->itemText(row)) << " "
                        << at.x() << " " << at.y() << " " << r.width() << " " << r.height() << "\n";
                }
            }
            // A scroll bar: where its thumb shows (during a drag, where
            // the mouse has it).
            if (auto* bar = qobject_cast<const QScrollBar*>(widget))
                out << "thumb " << view->id << " " << bar->sliderPosition() << "\n";
            if (auto* button = qobject_cast<const QAbstractButton*>(widget);
                button && button->isCheckable() && button->isChecked())
                out << "checked " << view->id << "\n";
            // Qt has no focus widget while none of the program's windows is active, and then no
            // focus line is written.
            if (widget == QApplication::focusWidget())
                out << "focus " << view->class_name << " " << view->id << "\n";
        }
    }
    // Message boxes are windows of their own: their icon (its name and
    // place), the lines they show, their buttons, the one in the default
    // frame and the one with the focus.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // MessageBoxWindow has no Q_OBJECT of its own, so qobject_cast could not tell it from
        // another QDialog. An answered box hides itself before it is destroyed, and drops out here
        // at once.
        auto* box = dynamic_cast<const MessageBoxWindow*>(widget);
        if (!box || !box->isVisible()) continue;
        out << "messagebox " << quoted(box->windowTitle()) << " " << quoted(box->text()) << " "
            << geometry(box) << "\n";
        const MessageBoxGeometry& laid_out = box->geometry_laid_out();
        if (laid_out.icon != MessageBoxIcon::None) {
            // The icon's place is relative to the box's client widget, which is the label's
            // parent; mapping from the box itself would miss the width of the drawn frame.
            const QPoint at = box->text_label()->parentWidget()->mapToGlobal(
                QPoint(laid_out.icon_place.left, laid_out.icon_place.top));
            out << "boxicon " << message_box_icon_name(laid_out.icon) << " " << at.x() << " " << at.y() << " "
                << laid_out.icon_place.right - laid_out.icon_place.left << " "
                << laid_out.icon_place.bottom - laid_out.icon_place.top << "\n";
        }
        out << "boxlines " << geometry(box->text_label());
        for (const std::string& line : laid_out.lines) out << " " << quoted(QString::fromUtf8(line.c_str()));
        out << "\n";
        for (const QPushButton* button : box->buttons())
            out << "button " << quoted(button->text()) << " " << geometry(button)
                << (button->icon().isNull() ? "" : " icon") << "\n";
        // The identifier 0, for no button, finds nullptr here and below, and the line is left out.
        if (const QPushButton* framed = box->button(box->framed_button()))
            out << "boxframed " << quoted(framed->text()) << "\n";
        if (const QPushButton* focused = box->button(box->focused_button()))
            out << "boxfocus " << quoted(focused->text()) << "\n";
    }
    // An open popup menu is a window of its own.
    if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        // An open combo box list is a popup as well but no QMenu; it is reported with its combo
        // box above.
        const QString title = popup->title();
        out << "popup " << quoted(title) << " " << geometry(popup) << "\n";
        describe_menu(out, title, popup);
    }
    return out.str();
}

// With nothing to describe at first, the text equals the initial empty written_ and no file is
// made.
void Inventory::update() {
    if (path_.empty()) return;
    // Popups open and close inside Qt's event handling: always look.
    std::string now = describe();
    if (now == written_) return;
    const std::string temporary = path_ + ".new";
    {
        // The block ends before the rename so that the stream is closed, and its buffer written
        // out, by then.
        std::ofstream file(temporary, std::ios::trunc);
        file << now;
        if (!file) return;
    }
    // Renaming over the old file lets a reader on a POSIX system find either the old text or the
    // new, never half of one. written_ changes only on success, so a failed attempt is repeated at
    // the next call.
    if (std::rename(temporary.c_str(), path_.c_str()) == 0) written_ = std::move(now);
}

FirstPaintReport::FirstPaintReport() {
    // Being set is what counts: even the value "0" turns the report on.
    wanted_ = std::getenv("CORVANE_REPORT_FIRST_PAINT") != nullptr;
}

void FirstPaintReport::painted(HWND hwnd) {
    if (!wanted_) return;
    using namespace std::chrono;
    // The system clock, unlike a steady one, can be compared with a start time taken by another
    // process.
    const auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    // The first call prints two lines with the same time, "first-paint" and "paint"; later calls
    // print "paint" alone.
    if (!done_) std::fprintf(stderr, "first-paint %lld\n", static_cast<long long>(ns));
    done_ = true;
    std::fprintf(stderr, "paint %lld\n", static_cast<long long>(ns));
    std::fflush(stderr);
}

}  // namespace platform
