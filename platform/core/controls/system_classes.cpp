// Registers the built-in control classes with every fresh window table.

#include "controls.h"
#include "dialog_controls.h"
#include "win16/gdi.h"

namespace platform {

void ensure_system_classes() {
    WindowManager& m = window_manager();
    if (m.system_classes_registered) return;
    // The flag lives in the window manager beside the class map, so a second call on the same
    // table returns early and replaces no class.
    m.system_classes_registered = true;
    for (SystemClassSpec spec : {button_class(), scroll_bar_class(), static_class(), edit_class(),
                                 list_box_class(), combo_box_class(), dialog_class()}) {
        auto entry = std::make_unique<WindowClass>();
        entry->name = spec.name;
        entry->info.style = spec.style;
        entry->info.lpfnWndProc = spec.proc;
        // Points into the entry's own string, which stays put when the pointer to the entry moves
        // into the map; changing the name later would leave this dangling.
        entry->info.lpszClassName = entry->name.c_str();
        if (spec.background_brush >= 0)
            entry->info.hbrBackground = GetStockObject(spec.background_brush);
        entry->system = true;
        entry->make_state = std::move(spec.make_state);
        m.classes[upper_ascii(spec.name)] = std::move(entry);
    }
}

}  // namespace platform
