// Moving a top-level window by its frame, as Windows moves one: by a drag
// of its caption, or from its system menu's Move with the pointer and the
// arrow keys.  Screen pixels throughout; a host hands in the pointer, the
// button and the keys, and puts the frame where place() says.  Main
// thread only.
#pragma once

#include "win16/user.h"

namespace platform {

enum class MoveKey { Left, Right, Up, Down, Enter, Escape, Other };

class FrameMove {
  public:
    // A press on the caption: the frame follows the pointer while the
    // button is held and stays where the release leaves it, so a press
    // and release without a motion between them moves nothing.  The
    // system menu's Move: the pointer goes to `pointer` (the caption's
    // middle) and the frame follows it and the arrow keys until a click or
    // Enter leaves it there.  Escape puts it back where the move began, in
    // either.
    enum class Start { CaptionDrag, MenuMove };
    // How far one press of an arrow key moves the frame and the pointer.
    static constexpr int kKeyStep = 8;

    FrameMove(Start start, POINT frame, POINT pointer);

    void pointer_moved(POINT pointer);
    // Keys go to the move while it lasts; other keys do nothing.
    void key(MoveKey key);
    void button_pressed();
    void button_released();

    bool going() const { return going_; }
    // Where the frame's top-left corner goes.
    POINT place() const;
    // Where the pointer belongs: where the user put it, moved with the
    // frame by the arrow keys.
    POINT pointer() const { return pointer_; }

  private:
    void end() { going_ = false; }

    Start start_;
    POINT origin_;  // the frame at the start
    POINT anchor_;  // the pointer at the start
    POINT pointer_;
    bool going_ = true;
    bool cancelled_ = false;
};

}  // namespace platform
