// CPLauncher: the launcher's application object. Run reads config.cfg into the launcher's own
// configuration store (bloom starts at 1 there; the store lives as long as the launcher), lists
// the display modes and shows the start dialog. When the player chose to play it writes
// config.cfg and starts the game program from the current folder with no arguments, without
// waiting for it; otherwise it opens the statistics page in the default browser, when an address
// is set. Between the launcher and the game only config.cfg and the start of the program pass.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Launcher/DisplayModes.h"
#include "Launcher/LauncherSettings.h"

class CPConfig;
class CPLauncherUi;

// The page the start dialog's web view shows, set by CPLauncher::Run: the publisher's splash
// page, or our local page while no address is set; empty when there is neither.
extern std::string SplashPageAddress;

class CPLauncher {
public:
    explicit CPLauncher(CPLauncherUi& ui, std::string statisticsPage = kStatisticsPageUrl);
    virtual ~CPLauncher();
    CPLauncher(const CPLauncher&) = delete;
    CPLauncher& operator=(const CPLauncher&) = delete;

    void Run();

private:
    // Writes config.cfg and starts the game; the player is told what failed.
    void StartGame();

    CPLauncherUi& m_ui;
    std::string m_statisticsPage;  // empty: nothing to open
    std::unique_ptr<CPConfig> m_config;
    std::vector<SPDisplayMode> m_modes;
};

// The address of the splash page: the publisher's when one is set, else our local page as a
// file address when it is there, else empty.
std::string SplashAddress();
