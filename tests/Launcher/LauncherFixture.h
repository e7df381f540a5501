// The launcher's logic without a display: a fresh working folder, the recording shell, the
// recording graphics backend with the display modes a test gives, and a player who acts in the
// start dialog through a script and reads the messages the launcher shows.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/ManagedObject.h"
#include "Launcher/LauncherUi.h"
#include "Launcher/StartDialog.h"
#include "Platform/Gfx/Recording/GfxRecorder.h"
#include "Platform/ScopedBackend.h"
#include "Platform/Shell/Recording/ShellRecorder.h"
#include "Support/TempWorkingFolder.h"

// The player: what they do in the start dialog, and what they were told.
class ScriptedUi final : public CPLauncherUi {
public:
    void ShowStartDialog(CPStartDialog& dialog) override
    {
        if (inStartDialog)
            inStartDialog(dialog);
        EXPECT_TRUE(dialog.Ended()) << "the start dialog must end before the launcher goes on";
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }

    std::function<void(CPStartDialog&)> inStartDialog;
    std::vector<std::string> messages;
};

inline Platform::GfxDisplayMode Mode(std::uint32_t width, std::uint32_t height, std::uint32_t refreshRate = 60,
                                     Platform::GfxFormat format = Platform::GfxFormat::X8R8G8B8)
{
    return {width, height, refreshRate, format};
}

class LauncherFixture : public ::testing::Test {
protected:
    LauncherFixture() { gfx->SetDisplayModes({Mode(800, 600), Mode(1024, 768), Mode(1280, 1024), Mode(1600, 1200)}); }
    ~LauncherFixture() override { CPManagedObject::CollectGarbage(); }

    // A game program in the working folder: a file with the execute bit, or without it.
    static void PutGame(mode_t mode = 0755)
    {
        TempWorkingFolder::PutFile("game", "#!/bin/sh\n");
        ASSERT_EQ(chmod("game", mode), 0);
    }
    static std::string ConfigText() { return TempWorkingFolder::FileText("config.cfg"); }

    TempWorkingFolder folder;
    Platform::ShellRecorder shell;
    Platform::ScopedBackend<Platform::Shell> useShell{&shell};
    std::shared_ptr<Platform::GfxRecorder> gfx = std::make_shared<Platform::GfxRecorder>();
    Platform::ScopedBackend<Platform::GfxBackend> useGfx{gfx.get()};
    ScriptedUi ui;
};
