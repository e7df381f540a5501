// What a test needs of the machine that `make test` installs (scripts/install-deps.sh): where it is
// missing the test is skipped with the reason, but under CI (CI=true), which ran that set-up, the
// test fails instead, so that nothing it covers goes untested unseen.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace RequiredTools {
inline bool UnderCi()
{
    const char* ci = std::getenv("CI");
    return ci && std::string_view(ci) == "true";
}
}  // namespace RequiredTools

// In a test's body or its fixture's SetUp: skips or fails it when `installed` is false.
#define SKIP_UNLESS_INSTALLED(installed, what)                                                   \
    do {                                                                                         \
        if (!(installed)) {                                                                      \
            if (RequiredTools::UnderCi())                                                        \
                FAIL() << what << " is not installed, though the test set-up installs it";      \
            GTEST_SKIP() << what << " is not installed";                                         \
        }                                                                                        \
    } while (false)
