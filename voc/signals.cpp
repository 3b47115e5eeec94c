#include "signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace voc {
namespace {

volatile sig_atomic_t caught = 0;
int wake_pipe[2] = {-1, -1};

void on_signal(int number) {
    const int saved = errno;
    if (!caught) caught = number;
    if (wake_pipe[1] >= 0) {
        const char byte = 1;
        (void)!write(wake_pipe[1], &byte, 1);
    }
    errno = saved;
}

}  // namespace

void catch_stop_signals() {
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked open, read or write returns EINTR
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(number, &action, nullptr);
    // A reader that went away is an error of the write, not a death.
    signal(SIGPIPE, SIG_IGN);
}

int stop_signal() {
    return caught;
}

void check_stop() {
    if (caught) throw Interrupted(caught);
}

int stop_signal_fd() {
    return wake_pipe[0];
}

bool wait_for(int fd, short events, int ms) {
    check_stop();
    pollfd fds[2] = {{fd, events, 0}, {wake_pipe[0], POLLIN, 0}};
    const int n = poll(fds, wake_pipe[0] >= 0 ? 2 : 1, ms);
    check_stop();
    if (n <= 0) return false;
    return fds[0].revents != 0;
}

}  // namespace voc
