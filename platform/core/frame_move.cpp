// A frame's move: where it goes for the pointer and the keys, and when the
// move ends (frame_move.h).

#include "platform/frame_move.h"

namespace platform {

FrameMove::FrameMove(Start start, POINT frame, POINT pointer)
    : start_(start), origin_(frame), anchor_(pointer), pointer_(pointer) {}

void FrameMove::pointer_moved(POINT pointer) {
    if (going_) pointer_ = pointer;
}

void FrameMove::key(MoveKey key) {
    if (!going_) return;
    switch (key) {
        case MoveKey::Left:
            pointer_.x -= kKeyStep;
            break;
        case MoveKey::Right:
            pointer_.x += kKeyStep;
            break;
        case MoveKey::Up:
            pointer_.y -= kKeyStep;
            break;
        case MoveKey::Down:
            pointer_.y += kKeyStep;
            break;
        case MoveKey::Enter:
            end();
            break;
        case MoveKey::Escape:
            cancelled_ = true;
            end();
            break;
        case MoveKey::Other:
            break;
    }
}

void FrameMove::button_pressed() {
    // The caption's drag began with the press; a menu move ends at one.
    if (start_ == Start::MenuMove) end();
}

void FrameMove::button_released() {
    if (start_ == Start::CaptionDrag) end();
}

POINT FrameMove::place() const {
    if (cancelled_) return origin_;
    return POINT{origin_.x + pointer_.x - anchor_.x, origin_.y + pointer_.y - anchor_.y};
}

}  // namespace platform
