// Where the start dialog's web view may go, and what opens in the default browser instead.
#include <gtest/gtest.h>

#include "Launcher/WebNavigation.h"

namespace {
TEST(WebNavigation, TheViewKeepsToItsPageAndOnlyClickedWebLinksOpenInTheBrowser)
{
    const std::string page = "file:///games/kestrava/Data/Launcher/splash.html";
    struct Case {
        SPNavigation navigation;
        NavigationVerdict verdict;
    };
    const Case cases[] = {
        {{page}, NavigationVerdict::Load},
        {{"https://cdn.kestrava.example/splash", false, false, true}, NavigationVerdict::Load},
        {{"https://kestrava.example/news", false, true}, NavigationVerdict::OpenInBrowser},
        {{"HTTP://kestrava.example/", true, true}, NavigationVerdict::OpenInBrowser},
        {{page, false, true}, NavigationVerdict::Refuse},
        {{"https://kestrava.example/news"}, NavigationVerdict::Refuse},
        {{"https://kestrava.example/popup", true}, NavigationVerdict::Refuse},
        {{"file:///etc/passwd", false, true}, NavigationVerdict::Refuse},
        {{"file:///games/kestrava/game", false, true}, NavigationVerdict::Refuse},
        {{"steam://run/1", false, true}, NavigationVerdict::Refuse},
        {{"javascript:alert(1)", false, true}, NavigationVerdict::Refuse},
        {{page, true}, NavigationVerdict::Refuse},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideNavigation(c.navigation, page), c.verdict) << c.navigation.address;
    EXPECT_EQ(DecideNavigation({""}, ""), NavigationVerdict::Refuse) << "no page, nothing loads";
}
}  // namespace
