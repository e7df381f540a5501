// Runs a piece of a test with the process's file-size limit held low: a write past it fails even
// for root, the way a full disk would. SIGXFSZ is ignored meanwhile; both come back afterwards.
#pragma once

#include <sys/resource.h>

#include <csignal>

// False when the limit could not be set; `act` then does not run.
template <class Act>
bool WithFileSizeLimit(rlim_t bytes, Act act)
{
    rlimit previous{};
    if (getrlimit(RLIMIT_FSIZE, &previous) != 0)
        return false;
    rlimit tiny = previous;
    tiny.rlim_cur = bytes;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    const bool limited = setrlimit(RLIMIT_FSIZE, &tiny) == 0;
    if (limited)
        act();
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    return limited;
}
