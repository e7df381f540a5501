/*
 * Hands the address to ShellOpen unless the string is empty.
 */
#include "Game/StatisticsPage.h"

#include "Core/Utilities.h"

void OpenStatisticsPage(const std::string& address)
{
    if (!address.empty())
        ShellOpen("", address.c_str(), nullptr);
}
