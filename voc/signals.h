// Ctrl+C, a polite kill, a closed terminal and Ctrl+\ (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT) end the command wherever it is: each is caught, noted,
// and wakes whatever waits (a read, a write, an open, the sound), which
// then throws Interrupted; the command ends with 128 + the signal, having
// left nothing behind.
#pragma once

#include <exception>

namespace voc {

struct Interrupted : std::exception {
    int signal;
    explicit Interrupted(int number) : signal(number) {}
    const char* what() const noexcept override { return "interrupted"; }
};

// Installs the handlers (without SA_RESTART, so a blocking call returns).
void catch_stop_signals();
// The signal caught, or 0.
int stop_signal();
// Throws Interrupted once a signal has been caught.
void check_stop();
// A descriptor that becomes readable when a signal is caught: poll it
// beside whatever the command waits for.
int stop_signal_fd();
// Waits up to `ms` milliseconds for `fd` to be ready for `events` (poll's),
// waking at once for a signal (then it throws).  True when ready.
bool wait_for(int fd, short events, int ms);

}  // namespace voc
