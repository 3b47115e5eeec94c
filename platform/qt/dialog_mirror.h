// A dialog window (the core's class "#32770") as a real window: a frame
// modal to its owner's window, titled with the template's caption, with
// the client size the core laid out, placed over its owner, and without a
// close button unless its style has WS_SYSMENU.  Enter, Escape, Tab and
// Shift+Tab pressed anywhere in it go to the core's dialog manager
// (platform/dialog_input.h); Qt's own handling of them (default button,
// Escape, focus chain) never acts.  Main thread only.
#pragma once

#include <QPointer>
#include <memory>
#include <optional>
#include <string>

#include "platform/dialog_input.h"
#include "top_level_mirror.h"

class QKeyEvent;

namespace platform {

// The dialog manager's key a Qt key press stands for, if any.
std::optional<DialogKey> dialog_key(const QKeyEvent& event);

// True for the class name the core gives its dialog windows.
bool is_dialog_class(const std::string& class_name);

class DialogMirror : public TopLevelMirror {
  public:
    // `owner` is the mirror of the owner's top-level window, nullptr for none.
    DialogMirror(HWND hwnd, TopLevelMirror* owner, const MirrorServices& services);
    ~DialogMirror() override;

    Size show(int show_command, Size client) override;

  private:
    // Where the frame goes: the template's place over the owner's client
    // area, or centred on the owner when that would leave the screen.
    QPoint place();

    QPointer<QWidget> owner_frame_;
    QPointer<QWidget> owner_client_;
    std::unique_ptr<QObject> keys_;  // the application-wide key filter
};

}  // namespace platform
