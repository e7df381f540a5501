// The video player on the recording device with a settable clock, playing the demo's generated
// video: the texture it makes and keeps, the pictures copied into it as the clock runs, the one
// "video_end" of a video and of one that cannot be played, and short fuzz runs over cut and
// mutated video files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Config.h"
#include "Core/Kernel.h"
#include "Platform/Clock/Manual/ManualClock.h"
#include "Platform/ScopedBackend.h"
#include "Render/PAVIPlayer.h"
#include "Render/PTexture.h"
#include "RenderFixture.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"
#include "Support/Fuzz.h"
#include "Support/TempWorkingFolder.h"

using namespace Platform;

namespace {

// The colours looked for in the video: the point (40, 40) is red during the first second and blue
// during the second, and (2, 200) is grey at the start.
constexpr GfxColor kRed = 0xFFFF0000u;
constexpr GfxColor kBlue = 0xFF0000FFu;
constexpr GfxColor kGrey = 0xFF808080u;

// Read from the build's output folder, so the demo's data has to be there before these tests run.
std::string DemoVideo()
{
    return TempWorkingFolder::FileText(std::string(KESTRAVA_BIN_DIR) + "/Data/Video/intro.avi");
}

// Compares blue, green and red one by one and leaves out the top byte, which means nothing in an
// X8R8G8B8 texture. With the default tolerance a red of 0xE8 (232) passes for 0xFF, being 23 away,
// while 0xE6 (230) is 25 away and fails.
bool Near(GfxColor actual, GfxColor expected, int tolerance = 24)
{
    for (const int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) >
            tolerance)
            return false;
    return true;
}

TEST(NextPowerOfTwoTest, APowerOfTwoIsDoubledAndEverythingElseRoundedUp)
{
    // The result is strictly greater than the input and at least 2, so a picture exactly 256 wide
    // gets a texture 512 wide. Zero and negative sizes give 2 as well.
    const int cases[][2] = {{-5, 2}, {0, 2}, {1, 2}, {2, 4}, {3, 4}, {240, 256}, {255, 256},
                            {256, 512}, {320, 512}, {512, 1024}, {640, 1024}};
    for (const auto& c : cases)
        EXPECT_EQ(NextPowerOfTwo(c[0]), c[1]) << c[0];
}

class VideoPlayerTest : public RenderFixture {
protected:
    // The renderer has to be started before the texture manager can be asked for its player. The
    // menu script is started and handed to the script manager so that the player's "video_end" has
    // a queue to arrive in, which VideoEnds then reads.
    void SetUp() override
    {
        RenderFixture::SetUp();
        TempWorkingFolder::PutFile("Data/Video/intro.avi", DemoVideo());
        StartedRenderer();
        m_scripts = std::make_unique<CPScriptManager>();
        m_menu = MakeManaged<CPLuaScript>("menu", "interface");
        m_menu->Start();
        m_scripts->AddScript(m_menu);
        m_player = CPTextureManager::Instance->VideoPlayer();
        ASSERT_NE(m_player, nullptr);
    }
    // The borrowed player pointer and the script handle are dropped first, then the script
    // manager, and the base fixture's own teardown comes last.
    void TearDown() override
    {
        m_player = nullptr;
        m_menu = nullptr;
        m_scripts.reset();
        RenderFixture::TearDown();
    }

    // Play, as the script function does it: the task's priority and its start.
    HResult PlayAndStart(const std::string& name)
    {
        // Start follows even when Play has failed, because the end of an unplayable video is sent
        // from the task's updates and not from Play itself.
        const HResult played = m_player->Play(name);
        m_player->SetPriority(400);
        m_player->Start();
        return played;
    }
    // Updates once a frame of 1/50 s for the seconds given.
    void Run(double seconds)
    {
        // Nothing sleeps: the clock is moved by hand before each update. Rounding in t can add one
        // step, so the tests look at times well away from a change of picture.
        for (double t = 0; t < seconds; t += 0.02) {
            m_clock.Advance(0.02);
            m_player->Update();
        }
    }
    // Emptying the queue makes each call report only the ends sent since the one before. Other
    // commands waiting there are dropped with them.
    int VideoEnds()
    {
        int ends = 0;
        for (const SPScriptCommand& command : m_menu->Commands())
            ends += command.command == "video_end" ? 1 : 0;
        m_menu->Commands().clear();
        return ends;
    }
    // Reads four bytes a texel, so it fits the 32-bit texture only. Rows are stepped by the pitch,
    // which may be larger than the width times 4.
    GfxColor Texel(int x, int y)
    {
        GfxLockedRect locked;
        EXPECT_EQ(m_player->VideoTexture()->LockRect(0, &locked, nullptr, GfxLock::ReadOnly), HR_OK);
        GfxColor texel = 0;
        std::memcpy(&texel, static_cast<const std::uint8_t*>(locked.bits) + y * locked.pitch + x * 4, 4);
        m_player->VideoTexture()->UnlockRect(0);
        return texel;
    }

