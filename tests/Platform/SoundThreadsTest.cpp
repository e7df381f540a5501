// One OpenAL context used from two threads, as the music's and the video's feeders use it beside
// the main thread: OpenAL keeps one error state per context, yet each thread takes only the errors
// of its own calls. One thread keeps a stream's blocks queued and played on the loopback device
// while the other raises errors on purpose.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "Platform/Audio/OpenAL/ALConversions.h"
#include "Platform/Audio/OpenAL/ALLoopbackApi.h"
#include "Platform/Audio/OpenAL/ALOutput.h"
#include "Platform/Audio/OpenAL/ALStream.h"

using namespace Platform;

namespace {
constexpr int kRate = 44100;
constexpr std::uint32_t kBlockFrames = 64;
constexpr int kRounds = 20000;

std::shared_ptr<ALOutput> LoopbackOutput()
{
    if (!LoopbackApi().Present())
        return nullptr;
    ALCdevice* device = LoopbackApi().open(nullptr);
    if (!device)
        return nullptr;
    auto output = std::make_shared<ALOutput>(device, true);
    if (!output->CreateContext() || Failed(output->Reset(MakePcmFormat(2, kRate, 16))))
        return nullptr;
    return output;
}

TEST(SoundThreadsTest, EachThreadTakesOnlyTheErrorsOfItsOwnCalls)
{
    const std::shared_ptr<ALOutput> output = LoopbackOutput();
    ASSERT_NE(output, nullptr);
    ALStream stream(output, 2, kRate, kBlockFrames);
    ASSERT_EQ(stream.Create(4), HR_OK);
    ASSERT_EQ(stream.Play(), HR_OK);

    std::atomic<bool> feeding = true;
    int failedBlocks = 0;
    int queuedBlocks = 0;
    std::thread feeder([&] {
        const std::vector<std::int16_t> block(kBlockFrames * 2, 1000);
        std::vector<std::int16_t> mixed(kBlockFrames * 2);
        for (int round = 0; round < kRounds; ++round) {
            for (int free = stream.ReclaimPlayed(); free > 0; --free) {
                const HResult queued = stream.Queue(block.data(), kBlockFrames);
                failedBlocks += Failed(queued);
                queuedBlocks += Succeeded(queued);
            }
            stream.Play();
            LoopbackApi().render(output->Device(), mixed.data(), kBlockFrames);
        }
        LeaveSoundThread();
        feeding = false;
    });

    int raised = 0;
    int taken = 0;
    while (feeding) {
        {
            const ALSession session = output->MakeCurrent();
            ALint state = 0;
            alGetSourcei(0xdead, AL_SOURCE_STATE, &state);  // no such source
            ++raised;
            taken += TakeALError() == HR_FAIL;
        }
        std::this_thread::yield();
    }
    feeder.join();

    EXPECT_GE(queuedBlocks, kRounds / 2) << "the stream was fed throughout";
    EXPECT_EQ(failedBlocks, 0) << "no block took the other thread's error";
    EXPECT_EQ(taken, raised) << "no error was taken or cleared by the feeding thread";
}

}  // namespace
