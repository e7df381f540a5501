// Choosing a backend: a scope puts back the backend it replaced, so scopes nest, and a scope of
// nullptr brings the real backend back for its length.
#include <gtest/gtest.h>

#include "Platform/Clock/Manual/ManualClock.h"
#include "Platform/ScopedBackend.h"

namespace {
using Platform::Clock;
using Platform::ScopedBackend;

TEST(ScopedBackend, PutsBackTheBackendItReplaced)
{
    const Clock* real = &Clock::Current();
    Platform::ManualClock outer;
    Platform::ManualClock inner;
    {
        ScopedBackend<Clock> useOuter(&outer);
        EXPECT_EQ(&Clock::Current(), &outer);
        {
            ScopedBackend<Clock> useInner(&inner);
            EXPECT_EQ(&Clock::Current(), &inner);
            {
                ScopedBackend<Clock> useReal(nullptr);
                EXPECT_EQ(&Clock::Current(), real);
            }
            EXPECT_EQ(&Clock::Current(), &inner);
        }
        EXPECT_EQ(&Clock::Current(), &outer);
    }
    EXPECT_EQ(&Clock::Current(), real);
}

TEST(ScopedBackend, InstallReportsTheBackendItReplaced)
{
    Platform::ManualClock manual;
    EXPECT_EQ(Clock::Install(&manual), nullptr);  // the real clock was in use
    EXPECT_EQ(Clock::Install(nullptr), &manual);
}
}  // namespace
