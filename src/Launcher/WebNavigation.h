// What the start dialog's web view does with a navigation and with what it fetches. The view
// shows its page and whatever the page loads into itself: its frames and the web addresses it
// goes to. A link the player clicks goes to the default browser when it is a web address. The
// page cannot take the view to a local file or another scheme, open a window, or start a
// download, so it cannot open programs or files through the browser's opener.
//
// The engine asks twice: before a load, when it does not yet say which frame the load is for,
// and once the response has come, when it does. A frame's own content (a file, data or blank
// page) passes the first question and the second keeps it out of the view's own page.
#pragma once

#include <string>

// One navigation the web view asks about before anything is fetched.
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

// One response to a load the view let through.
struct SPResponse {
    std::string address;
    bool mainFrame = false;  // it is for the view's own page, not for a frame inside it
    bool showable = false;   // the view can show its content (otherwise it would be a download)
};

// Whether the view shows the response while it shows `pageAddress`.
bool ShowResponse(const SPResponse& response, const std::string& pageAddress);

// Whether the address is an http or https address.
bool IsWebAddress(const std::string& address);
