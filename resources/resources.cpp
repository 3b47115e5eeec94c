// The program's resource table.

#include "resources/resources.h"

std::span<const RESOURCEENTRY> ProgramResources() {
    static const RESOURCEENTRY table[] = {
        {RT_MENU, "VANTO", VantoMenu, VantoMenuItems},
        {RT_ICON, "VANTO", &VantoIcon, 1},
    };
    return table;
}
