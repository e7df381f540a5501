// What the start dialog's web view does with a navigation: it loads only its own page (the
// splash page, reloads of it and the server's redirects while loading it). A link the player
// clicks goes to the default browser when it is a web address; anything else, and every
// navigation the page starts by itself, is refused, so a page can neither take the view elsewhere
// nor open programs or files through the browser's opener.
#pragma once

#include <string>

// One navigation the web view asks about.
struct SPNavigation {
    std::string address;
    bool newWindow = false;  // the page asks for a window of its own
    bool userClick = false;  // the player clicked a link
    bool redirect = false;   // the server sent the load on to another address
};

enum class NavigationVerdict {
    Load,           // the view goes there
    OpenInBrowser,  // the view stays; the default browser opens the address
    Refuse,         // the view stays and nothing opens
};

// The verdict on a navigation while the view shows `pageAddress`.
NavigationVerdict DecideNavigation(const SPNavigation& navigation, const std::string& pageAddress);

// Whether the address is an http or https address.
bool IsWebAddress(const std::string& address);
