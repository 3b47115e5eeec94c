// Modules and their resources; icons and cursors by name.

#include <strings.h>

#include <map>
#include <span>

#include "platform/module.h"
#include "platform/window_view.h"
#include "window_events.h"

namespace platform {
namespace {

constexpr HINSTANCE kFirstInstance = 0x0A00;
// Icons and cursors are handles to their resource entries; the system's
// own have fixed handles.
constexpr HICON kFirstIcon = 0x4000;
constexpr HCURSOR kArrowCursor = 0x5000;
constexpr HICON kApplicationIcon = 0x5001;

struct Registry {
    std::map<HINSTANCE, std::span<const RESOURCEENTRY>> modules;
    std::map<HICON, const RESOURCEENTRY*> icons;
};

void reset_modules();

// The registry, which hears of a reset from its first use on.  Modules
// belong to no window.
Registry& registry() {
    static Registry r;
    static const WindowEventsListener listening{nullptr, reset_modules};
    return r;
}

void reset_modules() {
    registry() = Registry{};
}

bool same_name(LPCSTR a, LPCSTR b) {
    if (IS_INTRESOURCE(a) || IS_INTRESOURCE(b)) return a == b;
    return ::strcasecmp(a, b) == 0;
}

}  // namespace

HINSTANCE load_module(std::span<const RESOURCEENTRY> resources) {
    auto& modules = registry().modules;
    HINSTANCE instance = kFirstInstance;
    while (modules.contains(instance)) ++instance;
    modules[instance] = resources;
    return instance;
}

const RESOURCEENTRY* find_resource(HINSTANCE instance, UINT type, LPCSTR name) {
    auto it = registry().modules.find(instance);
    if (it == registry().modules.end() || !name) return nullptr;
    for (const RESOURCEENTRY& entry : it->second)
        if (entry.type == type && entry.name && same_name(entry.name, name)) return &entry;
    return nullptr;
}

const char* const* icon_picture(HICON icon) {
    auto it = registry().icons.find(icon);
    if (it == registry().icons.end() || !it->second->data) return nullptr;
    return static_cast<const ICONTEMPLATE*>(it->second->data)->xpm;
}

}  // namespace platform

HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName) {
    if (!hInstance) return lpIconName == IDI_APPLICATION ? platform::kApplicationIcon : 0;
    const RESOURCEENTRY* entry = platform::find_resource(hInstance, RT_ICON, lpIconName);
    if (!entry) return 0;
    auto& icons = platform::registry().icons;
    for (const auto& [handle, known] : icons)
        if (known == entry) return handle;
    HICON handle = static_cast<HICON>(platform::kFirstIcon + icons.size());
    icons[handle] = entry;
    return handle;
}

HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName) {
    // Only the system's arrow exists.
    return !hInstance && lpCursorName == IDC_ARROW ? platform::kArrowCursor : 0;
}
