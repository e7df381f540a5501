#include "Launcher/WebNavigation.h"

#include <algorithm>
#include <cctype>

namespace {
bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}
}  // namespace

bool IsWebAddress(const std::string& address)
{
    return StartsWithIgnoringCase(address, "http://") || StartsWithIgnoringCase(address, "https://");
}

NavigationVerdict DecideNavigation(const SPNavigation& navigation, const std::string& pageAddress)
{
    if (!navigation.newWindow && !navigation.userClick && !pageAddress.empty() &&
        (navigation.address == pageAddress || navigation.redirect))
        return NavigationVerdict::Load;
    if (navigation.userClick && IsWebAddress(navigation.address))
        return NavigationVerdict::OpenInBrowser;
    return NavigationVerdict::Refuse;
}
