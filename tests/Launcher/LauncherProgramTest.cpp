// The real launcher program on an X display of its own (Xvfb), played through XTest: its start
// dialog shows our page and the page's frame in the web view, a link opens in the browser and not
// in the view, the page is painted again where the options dialog covered it, the player chooses
// a resolution and Bloom in the options dialog (with the mouse or with Enter and Escape) and
// plays, or leaves (which opens no statistics page while none is set); the list shows a
// configured mode the display lacks, and OK with no mode picked keeps it. The game and the
// browser's opener are recording stand-ins in the launcher's working folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Launcher/LauncherSettings.h"
#include "Support/ChildProcess.h"
#include "Support/RecordingScripts.h"
#include "Support/RequiredTools.h"
#include "Support/TempWorkingFolder.h"
#include "Support/XvfbServer.h"
#include "TextPicture.h"
#include "XPlayer.h"

namespace {
// The controls the test clicks, at their places in the dialogs' own units.
constexpr int kStartWidth = 443, kStartHeight = 331, kOptionsWidth = 186, kOptionsHeight = 98;
constexpr SPControlPlace kWebView{7, 7, 429, 298, kStartWidth, kStartHeight};
constexpr SPControlPlace kPlayWindowed{103, 310, 85, 14, kStartWidth, kStartHeight};
constexpr SPControlPlace kOptions{250, 310, 68, 14, kStartWidth, kStartHeight};
constexpr SPControlPlace kExit{373, 310, 63, 14, kStartWidth, kStartHeight};
constexpr SPControlPlace kModeList{81, 20, 87, 12, kOptionsWidth, kOptionsHeight};
constexpr SPControlPlace kBloom{125, 58, 35, 10, kOptionsWidth, kOptionsHeight};
constexpr SPControlPlace kOk{71, 77, 50, 14, kOptionsWidth, kOptionsHeight};
// A place inside the page's frame, which fills the web view's bottom right quarter.
constexpr SPControlPlace kFrameArea{340, 240, 80, 55, kStartWidth, kStartHeight};
// Places of the page that the options dialog, centred on the screen as the start dialog is,
// covers: the middle and near two of its corners.
constexpr SPControlPlace kCoveredPlaces[] = {{211, 155, 20, 20, kStartWidth, kStartHeight},
                                             {140, 122, 10, 6, kStartWidth, kStartHeight},
                                             {285, 200, 10, 6, kStartWidth, kStartHeight}};
constexpr unsigned long kPageColour = 0x2050A0, kFrameColour = 0xE08020;

constexpr std::chrono::seconds kStartLimit(90);
constexpr std::chrono::seconds kColourLimit(30);
// How long the test waits for each step of the dialogs: long, for it only waits as long as the
// step takes, and a loaded machine may take a while.
constexpr std::chrono::seconds kStepLimit(60);

// A link that fills the view, a frame in its bottom right quarter, and a page script that tries
// to take the view elsewhere.
const char* const kPage =
    "<!DOCTYPE html><html><body style=\"margin:0;background:#2050a0\">"
    "<a href=\"https://kestrava.example/news\" style=\"display:block;height:100vh\">news</a>"
    "<iframe src=\"frame.html\" style=\"position:absolute;right:0;bottom:0;width:25%;height:25%;border:0\">"
    "</iframe>"
    "<script>window.onload = function () { setTimeout(function () { location.href = \"file:///etc/hostname\"; }, "
    "0); };</script></body></html>";

const char* const kFrame = "<!DOCTYPE html><html><body style=\"margin:0;background:#e08020\"></body></html>";

const char* const kConfig = "screenWidth = 1280\r\nscreenHeight = 1024\r\nscreenBPP = 32\r\nfullScreen = 1\r\n"
                            "bloom = 0\r\nmusicVolume = 0.25\r\n";

class LauncherProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_UNLESS_INSTALLED(XvfbServer::Installed(), "Xvfb");
        m_server = std::make_unique<XvfbServer>("1280x1024x24");
        ASSERT_TRUE(m_server->Up()) << "Xvfb did not come up";
        m_player = std::make_unique<XPlayer>(m_server->Display());
        ASSERT_TRUE(m_player->Connected());
        ASSERT_TRUE(m_player->OfferExtraMode());
        m_scripts.Put("game", "game");
        m_scripts.Put("bin/xdg-open", "opener");
        TempWorkingFolder::PutFile(kLocalSplashPage, kPage);
        TempWorkingFolder::PutFile((std::filesystem::path(kLocalSplashPage).parent_path() / "frame.html").string(),
                                   kFrame);
        for (const char* folder : {"home", "runtime", "cache", "config", "data"})
            std::filesystem::create_directory(folder);
        std::filesystem::permissions("runtime", std::filesystem::perms::owner_all);
    }
    void TearDown() override
    {
        m_launcher.WaitForExit(std::chrono::seconds(20));
    }

    void StartLauncher()
    {
        std::vector<std::string> env = ChildProcess::LeakCheckVariables();
        for (const auto& [name, folder] : {std::pair{"HOME", "home"}, {"XDG_RUNTIME_DIR", "runtime"},
                                           {"XDG_CACHE_HOME", "cache"}, {"XDG_CONFIG_HOME", "config"},
                                           {"XDG_DATA_HOME", "data"}})
            env.push_back(std::string(name) + "=" + Physical(folder));
        env.push_back("DISPLAY=" + m_server->Display());
        env.push_back("PATH=" + Physical("bin") + ":/usr/bin:/bin");
        env.push_back("NO_AT_BRIDGE=1");
        env.push_back(std::string(kPageLoadedFileVariable) + "=" + Physical(".") + "/loaded.txt");
        const char* bin = std::getenv("KESTRAVA_BIN");
        m_launcher = ChildProcess::Spawn(std::string(bin ? bin : "bin") + "/launcher", {}, env, Physical("."));
        ASSERT_TRUE(m_launcher.Started());
    }
    // The start dialog once the web view has loaded our page; 0 when it did not in time.
    unsigned long AwaitStartDialog()
    {
        const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
        while (TempWorkingFolder::FileText("loaded.txt").empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(TempWorkingFolder::FileText("loaded.txt"), PageAddress() + "\n");
        return m_player->AwaitWindow(kLauncherTitle, kStepLimit);
    }
    // The text of config.cfg once it holds the line; what it holds when it does not in time.
    static std::string AwaitConfigLine(const std::string& line)
    {
        const auto deadline = std::chrono::steady_clock::now() + kStepLimit;
        while (TempWorkingFolder::FileText("config.cfg").find(line) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return TempWorkingFolder::FileText("config.cfg");
    }
    // The row the closed list of modes shows, read from the screen; "" when it shows none of the
    // rows the dialog may have within the limit.
    std::string AwaitShownMode(unsigned long options) const
    {
        const std::vector<std::string> rows{"640 x 480 x 16", "1024 x 768 x 32", "1280 x 1024 x 32"};
        const auto deadline = std::chrono::steady_clock::now() + kColourLimit;
        std::string shown;
        while ((shown = ReadText(m_player->Picture(options, kModeList), rows)).empty() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return shown;
    }
    std::string Physical(const std::string& path) const
    {
        return std::filesystem::canonical(m_folder.Folder() / path).string();
    }
    std::string PageAddress() const { return "file://" + Physical(kLocalSplashPage); }
    // A record of a stand-in: each argument in brackets, then the folder it ran in.
    std::string Record(const std::string& argument) const
    {
        return (argument.empty() ? "" : "[" + argument + "]\n") + Physical(".") + "\n";
    }

    TempWorkingFolder m_folder;
    RecordingScripts m_scripts{m_folder.Folder()};
    std::unique_ptr<XvfbServer> m_server;
    std::unique_ptr<XPlayer> m_player;
    ChildProcess::Process m_launcher;
};

TEST_F(LauncherProgramTest, ThePlayerChoosesAModeAndBloomAndPlaysInAWindow)
{
    TempWorkingFolder::PutFile("config.cfg", kConfig);
    StartLauncher();
    const unsigned long start = AwaitStartDialog();
    ASSERT_NE(start, 0u) << "no start dialog";

    m_player->Click(start, kWebView);
    EXPECT_EQ(m_scripts.Await("opener"), Record("https://kestrava.example/news")) << "the link opens in the browser";

    m_player->Click(start, kOptions);
    const unsigned long options = m_player->AwaitWindow("Options", kStepLimit);
    ASSERT_NE(options, 0u) << "no options dialog";
    ASSERT_TRUE(m_player->ClickToPopUp(options, kModeList, kStepLimit)) << "no list of modes";
    m_player->PressKey("Up");  // from the configured 1280 x 1024 to 1024 x 768
    m_player->PressKey("Return");
    ASSERT_TRUE(m_player->AwaitPopUpGone(kStepLimit));
    m_player->Click(options, kBloom);
    m_player->Click(options, kOk);
    const std::string accepted = AwaitConfigLine("screenWidth = 1024\r\n");
    for (const char* line : {"screenWidth = 1024\r\n", "screenHeight = 768\r\n", "bloom = 1\r\n", "fullScreen = 1\r\n"})
        EXPECT_NE(accepted.find(line), std::string::npos) << line << " in\n" << accepted;

    m_player->Click(start, kPlayWindowed);
    EXPECT_EQ(m_scripts.Await("game"), Record("")) << "the game starts in the folder with no arguments";
    EXPECT_EQ(m_launcher.WaitForExit(kStepLimit), 0);
    const std::string played = TempWorkingFolder::FileText("config.cfg");
    for (const char* line : {"screenWidth = 1024\r\n", "screenBPP = 32\r\n", "fullScreen = 0\r\n", "musicVolume = 0.25\r\n"})
        EXPECT_NE(played.find(line), std::string::npos) << line << " in\n" << played;
    EXPECT_EQ(TempWorkingFolder::FileText("loaded.txt"), PageAddress() + "\n") << "the page's own navigation is refused";
    EXPECT_EQ(m_scripts.Await("opener"), Record("https://kestrava.example/news")) << "no statistics page after playing";
}

TEST_F(LauncherProgramTest, TheFrameShowsThePageRepaintsAfterTheOptionsAndTheOptionsTakeEnterAndEscape)
{
    StartLauncher();
    const unsigned long start = AwaitStartDialog();
    ASSERT_NE(start, 0u) << "no start dialog";
    EXPECT_TRUE(m_player->AwaitColour(start, kFrameArea, kFrameColour, kColourLimit)) << "the frame's page shows";
    for (const SPControlPlace& place : kCoveredPlaces)
        EXPECT_TRUE(m_player->AwaitColour(start, place, kPageColour, kColourLimit)) << place.x << ", " << place.y;

    m_player->Click(start, kOptions);
    unsigned long options = m_player->AwaitWindow("Options", std::chrono::seconds(10));
    ASSERT_NE(options, 0u) << "no options dialog";
    EXPECT_TRUE(m_player->AwaitColour(start, kCoveredPlaces[0], kPageColour, kColourLimit, false))
        << "the options dialog covers the page";
    m_player->PressKey("Escape");
    EXPECT_TRUE(m_player->AwaitWindowGone(options, std::chrono::seconds(10))) << "Escape cancels";
    for (const SPControlPlace& place : kCoveredPlaces)
        EXPECT_TRUE(m_player->AwaitColour(start, place, kPageColour, kColourLimit))
            << "painted again at " << place.x << ", " << place.y;
    EXPECT_FALSE(std::filesystem::exists("config.cfg")) << "Cancel saves nothing";

    m_player->Click(start, kOptions);
    options = m_player->AwaitWindow("Options", std::chrono::seconds(10));
    ASSERT_NE(options, 0u) << "no options dialog";
    m_player->Click(options, kBloom);  // from the launcher's own 1 to 0
    m_player->PressKey("Return");
    EXPECT_TRUE(m_player->AwaitWindowGone(options, std::chrono::seconds(10))) << "Enter presses OK";
    const std::string accepted = AwaitConfigLine("bloom = 0\r\n");
    // No mode was picked: the store's own stays, as the list's row of its own.
    for (const char* line : {"bloom = 0\r\n", "screenWidth = 640\r\n", "screenHeight = 480\r\n", "screenBPP = 16\r\n"})
        EXPECT_NE(accepted.find(line), std::string::npos) << line << " in\n" << accepted;

    m_player->Click(start, kExit);
    EXPECT_EQ(m_launcher.WaitForExit(std::chrono::seconds(30)), 0);
}

// The game's own default mode, which the display does not offer, is what the closed list shows
// and what OK keeps.
TEST_F(LauncherProgramTest, TheListShowsTheConfiguredModeTheDisplayLacksAndOkKeepsIt)
{
    TempWorkingFolder::PutFile("config.cfg", "screenWidth = 640\r\nscreenHeight = 480\r\nscreenBPP = 16\r\n");
    StartLauncher();
    const unsigned long start = AwaitStartDialog();
    ASSERT_NE(start, 0u) << "no start dialog";
    m_player->Click(start, kOptions);
    const unsigned long options = m_player->AwaitWindow("Options", kStepLimit);
    ASSERT_NE(options, 0u) << "no options dialog";
    EXPECT_EQ(AwaitShownMode(options), "640 x 480 x 16");

    m_player->Click(options, kOk);
    EXPECT_TRUE(m_player->AwaitWindowGone(options, kStepLimit)) << "OK ends the dialog";
    const std::string accepted = AwaitConfigLine("bloom = 1\r\n");
    for (const char* line : {"bloom = 1\r\n", "screenWidth = 640\r\n", "screenHeight = 480\r\n", "screenBPP = 16\r\n"})
        EXPECT_NE(accepted.find(line), std::string::npos) << line << " in\n" << accepted;
    m_player->Click(start, kExit);
    EXPECT_EQ(m_launcher.WaitForExit(kStepLimit), 0);
}

// The launcher ships with no statistics address, so leaving opens no page at all.
TEST_F(LauncherProgramTest, LeavingWithoutPlayingOpensNothingWhileNoStatisticsPageIsSet)
{
    StartLauncher();
    const unsigned long start = AwaitStartDialog();
    ASSERT_NE(start, 0u) << "no start dialog";
    m_player->Click(start, kExit);
    EXPECT_EQ(m_launcher.WaitForExit(kStepLimit), 0);
    EXPECT_FALSE(std::filesystem::exists("config.cfg"));
    EXPECT_FALSE(std::filesystem::exists(m_scripts.RecordPath("game")));
    EXPECT_FALSE(std::filesystem::exists(m_scripts.RecordPath("opener"))) << "no browser";
}
}  // namespace
