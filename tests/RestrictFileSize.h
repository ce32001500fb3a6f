#pragma once

#include <csignal>
#include <sys/resource.h>

// Files this process writes may not grow past limit bytes while it lives: a
// full disk that even root cannot write past.
class TRestrictFileSize {
public:
    explicit TRestrictFileSize(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &FOld);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit restricted = FOld;
        restricted.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &restricted);
    }
    ~TRestrictFileSize() {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    TRestrictFileSize(const TRestrictFileSize&) = delete;
    TRestrictFileSize& operator=(const TRestrictFileSize&) = delete;

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};
