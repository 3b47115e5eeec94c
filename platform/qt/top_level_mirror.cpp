#include "top_level_mirror.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

#include "disabled_window.h"
#include "platform/input.h"

namespace platform {
namespace {

// The frame: a close request from the title bar or the window menu goes to
// the core (WM_SYSCOMMAND, then WM_CLOSE); the window goes when the program
// destroys it.
class Frame : public QWidget {
  public:
    Frame(HWND hwnd, QWidget* owner, Qt::WindowFlags flags) : QWidget(owner, flags), hwnd_(hwnd) {}

  protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        request_close(hwnd_);
    }

  private:
    HWND hwnd_;
};

// Fills a menu bar or a popup with the items of a core menu.  A popup's
// items are read again each time it opens, so changes to them show at
// once, as in Windows; the bar's own entries change at DrawMenuBar.
template <class Menu>
void fill(Menu* menu, HWND hwnd, HMENU source) {
    for (const MenuItemView& item : menu_items(source)) {
        if (item.separator()) {
            menu->addSeparator();
        } else if (item.popup) {
            QMenu* popup = menu->addMenu(label_text(item.text));
            popup->menuAction()->setEnabled(item.enabled());
            const HMENU inner = item.popup;
            QObject::connect(popup, &QMenu::aboutToShow, popup, [popup, hwnd, inner] {
                popup->clear();
                fill(popup, hwnd, inner);
            });
        } else {
            QAction* action = menu->addAction(label_text(item.text));
            action->setEnabled(item.enabled());
            if (item.state & MF_CHECKED) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            const UINT id = item.id;
            QObject::connect(action, &QAction::triggered,
                             [hwnd, id] { choose_menu_item(hwnd, id); });
        }
    }
}

}  // namespace

TopLevelMirror::TopLevelMirror(HWND hwnd, QWidget* owner, const MirrorServices& services,
                               Qt::WindowFlags flags)
    : hwnd_(hwnd), services_(services) {
    frame_ = new Frame(hwnd, owner, flags);
    guard_disabled_window(frame_, hwnd);
    auto* layout = new QVBoxLayout(frame_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    client_ = new ClientArea(
        hwnd, frame_, [this](QSize size) { services_.client_resized(hwnd_, size); },
        [this] { services_.painted(hwnd_); },
        [this] {
            if (services_.lost) services_.lost(hwnd_);
        });
    layout->addWidget(client_);

    std::optional<WindowView> view = window_view(hwnd);
    if (view && view->menu) {
        menu_bar_ = new QMenuBar(frame_);
        layout->setMenuBar(menu_bar_);
        build_menu_bar();
    }
    if (view && view->icon) {
        if (const char* const* picture = icon_picture(view->icon))
            frame_->setWindowIcon(QPixmap(picture));
    }
    if (view) {
        frame_->setWindowTitle(QString::fromUtf8(view->text.c_str()));
        const int bar = menu_bar_ ? menu_bar_->sizeHint().height() : 0;
        frame_->resize(std::max(view->client_width, 1), std::max(view->client_height, 1) + bar);
    }
}

TopLevelMirror::~TopLevelMirror() {
    delete frame_.data();
}

void TopLevelMirror::build_menu_bar() {
    if (!menu_bar_) return;
    menu_bar_->clear();
    std::optional<WindowView> view = window_view(hwnd_);
    if (view && view->menu) fill(menu_bar_, hwnd_, view->menu);
}

void TopLevelMirror::sync(WindowChange what) {
    std::optional<WindowView> view = window_view(hwnd_);
    if (!view) return;
    if (what & WindowChange::Text) frame_->setWindowTitle(QString::fromUtf8(view->text.c_str()));
    // A disabled window (its modal dialog or box is open) is not greyed:
    // its guard refuses the input (disabled_window.h).
    if (what & WindowChange::Menu) build_menu_bar();
    if (what & WindowChange::ScreenText) client_->read_screen_text();
}

Size TopLevelMirror::show(int show_command, Size client) {
    switch (show_command) {
        case SW_HIDE:
            frame_->hide();
            break;
        case SW_SHOWMAXIMIZED: {
            // Without a window manager nothing maximises the window: it is
            // given the screen's free area itself.
            QScreen* screen =
                frame_->screen() ? frame_->screen() : QGuiApplication::primaryScreen();
            if (screen) frame_->setGeometry(screen->availableGeometry());
            frame_->showMaximized();
            break;
        }
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            frame_->showMinimized();
            break;
        default:
            frame_->showNormal();
            break;
    }
    if (frame_->layout()) frame_->layout()->activate();
    return Size{client_->width(), client_->height()};
}

}  // namespace platform
