// The Qt host: mirrors for the core's windows, the wait for input, and
// the deferral of size changes until the program may run.  Program code
// never runs inside Qt's event handling: input only posts messages, and a
// new client size reaches the core (WM_SIZE) once Qt's events are done.

#include "platform/qt_host.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <map>
#include <set>
#include <string>

#include "dialog_mirror.h"
#include "inventory.h"
#include "message_box.h"
#include "platform/device_messages.h"
#include "platform/input.h"
#include "platform/window_view.h"
#include "screen_reader.h"
#include "system_palette.h"
#include "top_level_mirror.h"

namespace platform {

struct QtHost::Impl {
    explicit Impl(const char* program_name) : name(program_name), app(argc, argv) {
        QApplication::setQuitOnLastWindowClosed(false);
        // The menu bar is the window's own, drawn in it as Windows draws
        // one, never a desktop's global menu.  Asking the desktop for one
        // would also connect to the session bus at the first window, or,
        // with none, fork a bus launcher from a process whose threads run
        // already (the card's, Qt's), where the child can hang before it
        // execs and the window never comes.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
        use_system_colours();
        install_screen_reader_support();
        services.client_resized = [this](HWND hwnd, QSize size) { pending_resizes[hwnd] = size; };
        services.painted = [this](HWND hwnd) { first_paint.painted(hwnd); };
        services.lost = [this](HWND hwnd) { pending_repaints.insert(hwnd); };
    }

    WindowMirror* mirror(HWND hwnd) {
        auto it = mirrors.find(hwnd);
        return it == mirrors.end() ? nullptr : it->second.get();
    }

    // Hands the sizes Qt gave to the core; returns whether any changed.
    bool apply_resizes() {
        bool applied = false;
        while (!pending_resizes.empty()) {
            auto [hwnd, size] = *pending_resizes.begin();
            pending_resizes.erase(pending_resizes.begin());
            std::optional<WindowView> view = window_view(hwnd);
            if (!view ||
                (view->client_width == size.width() && view->client_height == size.height()))
                continue;
            client_resized(hwnd, size.width(), size.height());
            applied = true;
        }
        // After the sizes, so WM_SIZE still comes before the paint.
        while (!pending_repaints.empty()) {
            const HWND hwnd = *pending_repaints.begin();
            pending_repaints.erase(pending_repaints.begin());
            if (!IsWindow(hwnd)) continue;
            InvalidateRect(hwnd, nullptr, TRUE);
            applied = true;
        }
        return applied;
    }

