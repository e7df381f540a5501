// Where the start dialog's web view may go, what it shows, and what opens in the default browser
// instead.
#include <gtest/gtest.h>

#include "Launcher/WebNavigation.h"

namespace {
// Stands for the view's own page in every check that has one. Both decisions take the page's
// address as a second argument, so an answer depends on the page as well as on the request.
const std::string kSplashAddress = "file:///games/kestrava/Data/Launcher/splash.html";

TEST(WebNavigation, ThePageAndItsFramesLoadInTheViewAndOnlyClickedWebLinksOpenInTheBrowser)
{
    // One request and its verdict. Flags left out of a row's braces take their defaults, so a row
    // with only an address is a plain load.
    struct Case {
        SPNavigation navigation;
        NavigationVerdict verdict;
    };
    // The flags decide as much as the address: the news page loads when plain but goes to the
    // browser with the second flag set. The first flag alone refuses a web address, yet with both
    // set the browser gets it. The page's own address is refused with either flag. Upper-case HTTP
    // rows pin that a scheme's case does not matter.
    const Case cases[] = {
        {{kSplashAddress}, NavigationVerdict::Load},
        {{"https://cdn.kestrava.example/splash", false, false, true}, NavigationVerdict::Load},
        {{"https://kestrava.example/news", false, true}, NavigationVerdict::OpenInBrowser},
        {{"HTTP://kestrava.example/", true, true}, NavigationVerdict::OpenInBrowser},
        {{"https://kestrava.example/news"}, NavigationVerdict::Load},
        {{"HTTP://ads.kestrava.example/frame"}, NavigationVerdict::Load},
        {{"file:///games/kestrava/Data/Launcher/frame.html"}, NavigationVerdict::Load},
        {{"data:text/html,<p>frame</p>"}, NavigationVerdict::Load},
        {{"about:srcdoc"}, NavigationVerdict::Load},
        {{kSplashAddress, false, true}, NavigationVerdict::Refuse},
        {{"https://kestrava.example/popup", true}, NavigationVerdict::Refuse},
        {{"file:///etc/passwd", false, true}, NavigationVerdict::Refuse},
        {{"file:///games/kestrava/game", false, true}, NavigationVerdict::Refuse},
        {{"steam://run/1", false, true}, NavigationVerdict::Refuse},
        {{"steam://run/1"}, NavigationVerdict::Refuse},
        {{"mailto:news@kestrava.example"}, NavigationVerdict::Refuse},
        {{"javascript:alert(1)", false, true}, NavigationVerdict::Refuse},
        {{kSplashAddress, true}, NavigationVerdict::Refuse},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideNavigation(c.navigation, kSplashAddress), c.verdict) << c.navigation.address;
    // Here the address equals the page's, as both are empty, so a bare comparison of the two would
    // let it load.
    EXPECT_EQ(DecideNavigation({""}, ""), NavigationVerdict::Refuse) << "no page, nothing loads";
    EXPECT_EQ(DecideNavigation({"https://kestrava.example/"}, ""), NavigationVerdict::Refuse) << "no page";
}

// The second question, once the engine says which frame a response is for: a frame shows what it
// was let through to, the view's own page stays the page or a web page, and nothing downloads.
TEST(WebNavigation, FramesShowTheirContentWhileThePageItselfKeepsToWebAddressesAndNothingDownloads)
{
    struct Case {
        SPResponse response;
        bool shown;
    };
    // A false last flag refuses even the page's own address. The data and file rows come in pairs:
    // shown in a frame, refused as the page.
    const Case cases[] = {
        {{kSplashAddress, true, true}, true},
        {{"https://kestrava.example/news", true, true}, true},
        {{"file:///games/kestrava/Data/Launcher/frame.html", false, true}, true},
        {{"data:text/html,<p>frame</p>", false, true}, true},
        {{"https://ads.kestrava.example/frame", false, true}, true},
        {{"file:///etc/hostname", true, true}, false},
        {{"data:text/html,<p>elsewhere</p>", true, true}, false},
        {{"https://kestrava.example/setup.exe", true, false}, false},
        {{kSplashAddress, true, false}, false},
        {{"file:///games/kestrava/Data/Launcher/patch.zip", false, false}, false},
    };
    // The message adds the frame because the address alone does not tell what was asked.
    for (const Case& c : cases)
        EXPECT_EQ(ShowResponse(c.response, kSplashAddress), c.shown)
            << c.response.address << (c.response.mainFrame ? " for the page" : " for a frame");
}
}  // namespace