    ManualClock m_clock;
    // Declared after m_clock, whose address it holds, so it is destroyed first and the clock in
    // use is never a dead one. Both exist before SetUp runs.
    ScopedBackend<Clock> m_useClock{&m_clock};
    std::unique_ptr<CPScriptManager> m_scripts;
    CPPtr<CPLuaScript> m_menu;
    CPAVIPlayer* m_player = nullptr;
};

TEST_F(VideoPlayerTest, AVideoPlaysIntoAPowerOfTwoTextureNamedVideo)
{
    ASSERT_EQ(PlayAndStart("intro.avi"), HR_OK);
    EXPECT_TRUE(m_player->IsPlaying());
    EXPECT_EQ(m_player->TextureWidth(), 512) << "320 pictures wide";
    EXPECT_EQ(m_player->TextureHeight(), 256) << "240 high";
    EXPECT_EQ(m_player->TextureDepth(), 32);
    GfxSurfaceDesc desc;
    m_player->VideoTexture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.format, GfxFormat::X8R8G8B8);
    EXPECT_EQ(desc.pool, GfxPool::Managed);

    // Looking the texture up by name must give the very texture the player writes into, so
    // whatever asks the manager for "video" shows the running picture.
    const CPPtr<CPTexture> entry = CPTextureManager::Instance->GetTexture("video");
    EXPECT_EQ(entry->Name(), CPTexture::kVideoName);
    EXPECT_EQ(entry->Texture(), m_player->VideoTexture());

    Run(0.1);
    EXPECT_TRUE(Near(Texel(40, 40), kRed)) << std::hex << Texel(40, 40);
    EXPECT_TRUE(Near(Texel(300, 20), kRed));
    EXPECT_TRUE(Near(Texel(2, 200), kGrey)) << std::hex << Texel(2, 200);
    // About 1.1 s in all, inside the second second and before the end, so no "video_end" may have
    // been sent yet.
    Run(1.0);
    EXPECT_TRUE(Near(Texel(40, 40), kBlue)) << "the second second" << std::hex << Texel(40, 40);
    EXPECT_EQ(VideoEnds(), 0);
}

TEST_F(VideoPlayerTest, TheEndIsSentOnceAndTheTaskIdlesUntilStopped)
{
    ASSERT_EQ(PlayAndStart("intro.avi"), HR_OK);
    // Well past the end of the video, so there are updates after the last picture that could send
    // the end a second time.
    Run(2.5);
    EXPECT_EQ(VideoEnds(), 1);
    EXPECT_FALSE(m_player->IsPlaying());
    EXPECT_TRUE(m_player->IsStarted()) << "the player does not stop its own task";
    Run(1.0);
    EXPECT_EQ(VideoEnds(), 0);
    m_player->Stop();
    EXPECT_TRUE(m_player->IsKilled());
}

TEST_F(VideoPlayerTest, StartingAPlayingVideoDoesNotRewindIt)
{
    ASSERT_EQ(PlayAndStart("intro.avi"), HR_OK);
    Run(1.2);
    ASSERT_TRUE(Near(Texel(40, 40), kBlue));
    // The task is already started, so Start returns false. Had it rewound the video, the picture
    // 0.1 s later would be red again.
    EXPECT_FALSE(m_player->Start());
    Run(0.1);
    EXPECT_TRUE(Near(Texel(40, 40), kBlue));
}