    // QApplication keeps these for its life.  The style is one, whatever
    // the desktop's theme names: given on the command line, it is also the
    // base of every proxy style the mirrors make (a proxy without a base
    // takes the command line's style, else the desktop's).
    std::string name;
    char style_option[7] = "-style";
    char style_name[7] = "Fusion";
    int argc = 3;
    char* argv[4] = {name.data(), style_option, style_name, nullptr};
    QApplication app;
    std::map<HWND, std::unique_ptr<WindowMirror>> mirrors;
    std::map<HWND, QSize> pending_resizes;
    std::set<HWND> pending_repaints;
    MirrorServices services;
    Inventory inventory{mirrors};
    FirstPaintReport first_paint;
};

QtHost::QtHost(const char* program_name) : impl_(std::make_unique<Impl>(program_name)) {
    set_host(this);
    // A device's message ends the wait in processEvents; wakeUp may be
    // called from any thread.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        set_device_wake([dispatcher] { dispatcher->wakeUp(); });
}

QtHost::~QtHost() {
    set_device_wake(nullptr);
    if (host() == this) set_host(nullptr);
    // Every mirror's widgets are guarded, so the order does not matter.
    impl_->mirrors.clear();
}

void QtHost::wait_for_input(std::optional<std::uint32_t> deadline_ms) {
    if (impl_->apply_resizes()) return;
    QTimer wake;
    wake.setSingleShot(true);
    if (deadline_ms) {
        const auto remaining = static_cast<std::int32_t>(*deadline_ms - GetCurrentTime());
        wake.start(std::max(remaining, 0));
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    impl_->apply_resizes();
    impl_->inventory.update();
}

int QtHost::message_box(const MessageBoxRequest& request) {
    QWidget* owner = nullptr;
    if (IsWindow(request.owner))
        if (WindowMirror* m = impl_->mirror(top_level_of(request.owner))) owner = m->widget();
    // Laid out in the font and the measure the dialogs' controls have.
    MessageBoxMetrics metrics;
    if (std::optional<FontMetrics> font = dialog_font_metrics()) metrics.font = *font;
    metrics.measure = [this](std::string_view text) { return control_text_width(text).value_or(0); };
    return run_message_box(request, metrics, owner, [this] {
        if (!pump_one()) wait_for_input(next_timer_due_ms());
    });
}

void QtHost::beep(UINT) {
    QApplication::beep();
}

void QtHost::window_created(HWND hwnd) {
    std::optional<WindowView> view = window_view(hwnd);
    if (!view) return;
    std::unique_ptr<WindowMirror> made;
    if (view->is_child()) {
        WindowMirror* parent = impl_->mirror(view->parent);
        if (!parent) return;
        auto child =
            make_child_mirror(view->class_name, hwnd, parent->container(), impl_->services);
        made = std::move(child);
    } else if (is_dialog_class(view->class_name)) {
        auto* owner = dynamic_cast<TopLevelMirror*>(impl_->mirror(top_level_of(view->parent)));
        made = std::make_unique<DialogMirror>(hwnd, owner, impl_->services);
    } else {
        WindowMirror* owner = impl_->mirror(view->parent);
        made = std::make_unique<TopLevelMirror>(hwnd, owner ? owner->widget() : nullptr,
                                                impl_->services);
    }
    made->sync(WindowChange::Geometry | WindowChange::Visibility | WindowChange::Enabled |
               WindowChange::Text | WindowChange::Control);
    impl_->mirrors[hwnd] = std::move(made);
}

void QtHost::window_destroyed(HWND hwnd) {
    impl_->mirrors.erase(hwnd);
    impl_->pending_resizes.erase(hwnd);
    impl_->pending_repaints.erase(hwnd);
}

void QtHost::window_changed(HWND hwnd, WindowChange what) {
    if (WindowMirror* m = impl_->mirror(hwnd)) m->sync(what);
}

Size QtHost::show_top_level(HWND hwnd, int show_command, Size client) {
    auto* top = dynamic_cast<TopLevelMirror*>(impl_->mirror(hwnd));
    if (!top) return client;
    Size shown = top->show(show_command, client);
    // The size is handed over here; the resize event it caused is no news.
    impl_->pending_resizes.erase(hwnd);
    return shown;
}

Surface* QtHost::surface(HWND hwnd) {
    WindowMirror* m = impl_->mirror(hwnd);
    return m ? m->surface() : nullptr;
}

std::optional<int> QtHost::system_metric(int index) {
    switch (index) {
        case SM_CXSCREEN:
        case SM_CYSCREEN: {
            QScreen* screen = QGuiApplication::primaryScreen();
            if (!screen) return std::nullopt;
            return index == SM_CXSCREEN ? screen->geometry().width() : screen->geometry().height();
        }
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
            return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        default:
            return std::nullopt;
    }
}

std::optional<FontMetrics> QtHost::dialog_font_metrics() {
    // The font the controls show their text in.  The average width is the
    // letters' average, rounded, as dialog base units take it.
    const QString letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    FontMetrics m = font_metrics_of(QApplication::font());
    m.average_char_width = (QFontMetrics(QApplication::font()).horizontalAdvance(letters) + 26) / 52;
    return m;
}

}  // namespace platform

namespace platform {

std::optional<int> QtHost::control_text_width(std::string_view text) {
    return QFontMetrics(QApplication::font())
        .horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace platform
