#include "platform/device_messages.h"

#include <mutex>


namespace platform {
namespace {

// Guards the queue and the wake; devices hold it only to append and wake.
// None of the three is ever destroyed: a device's thread may post while
// the program's statics are going at exit.
std::mutex& device_mutex() {
    static auto* const mutex = new std::mutex;
    return *mutex;
}
std::vector<MSG>& device_queue() {
    static auto* const queue = new std::vector<MSG>;
    return *queue;
}
std::function<void()>& device_wake() {
    static auto* const wake = new std::function<void()>;
    return *wake;
}

}  // namespace

void post_message_from_device(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard lock(device_mutex());
    // Stamped when taken: the tick count is the main thread's.
    device_queue().push_back(MSG{hwnd, message, wParam, lParam, 0, {}});
    if (device_wake()) device_wake()();
}

std::vector<MSG> take_device_messages() {
    std::lock_guard lock(device_mutex());
    std::vector<MSG> taken;
    taken.swap(device_queue());
    for (MSG& msg : taken) msg.time = GetCurrentTime();
    return taken;
}

void forget_device_messages() {
    std::lock_guard lock(device_mutex());
    device_queue().clear();
}

void set_device_wake(std::function<void()> wake) {
    std::lock_guard lock(device_mutex());
    device_wake() = std::move(wake);
}

}  // namespace platform
