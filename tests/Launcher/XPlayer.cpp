/*
 * Plays the user over a connection of its own: places in dialog units become screen pixels, XTest
 * sends the mouse and key events there, and the results are read back from the root window, so
 * whatever covers a window is what gets seen. Check Connected first, since the other methods hand
 * the display to Xlib unchecked. The waiting methods share one polling loop, AwaitTrue, and a
 * vanished window simply answers no. ClickToPopUp must come before AwaitPopUpGone, because it
 * records which pop-up to watch.
 */
#include "XPlayer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {
// Time for the program to see one input event before the next.
constexpr std::chrono::milliseconds kEventGap(150);
// How far a colour channel on the screen may be from the one looked for.
constexpr int kColourTolerance = 12;

// Xlib keeps one error handler for the whole process, so the one it replaced is kept here to
// receive every error but BadWindow.
XErrorHandler g_otherErrors = nullptr;

// A window may close between listing the windows and asking about one: Xlib's own handler would
// end the test program there, leaving the launcher behind. Such a question just fails.
int IgnoreVanishedWindows(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow)
        return 0;
    return g_otherErrors ? g_otherErrors(display, error) : 0;
}

// The title must match exactly; a window without one never matches.
bool HasTitle(Display* display, Window window, const std::string& title)
{
    char* name = nullptr;
    const bool same = XFetchName(display, window, &name) && name && title == name;
    if (name)
        XFree(name);
    return same;
}

// The attributes are read only if the call succeeded, so a vanished window counts as not shown.
// AwaitWindowGone relies on this.
bool IsShown(Display* display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Override-redirect windows bypass the window manager, as menus and drop-down lists do; this keeps
// ordinary dialogs out.
bool IsShownPopUp(Display* display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
           attributes.override_redirect;
}

// Lists the root's direct children, lowest in the stacking order first.
std::vector<Window> TopLevelWindows(Display* display)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> windows;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        windows.assign(children, children + count);
    if (children)
        XFree(children);
    return windows;
}

Window FindShownWindow(Display* display, const std::string& title)
{
    for (const Window window : TopLevelWindows(display)) {
        if (IsShown(display, window) && HasTitle(display, window, title))
            return window;
    }
    return 0;
}

std::vector<Window> ShownPopUps(Display* display)
{
    std::vector<Window> popUps;
    for (const Window window : TopLevelWindows(display)) {
        if (IsShownPopUp(display, window))
            popUps.push_back(window);
    }
    return popUps;
}

// Asks again until the answer is true or the limit has passed; the last answer.
template <class Question>
bool AwaitTrue(Question question, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Even a limit of zero asks the question, here and once more below.
    while (!question() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // After a success this asks a second time, so a question must bear repeating, and the last
    // answer counts.
    return question();
}
}  // namespace

XPlayer::XPlayer(const std::string& display) : m_display(XOpenDisplay(display.c_str()))
{
    const XErrorHandler before = XSetErrorHandler(IgnoreVanishedWindows);
    // A second player gets our own handler back; storing that would make it call itself without
    // end.
    if (before != IgnoreVanishedWindows)
        g_otherErrors = before;
}

XPlayer::~XPlayer()
{
    if (m_display)
        XCloseDisplay(m_display);
}

bool XPlayer::OfferExtraMode()
{
    const Window root = DefaultRootWindow(m_display);
    XRRScreenResources* resources = XRRGetScreenResources(m_display, root);
    if (!resources)
        return false;
    const bool hasOutput = resources->noutput > 0;
    if (hasOutput) {
        char name[] = "1024x768";
        XRRModeInfo mode;
        // Clears the fields not set below, such as the sync positions and flags.
        std::memset(&mode, 0, sizeof mode);
        mode.width = 1024;
        mode.height = 768;
        // Pixels per second: 65000000 / (1344 * 806) gives a refresh of about 60 Hz.
        mode.dotClock = 65000000;
        mode.hTotal = 1344;
        mode.vTotal = 806;
        mode.name = name;
        mode.nameLength = static_cast<unsigned int>(std::strlen(name));
        XRRAddOutputMode(m_display, resources->outputs[0], XRRCreateMode(m_display, root, &mode));
        // Waits until the server has handled the requests, so a program started next finds the
        // mode.
        XSync(m_display, False);
    }
    XRRFreeScreenResources(resources);
    return hasOutput;
}

unsigned long XPlayer::AwaitWindow(const std::string& title, std::chrono::seconds limit)
{
    Window found = 0;
    // Each asking overwrites the result, so after a timeout it is 0.
    AwaitTrue([&] { return (found = FindShownWindow(m_display, title)) != 0; }, limit);
    std::this_thread::sleep_for(kEventGap);  // for the program to draw it
    return found;
}

bool XPlayer::ClickToPopUp(unsigned long window, const SPControlPlace& place, std::chrono::seconds limit)
{
    // Listed before the click, so that a pop-up already open is not taken for the new one.
    const std::vector<Window> before = ShownPopUps(m_display);
    Click(window, place);
    m_popUp = 0;
    return AwaitTrue(
        [&] {
            for (const Window popUp : ShownPopUps(m_display)) {
                // The find is kept between askings, so a pop-up that closes again at once still
                // counts. Of several new ones the topmost wins.
                if (std::find(before.begin(), before.end(), popUp) == before.end())
                    m_popUp = popUp;
            }
            return m_popUp != 0;
        },
        limit);
}

