// A shot of the playback is the picture the frame before it presented. The back buffer is
// undefined after a present, so that frame asks the device to keep its picture before it
// presents, and the shot reads the back buffer after that present.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Core/ManagedObject.h"
#include "Game/InputPlayback.h"
#include "Game/PlaybackScript.h"
#include "Platform/Clock/Manual/ManualClock.h"
#include "Platform/Input/Scripted/ScriptedInput.h"
#include "Support/RecordingRenderer.h"
#include "Support/TempWorkingFolder.h"

namespace {
using Platform::GfxCall;

// The device calls that matter to a shot, one letter each: K a picture kept for the next present,
// P a present, R a read of a surface.
std::string ShotCalls(const Platform::GfxRecorder& recorder)
{
    std::string letters;
    for (const Platform::GfxCallRecord& record : recorder.Calls()) {
        if (record.call == GfxCall::KeepNextPresentedPicture)
            letters += 'K';
        else if (record.call == GfxCall::Present)
            letters += 'P';
        else if (record.call == GfxCall::LockRect)
            letters += 'R';
    }
    return letters;
}
}  // namespace

TEST(FrameShotTest, TheFrameBeforeAShotKeepsThePictureItPresentsForTheShot)
{
    TempWorkingFolder folder;
    RecordingRenderer bed({0, 0, -10}, {0, 1, 0});
    ASSERT_TRUE(bed.Started());
    const std::string script = "3 shot first.ppm\n5 move 1 1\n5 shot second.ppm\n";
    std::string error;
    auto events = ReadPlaybackEvents(script.data(), static_cast<int>(script.size()), error);
    ASSERT_TRUE(events) << error;
    Platform::ScriptedInput devices;
    Platform::ManualClock clock;
    CPPtr<CPInputPlayback> playback = MakeManaged<CPInputPlayback>(std::move(*events), devices, clock);
    bed.ForgetRecords();
    // A frame: the playback's events, then the renderer's picture.
    for (int frame = 1; frame <= 5; ++frame) {
        playback->Update();
        bed.Renderer().Update();
    }
    EXPECT_EQ(ShotCalls(bed.Recorder()), "P" "KP" "RP" "KP" "RP");
    EXPECT_TRUE(std::filesystem::exists("first.ppm"));
    EXPECT_TRUE(std::filesystem::exists("second.ppm"));
    playback = nullptr;
    CPManagedObject::CollectGarbage();
}
