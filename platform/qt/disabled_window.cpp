// Refused input and activation of a disabled top-level window
// (disabled_window.h).  Its widgets stay enabled to Qt, so nothing is
// drawn greyed: the refusal is here.
//
// A press on the window is taken off before Qt's platform plugin sees it:
// on X the plugin asks for the activation of every window clicked, blocked
// by a modal window or not, and sets the input focus on it, so the modal
// window lost the keyboard until it was clicked.  A window manager that
// activates the disabled window all the same (Alt+Tab, a task bar) sees
// the activation handed on to the modal window.

#include "disabled_window.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/window_view.h"

namespace platform {
namespace {

bool core_disabled(HWND hwnd) {
    std::optional<WindowView> view = window_view(hwnd);
    return view && !view->enabled;
}

// The modal window over a disabled one keeps the activation.
void hand_activation_on(QWidget* frame) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == frame || !modal->isVisible()) return;
    if (!modal->isActiveWindow()) modal->activateWindow();
}

bool is_input(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
            return true;
        default:
            return false;
    }
}

class Guard;
std::vector<Guard*>& guards() {
    static std::vector<Guard*> all;
    return all;
}

// One window's guard, on the application so it comes before the widget
// the input is for.
class Guard : public QObject {
  public:
    Guard(QWidget* frame, HWND hwnd) : QObject(frame), frame_(frame), hwnd_(hwnd) {
        qApp->installEventFilter(this);
        guards().push_back(this);
    }
    ~Guard() override {
        qApp->removeEventFilter(this);
        auto& all = guards();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }

    // A press on the X window `window`: refused when it is this frame's
    // and the core has the window disabled.
    bool refuses_press_on(xcb_window_t window) {
        if (!frame_ || frame_->internalWinId() != window || !core_disabled(hwnd_)) return false;
        hand_activation_on(frame_);
        return true;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!frame_) return false;
        if (watched == frame_ && event->type() == QEvent::WindowActivate) {
            if (core_disabled(hwnd_)) hand_activation_on(frame_);
            return false;
        }
        if (!is_input(event->type())) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && widget->window() == frame_ && core_disabled(hwnd_);
    }

  private:
    QPointer<QWidget> frame_;
    HWND hwnd_;
};

// XInput 2's device events, as the X server sends them: a generic event
// whose type is the device event's.  Only the window is read.
struct DeviceEvent {
    std::uint8_t response_type;
    std::uint8_t extension;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint16_t event_type;
    std::uint16_t device;
    std::uint32_t time;
    std::uint32_t detail;
    xcb_window_t root;
    xcb_window_t event;
};
constexpr std::uint16_t kDeviceButtonPress = 4;     // XI_ButtonPress
constexpr std::uint16_t kDeviceButtonRelease = 5;   // XI_ButtonRelease
constexpr std::uint16_t kDeviceTouchBegin = 18;     // XI_TouchBegin

// The X window a button press (or its release) goes to, if the event is one.
std::optional<xcb_window_t> pressed_window(const xcb_generic_event_t* event) {
    const std::uint8_t type = event->response_type & 0x7F;
    if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE)
        return reinterpret_cast<const xcb_button_press_event_t*>(event)->event;
    if (type != XCB_GE_GENERIC) return std::nullopt;
    DeviceEvent device;
    std::memcpy(&device, event, sizeof device);
    if (device.event_type != kDeviceButtonPress && device.event_type != kDeviceButtonRelease &&
        device.event_type != kDeviceTouchBegin)
        return std::nullopt;
    return device.event;
}

class PressFilter : public QAbstractNativeEventFilter {
  public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        std::optional<xcb_window_t> window = pressed_window(static_cast<const xcb_generic_event_t*>(message));
        if (!window) return false;
        for (Guard* guard : guards())
            if (guard->refuses_press_on(*window)) return true;
        return false;
    }
};

}  // namespace

void guard_disabled_window(QWidget* frame, HWND hwnd) {
    static PressFilter presses;
    static bool installed = false;
    if (!installed) {
        QCoreApplication::instance()->installNativeEventFilter(&presses);
        installed = true;
    }
    new Guard(frame, hwnd);
}

}  // namespace platform
