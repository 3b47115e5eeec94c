// A disk that fills up during a write: the file size limit stops every
// user's writes, root's too, the way a full disk does.  The write that
// reaches the limit comes up short; the next one fails with EFBIG.
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace corvane_test {

class FullDisk {
public:
    explicit FullDisk(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, old_handler_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit old_{};
    sighandler_t old_handler_;
};

}  // namespace corvane_test
