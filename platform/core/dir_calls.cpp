// DlgDirList and DlgDirSelect over the directory listing, and the text
// helpers of the file dialog.

#include <unistd.h>

#include <cstring>

#include "dir_listing.h"
#include "platform/controls/list_box.h"
#include "string_params.h"
#include "win16/dialog.h"

namespace {

// Copies at most capacity - 1 bytes and a zero, never splitting a UTF-8
// character.
void copy_bounded(char* destination, const std::string& text, int capacity) {
    // A capacity of zero has no room even for the terminator, so nothing is written; the test also
    // keeps capacity - 1 from going negative before the cast to an unsigned size.
    if (!destination || capacity <= 0) return;
    // For "abé", four bytes, and a capacity of 4, count starts at 3, where the second byte of é
    // stands; the loop steps back to 2 and the copy is "ab".
    std::size_t count = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
    while (count > 0 && count < text.size() && (static_cast<unsigned char>(text[count]) & 0xC0) == 0x80) --count;
    std::memcpy(destination, text.data(), count);
    destination[count] = 0;
}

}  // namespace

int DlgDirList(HWND hDlg, LPSTR lpPathSpec, int nIDListBox, int nIDStaticPath, UINT wFiletype, int nPathSpecChars) {
    if (!lpPathSpec) return 0;
    auto listing = platform::plan_listing(lpPathSpec, (wFiletype & DDL_DIRECTORY) != 0);
    // The directory becomes current before any control changes, so a failure here leaves the list
    // box, the static text and the caller's buffer as they were.
    if (!listing || ::chdir(listing->directory.c_str()) != 0) return 0;
    if (HWND list = GetDlgItem(hDlg, nIDListBox)) {
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        for (const std::string& entry : listing->entries) SendMessage(list, LB_ADDSTRING, 0, MAKELPSTR(entry.c_str()));
    }
    if (nIDStaticPath) SetDlgItemText(hDlg, nIDStaticPath, listing->directory.c_str());
    copy_bounded(lpPathSpec, listing->pattern, nPathSpecChars);
    return 1;
}

BOOL DlgDirSelect(HWND hDlg, LPSTR lpString, int nIDListBox, int nChars) {
    auto view = platform::list_box_view(GetDlgItem(hDlg, nIDListBox));
    if (!view || view->selection < 0 || view->selection >= static_cast<int>(view->items.size())) {
        copy_bounded(lpString, "", nChars);
        return FALSE;
    }
    const std::string& entry = view->items[static_cast<std::size_t>(view->selection)];
    // Brackets mark a directory: "[src]" yields "src/" and TRUE. Passed back to DlgDirList, the
    // trailing slash leaves an empty name, which plan_listing reads as "*.*".
    if (entry.size() >= 2 && entry.front() == '[' && entry.back() == ']') {
        copy_bounded(lpString, entry.substr(1, entry.size() - 2) + "/", nChars);
        return TRUE;
    }
    copy_bounded(lpString, entry, nChars);
    return FALSE;
}

void OemToAnsi(LPCSTR lpOemStr, LPSTR lpAnsiStr) {
    if (lpOemStr && lpAnsiStr && lpOemStr != lpAnsiStr) std::memmove(lpAnsiStr, lpOemStr, std::strlen(lpOemStr) + 1);
}

LPSTR AnsiPrev(LPCSTR lpStart, LPCSTR lpCurrentChar) {
    if (!lpStart || !lpCurrentChar || lpCurrentChar <= lpStart) return const_cast<LPSTR>(lpStart);
    // Steps back a byte, then over UTF-8 continuation bytes to the lead byte, stopping at lpStart
    // at the latest.
    LPCSTR p = lpCurrentChar - 1;
    while (p > lpStart && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) --p;
    return const_cast<LPSTR>(p);
}
