// The tick count: milliseconds on the platform's clock, the system's
// monotonic clock unless a test installs its own (set_clock).  Nothing here
// reaches the window layer, so every part may read the time.

#include <chrono>

#include "platform/host.h"
#include "win16/user.h"

namespace platform {
namespace {

class SystemClock : public Clock {
  public:
    std::uint32_t now_ms() const override {
        using namespace std::chrono;
        return static_cast<std::uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
};

const SystemClock system_clock;
const Clock* current_clock = &system_clock;

}  // namespace

void set_clock(const Clock* clock) {
    current_clock = clock ? clock : &system_clock;
}

}  // namespace platform

DWORD GetCurrentTime() {
    return platform::current_clock->now_ms();
}
