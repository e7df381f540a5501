// The publisher's statistics page, opened in the default browser as the game program ends.
#pragma once

#include <string>

// Opens the address in the default browser; nothing while it is empty, as it ships: a made-up
// address would only send the player to a page that never loads.
void OpenStatisticsPage(const std::string& address);
