// Fixed settings of the launcher program: its title, the files it reads and writes, the program
// it starts and the publisher's pages.
#pragma once

// The caption of the start dialog.
inline constexpr const char* kLauncherTitle = "Kestrava";
// The configuration the launcher reads, changes and writes back for the game, in the current
// folder.
inline constexpr const char* kConfigFile = "config.cfg";
// The game program, started from the current folder with no arguments.
inline constexpr const char* kGameProgram = "./game";
// The publisher's splash page shown in the start dialog; while it is empty the start dialog shows
// our own local page.
inline constexpr const char* kSplashPageUrl = "";
// Our own splash page in the game's data, relative to the current folder.
inline constexpr const char* kLocalSplashPage = "Data/Launcher/splash.html";
// The publisher's statistics page, opened in the default browser when the player leaves without
// playing; while it is empty nothing is opened.
inline constexpr const char* kStatisticsPageUrl = "";
// For tests: the environment variable naming a file to which the launcher appends the address of
// each page the web view has finished loading.
inline constexpr const char* kPageLoadedFileVariable = "KESTRAVA_LAUNCHER_PAGE_LOADED";
