// The program's resource table.

#include "resources/resources.h"

#include "resources/dialog_templates.h"

std::span<const RESOURCEENTRY> ProgramResources() {
    static const RESOURCEENTRY table[] = {
        {RT_MENU, "VANTO", VantoMenu, VantoMenuItems},
        {RT_ICON, "VANTO", &VantoIcon, 1},
        {RT_DIALOG, "OPENFILE", &OpenFileDialog, 1},
    };
    return table;
}
