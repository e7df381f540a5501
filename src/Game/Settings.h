// Fixed settings of the game program.
#pragma once

// The title of the main window and the name of its class.
inline constexpr const char* kWindowTitle = "Kestrava";
// The publisher's statistics page, opened in the default browser when the game ends; while it is
// empty nothing is opened.
inline constexpr const char* kStatisticsPageUrl = "";
