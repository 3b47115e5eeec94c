// The program's resource table.

#include "resources/resources.h"

#include "resources/dialog_templates.h"

std::span<const RESOURCEENTRY> ProgramResources() {
    // Static because the returned span only points at the table. The last field counts menu
    // entries for the menu and is 1 for the others.
    static const RESOURCEENTRY table[] = {
        {RT_MENU, "VANTO", VantoMenu, VantoMenuItems},
        {RT_ICON, "VANTO", &VantoIcon, 1},
        {RT_DIALOG, "OPENFILE", &OpenFileDialog, 1},
        {RT_DIALOG, "DATASETTINGS", &DataSettingsDialog, 1},
        {RT_DIALOG, "SETTINGSBOX", &SettingsBoxDialog, 1},
        {RT_DIALOG, "AboutBox", &AboutBoxDialog, 1},
    };
    return table;
}
