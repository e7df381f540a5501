/*
 * Holds the view's rules as plain functions of their arguments, without WebKit. A navigation is
 * judged first; what it loads is judged again by ShowResponse, which knows whether the main frame
 * is meant.
 */
#include "Launcher/WebNavigation.h"

#include <algorithm>
#include <cctype>

namespace {
bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // The casts matter: std::tolower is undefined for negative char values other than
               // EOF.
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// What a frame of the page may show besides web addresses. A blank page gets no response to
// check; it shows nothing the page could not have drawn itself.
bool IsFrameContentAddress(const std::string& address)
{
    return StartsWithIgnoringCase(address, "file:") || StartsWithIgnoringCase(address, "data:") ||
           StartsWithIgnoringCase(address, "about:");
}
}  // namespace

bool IsWebAddress(const std::string& address)
{
    return StartsWithIgnoringCase(address, "http://") || StartsWithIgnoringCase(address, "https://");
}

NavigationVerdict DecideNavigation(const SPNavigation& navigation, const std::string& pageAddress)
{
    // Comes before the new-window test, so a clicked web link that asks for a new window still
    // opens in the browser.
    if (navigation.userClick && IsWebAddress(navigation.address))
        return NavigationVerdict::OpenInBrowser;
    // A click that gets here is on no web address, for example "file:" or "mailto:".
    if (navigation.userClick || navigation.newWindow || pageAddress.empty())
        return NavigationVerdict::Refuse;
    if (navigation.address == pageAddress || navigation.redirect || IsWebAddress(navigation.address) ||
        IsFrameContentAddress(navigation.address))
        return NavigationVerdict::Load;
    return NavigationVerdict::Refuse;
}

bool ShowResponse(const SPResponse& response, const std::string& pageAddress)
{
    if (!response.showable)
        return false;
    // A script sending the main frame to another "file:" page passes DecideNavigation but stops
    // here; a frame may show that same file.
    return !response.mainFrame || response.address == pageAddress || IsWebAddress(response.address);
}