TEST_F(VideoPlayerTest, AnotherVideoOfTheSameSizeAndDepthKeepsTheTextureAndAnotherDepthMakesANewOne)
{
    ASSERT_EQ(PlayAndStart("intro.avi"), HR_OK);
    // Kept only to compare addresses, and never read through.
    const GfxTexture* first = m_player->VideoTexture().get();
    Run(1.2);
    ASSERT_EQ(PlayAndStart("intro.avi"), HR_OK);
    EXPECT_EQ(m_player->VideoTexture().get(), first);
    Run(0.1);
    EXPECT_TRUE(Near(Texel(40, 40), kRed)) << "played again from the start";

    // The depth is taken from the configuration when Play runs, so the same file played again now
    // needs a different texture.
    CPConfig::screenBPP = 16;
    ASSERT_EQ(PlayAndStart("intro.avi"), HR_OK);
    EXPECT_EQ(m_player->TextureDepth(), 16);
    GfxSurfaceDesc desc;
    m_player->VideoTexture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.format, GfxFormat::R5G6B5);
    Run(0.1);
    std::uint16_t texel = 0;
    GfxLockedRect locked;
    ASSERT_EQ(m_player->VideoTexture()->LockRect(0, &locked, nullptr, GfxLock::ReadOnly), HR_OK);
    // A texel has two bytes here, so column 40 begins at byte 80 of its row.
    std::memcpy(&texel, static_cast<const std::uint8_t*>(locked.bits) + 40 * locked.pitch + 80, 2);
    m_player->VideoTexture()->UnlockRect(0);
    // Five bits reach 31, so 28 or more is nearly full red, and the lowest five bits, blue, must
    // be close to 0.
    EXPECT_GE(texel >> 11, 28) << "red in the upper five bits";
    EXPECT_LE(texel & 0x1F, 3);
}

TEST_F(VideoPlayerTest, AVideoThatCannotBePlayedEndsAtOnce)
{
    const std::string video = DemoVideo();
    TempWorkingFolder::PutFile("Data/Video/notes.avi", "these are not pictures\n");
    TempWorkingFolder::PutFile("Data/Video/empty.avi", "");
    TempWorkingFolder::PutFile("Data/Video/header.avi", video.substr(0, 600));
    // This file really exists, two levels above the video folder, so the refusal of
    // "..\\..\\outside.avi" comes from its path and not from a missing file.
    TempWorkingFolder::PutFile("outside.avi", video);
    const struct {
        const char* name;
        bool opens;  // the file is a video as far as it goes
    } cases[] = {
        {"missing.avi", false}, {"notes.avi", false},         {"empty.avi", false},
        {"header.avi", true},   {"..\\..\\outside.avi", false}, {"..\\outside.avi", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so that the message found below belongs to this name.
        m_log.clear();
        const HResult played = PlayAndStart(c.name);
        if (!c.opens) {
            EXPECT_TRUE(Failed(played));
            EXPECT_TRUE(Logged("DXError if PAVIPlayer"));
            EXPECT_FALSE(m_player->IsPlaying());
        }
        // The shortened "header.avi" has no expected result for Play, but like the others it must
        // send exactly one end within half a second.
        Run(0.5);
        EXPECT_EQ(VideoEnds(), 1);
        EXPECT_FALSE(m_player->IsPlaying());
    }
}

TEST_F(VideoPlayerTest, ACutVideoPlaysWhatItHasAndEnds)
{
    const std::string video = DemoVideo();
    // Half of the bytes still hold the first pictures. The two runs last longer than the whole
    // video would, so the end must come although the data stops early.
    TempWorkingFolder::PutFile("Data/Video/cut.avi", video.substr(0, video.size() / 2));
    ASSERT_EQ(PlayAndStart("cut.avi"), HR_OK);
    Run(0.1);
    EXPECT_TRUE(Near(Texel(40, 40), kRed));
    Run(2.5);
    EXPECT_EQ(VideoEnds(), 1);
}

TEST_F(VideoPlayerTest, CutAndMutatedVideosNeverHangOrCrashThePlayer)
{
    SPFuzzInput input;
    input.valid = DemoVideo();
    // Chunk names of the AVI format, for splicing into places where they do not belong, and a run
    // of FF bytes, which reads as -1 or as a huge size wherever a length is expected.
    input.fragments = {"RIFF", "AVI ", "LIST", "movi", "00dc", "01wb", "idx1", std::string(16, '\xFF')};
    const int runs = FuzzReader(input, [this](const std::vector<char>& bytes) {
        TempWorkingFolder::PutFile("Data/Video/fuzz.avi", std::string(bytes.begin(), bytes.end()));
        // A mutated file may open or not, and both are accepted. One that opens is played past its
        // normal end so that the damaged pictures are reached too, while a refused one needs just
        // an update to send its end.
        if (Succeeded(PlayAndStart("fuzz.avi")))
            Run(2.5);
        else
            Run(0.02);
        // Keeps the queue from filling up over the runs.
        m_menu->Commands().clear();
    }, 30);
    // Guards against a run that passes because no input was tried at all.
    EXPECT_GT(runs, 0);
}

}  // namespace
