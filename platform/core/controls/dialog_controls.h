// The control classes dialogs bring: "EDIT", "LISTBOX", "COMBOBOX" and the
// dialog window class itself, with the private messages through which the
// hosts' input reaches them.  Main thread only.
#pragma once

#include <string>

#include "controls.h"
#include "win16/dialog.h"
#include "win16/gdi.h"

namespace platform {

SystemClassSpec edit_class();
SystemClassSpec list_box_class();
SystemClassSpec combo_box_class();
SystemClassSpec dialog_class();

// The dialog window class's name, as Windows names it.
constexpr const char* kDialogClassName = "#32770";

constexpr UINT kEditTypedMessage = 0x03E2;         // the user changed the text
constexpr UINT kListSelectMessage = 0x03E3;        // wParam: the entry clicked
constexpr UINT kListDoubleClickMessage = 0x03E4;   // wParam: the entry double-clicked
constexpr UINT kComboSelectMessage = 0x03E5;       // wParam: the entry chosen
constexpr UINT kDialogKeyMessage = 0x03E6;         // wParam: VK_RETURN, VK_ESCAPE or VK_TAB; lParam 1 with Shift

// The user's text of an edit box (type_text), before kEditTypedMessage tells
// its parent; false when the box keeps its text as it was (a full box
// refuses a key).
bool set_typed_text(HWND edit, const std::string& text, std::size_t caret);
// Sends the parent a control's notification: WM_COMMAND with the control's
// identifier, and its handle and the code in lParam.
void notify_parent(HWND control, WORD code);

}  // namespace platform
