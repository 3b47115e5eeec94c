// Message boxes: MessageBox hands the box to the host, which shows it and
// serves the program's queue until it is answered; meanwhile the owner's
// top-level window takes no input (OwnerDisabled, which modal dialogs use
// too).

#include "message_box.h"

#include "platform/host.h"
#include "platform/window_view.h"

namespace platform {

OwnerDisabled::OwnerDisabled(HWND owner) {
    if (IsWindow(owner) && IsWindowEnabled(top_level_of(owner))) {
        owner_ = top_level_of(owner);
        EnableWindow(owner_, FALSE);
    }
}

void OwnerDisabled::restore() {
    if (owner_ && IsWindow(owner_)) EnableWindow(owner_, TRUE);
    owner_ = 0;
}

}  // namespace platform

int MessageBox(HWND hWndParent, LPCSTR lpText, LPCSTR lpCaption, UINT wType) {
    platform::MessageBoxRequest request;
    request.owner = hWndParent;  // as given; a host treats a stale owner as none
    request.text = lpText ? lpText : "";
    // Windows captions an untitled box "Error".
    request.caption = lpCaption ? lpCaption : "Error";
    request.flags = wType;
    // The owner's top-level window takes no input while the box is open.
    platform::OwnerDisabled owner(hWndParent);
    return platform::host()->message_box(request);
}

void MessageBeep(UINT wType) {
    platform::host()->beep(wType);
}
