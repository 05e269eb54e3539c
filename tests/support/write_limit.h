#pragma once

#include <cstdint>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

namespace ts::test {

// Injects the failure of a full disk without a small file system of its own (which needs root):
// while it lives, this process cannot write a file beyond `bytes`; such a write fails with EFBIG
// ("File too large") instead of raising SIGXFSZ. Not available on Windows: `active()` says so.
class WriteLimit {
public:
    explicit WriteLimit(std::uint64_t bytes) {
#ifndef _WIN32
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
#else
        (void)bytes;
#endif
    }
    ~WriteLimit() {
#ifndef _WIN32
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
#endif
    }
    WriteLimit(const WriteLimit&) = delete;
    WriteLimit& operator=(const WriteLimit&) = delete;

    bool active() const { return active_; }

private:
    bool active_ = false;
#ifndef _WIN32
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
#endif
};

}  // namespace ts::test
