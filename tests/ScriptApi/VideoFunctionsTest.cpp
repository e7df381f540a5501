// PlayVideo and StopVideo from a script: the player task they add to the kernel and stop, their
// argument rule, and a script that cannot leave the working folder through them.
#include "ScriptApi/VideoFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <lua.hpp>

#include "Core/Kernel.h"
#include "Render/PAVIPlayer.h"
#include "Render/PTexture.h"
#include "Support/RecordingRenderer.h"
#include "Support/TempWorkingFolder.h"

namespace {

// Registers the two functions in a bare Lua state, calls them with lines of script and reads the
// effect from the kernel's task list and from the player. SetUp puts the video in place and starts
// the renderer before the script state exists. TearDown closes the state first and kills the tasks
// while the renderer is still there. Listed counts the player's entries, so a player added twice
// shows as 2.
class VideoFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TempWorkingFolder::PutFile("Data/Video/intro.avi",
                                   TempWorkingFolder::FileText(std::string(KESTRAVA_BIN_DIR) + "/Data/Video/intro.avi"));
        m_bed = std::make_unique<RecordingRenderer>(SPVector3{0, 0, -10}, SPVector3{0, 1, 0});
        ASSERT_TRUE(m_bed->Started());
        m_state = luaL_newstate();
        lua_register(m_state, "PlayVideo", ScriptApi::PlayVideo);
        lua_register(m_state, "StopVideo", ScriptApi::StopVideo);
    }
    void TearDown() override
    {
        lua_close(m_state);
        m_kernel.KillAllTasks();
        m_bed.reset();
    }

    // Runs a line of script; false when it raised an error.
    bool Call(const std::string& line) { return luaL_dostring(m_state, line.c_str()) == 0; }

    long Listed() const
    {
        const auto& running = m_kernel.RunningTasks();
        return std::count_if(running.begin(), running.end(),
                             [](const CPPtr<CPTask>& task) { return task.Get() == CPAVIPlayer::Instance; });
    }

    // Declared first, so the temporary folder exists before the kernel and is destroyed after it.
    TempWorkingFolder m_folder;
    CPKernel m_kernel;
    std::unique_ptr<RecordingRenderer> m_bed;
    lua_State* m_state = nullptr;
};

TEST_F(VideoFunctionsTest, PlayVideoAddsThePlayerOnceAtItsPriorityAndStopVideoStopsIt)
{
    CPAVIPlayer& player = *CPTextureManager::Instance->VideoPlayer();
    ASSERT_TRUE(Call("PlayVideo('intro.avi')"));
    EXPECT_EQ(Listed(), 1);
    EXPECT_EQ(player.Priority(), 400);
    EXPECT_TRUE(player.IsPlaying());
    ASSERT_TRUE(Call("PlayVideo('intro.avi')"));
    EXPECT_EQ(Listed(), 1) << "a second video in the same player";

    // Stop only marks the player killed; its entry stays listed for now. The play that follows has
    // to clear the mark and reuse that entry.
    ASSERT_TRUE(Call("StopVideo()"));
    EXPECT_TRUE(player.IsKilled());
    EXPECT_FALSE(player.IsPlaying());
    ASSERT_TRUE(Call("PlayVideo('intro.avi')"));
    EXPECT_EQ(Listed(), 1) << "stopped and played again within one frame";
    EXPECT_FALSE(player.IsKilled());
    EXPECT_TRUE(player.IsPlaying());
}

TEST_F(VideoFunctionsTest, AMissingNameIsAnArgumentErrorAndAPathOutsideTheFolderPlaysNothing)
{
    // No argument and a table are both script errors, raised before the player reaches the
    // kernel's list.
    EXPECT_FALSE(Call("PlayVideo()"));
    EXPECT_FALSE(Call("PlayVideo({})"));
    EXPECT_EQ(Listed(), 0);
    // A playable copy two levels above Data/Video, exactly where the path below leads, so neither
    // a missing nor a damaged file can explain the silence.
    TempWorkingFolder::PutFile("secret.avi", TempWorkingFolder::FileText("Data/Video/intro.avi"));
    // A refused path raises no script error: the call succeeds and nothing plays.
    ASSERT_TRUE(Call("PlayVideo('..\\\\..\\\\secret.avi')"));
    EXPECT_FALSE(CPTextureManager::Instance->VideoPlayer()->IsPlaying());
    // Surplus arguments are ignored.
    EXPECT_TRUE(Call("StopVideo(1, 2, 3)"));
}

}  // namespace
