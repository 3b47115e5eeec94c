// Read-only views of the window table for hosts and tests.

#include "platform/window_view.h"

#include "window_manager.h"

namespace platform {

// The view is a copy, so later changes to the window do not show in it.
std::optional<WindowView> window_view(HWND hwnd) {
    const Window* window = find_window(hwnd);
    if (!window) return std::nullopt;
    WindowView view;
    view.hwnd = hwnd;
    view.parent = window->parent;
    // The name as it was registered, not the upper-cased key of the class table.
    view.class_name = window->window_class->name;
    view.text = window->text;
    view.style = window->style;
    view.id = window->id;
    view.instance = window->instance;
    view.rect = RECT{window->x, window->y, window->x + window->width, window->y + window->height};
    view.client_width = window->client_width;
    view.client_height = window->client_height;
    // The window's own bit alone: a visible child of a hidden parent counts as visible here,
    // though IsWindowVisible says FALSE.
    view.visible = (window->style & WS_VISIBLE) != 0;
    view.enabled = !(window->style & WS_DISABLED);
    view.maximized = window->maximized;
    view.menu = window->menu;
    view.icon = window->window_class->info.hIcon;
    view.paint_pending = window->update.pending;
    return view;
}

// Returns a copy, so a caller may destroy windows while going through it. No children and no such
// window both give an empty list.
std::vector<HWND> child_windows(HWND parent) {
    const Window* window = find_window(parent);
    return window ? window->children : std::vector<HWND>{};
}

std::vector<HWND> top_level_windows() {
    std::vector<HWND> result;
    // The table is a map, so the result is in handle order; owned windows are included.
    for (const auto& [hwnd, window] : window_manager().windows)
        if (!(window->style & WS_CHILD)) result.push_back(hwnd);
    return result;
}

HWND top_level_of(HWND hwnd) {
    const Window* window = find_window(hwnd);
    // Parents of children always exist; the bound guards a corrupt table.
    for (int depth = 0; window && (window->style & WS_CHILD) && depth < 64; ++depth)
        window = find_window(window->parent);
    // Gives 0 when a parent is missing or the bound runs out on a child.
    return window && !(window->style & WS_CHILD) ? window->hwnd : 0;
}

}  // namespace platform