bool XPlayer::AwaitPopUpGone(std::chrono::seconds limit)
{
    return AwaitTrue([&] { return !IsShownPopUp(m_display, m_popUp); }, limit);
}

bool XPlayer::AwaitWindowGone(unsigned long window, std::chrono::seconds limit)
{
    return AwaitTrue([&] { return !IsShown(m_display, window); }, limit);
}

bool XPlayer::ShowsColour(unsigned long window, const SPControlPlace& place, unsigned long colour)
{
    int x = 0, y = 0;
    ScreenCentre(window, place, x, y);
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return false;
    const unsigned long shown = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    // Compares blue, green and red in turn, ignoring higher bits. Against 0x40 a channel of 0x4C
    // passes (12 apart) and 0x4D fails.
    for (int shift = 0; shift < 24; shift += 8) {
        const int difference = static_cast<int>((shown >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF);
        if (std::abs(difference) > kColourTolerance)
            return false;
    }
    return true;
}

bool XPlayer::AwaitColour(unsigned long window, const SPControlPlace& place, unsigned long colour,
                          std::chrono::seconds limit, bool shown)
{
    // A failed screen read counts as the colour not being shown, so it ends a wait for the colour
    // to go.
    return AwaitTrue([&] { return ShowsColour(window, place, colour) == shown; }, limit);
}

XPlayer::ScreenRect XPlayer::WindowOnScreen(unsigned long window)
{
    // Zeroed so that a vanished window has no size, which Picture checks for.
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_display, window, &attributes);
    int left = 0, top = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, so the window's origin is translated
    // to the root instead.
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &left, &top, &child);
    return {left, top, attributes.width, attributes.height};
}

XPlayer::ScreenRect XPlayer::OnScreen(unsigned long window, const SPControlPlace& place)
{
    const ScreenRect box = WindowOnScreen(window);
    const auto acrossToPixels = [&](int units) { return units * box.width / place.dialogWidth; };
    const auto downToPixels = [&](int units) { return units * box.height / place.dialogHeight; };
    const int x = acrossToPixels(place.x), y = downToPixels(place.y);
    // The size is the difference of two rounded edges, so neighbouring places meet without a gap.
    // At 300 pixels for 200 units, x 7 and width 7 run from pixel 10 to 21: 11 wide, where scaling
    // the width alone gives 10.
    return {box.x + x, box.y + y, acrossToPixels(place.x + place.width) - x, downToPixels(place.y + place.height) - y};
}

void XPlayer::ScreenCentre(unsigned long window, const SPControlPlace& place, int& x, int& y)
{
    const ScreenRect box = WindowOnScreen(window);
    // Doubled to keep the half unit of an odd width: at 300 pixels for 200 units, x 7 and width 5
    // give 19 * 300 / 400 = 14, while halving first gives 13.
    x = box.x + (2 * place.x + place.width) * box.width / (2 * place.dialogWidth);
    y = box.y + (2 * place.y + place.height) * box.height / (2 * place.dialogHeight);
}

SPGreyPicture XPlayer::Picture(unsigned long window, const SPControlPlace& place)
{
    const ScreenRect rect = OnScreen(window, place);
    SPGreyPicture picture;
    if (rect.width <= 0 || rect.height <= 0)  // the window has gone
        return picture;
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), rect.x, rect.y,
                              static_cast<unsigned int>(rect.width), static_cast<unsigned int>(rect.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return picture;
    picture.width = rect.width;
    picture.height = rect.height;
    for (int y = 0; y < rect.height; ++y) {
        for (int x = 0; x < rect.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // The plain mean of the channels: white gives 765 / 3 = 255, pure green 85.
            const unsigned long sum = ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
            picture.pixels.push_back(static_cast<unsigned char>(sum / 3));
        }
    }
    XDestroyImage(image);
    return picture;
}

void XPlayer::Click(unsigned long window, const SPControlPlace& place)
{
    int x = 0, y = 0;
    ScreenCentre(window, place, x, y);
    // The last argument is a delay, and CurrentTime is 0: send at once. The pointer arrives a gap
    // ahead of the press, so the program can react to it first.
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, CurrentTime);
    XFlush(m_display);
    std::this_thread::sleep_for(kEventGap);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    // Without the flush the events could sit in Xlib's buffer during the sleep.
    XFlush(m_display);
    std::this_thread::sleep_for(kEventGap);
}

void XPlayer::PressKey(const char* name)
{
    // No modifier is held, so a symbol that needs Shift comes out as its key's plain one.
    const KeyCode key = XKeysymToKeycode(m_display, XStringToKeysym(name));
    XTestFakeKeyEvent(m_display, key, True, CurrentTime);
    XTestFakeKeyEvent(m_display, key, False, CurrentTime);
    XFlush(m_display);
    std::this_thread::sleep_for(kEventGap);
}
