// A player at an X display, through the XTest extension: finds a window by its title, clicks on
// a control given by its place in the dialog's own units, waits for the pop-up a click opens (a
// drop-down list), presses keys and looks at the screen's colour at a place. While the player is
// connected the display also offers an extra 1024 x 768 mode (X drops a mode made by a client
// when that client leaves), so that there is a resolution to choose.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

// A control's place in dialog units, and the size of its dialog in the same units.
struct SPControlPlace {
    int x, y, width, height;
    int dialogWidth, dialogHeight;
};

// A picture in grey, one byte a pixel (0 black), row by row from the top.
struct SPGreyPicture {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;

    unsigned char At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

class XPlayer {
public:
    explicit XPlayer(const std::string& display);
    ~XPlayer();
    XPlayer(const XPlayer&) = delete;
    XPlayer& operator=(const XPlayer&) = delete;

    bool Connected() const { return m_display != nullptr; }
    // Adds a 1024 x 768 mode to the display's output; false when the display has no RandR output.
    bool OfferExtraMode();
    // The shown top-level window with this title, or 0 when none appears within the limit.
    unsigned long AwaitWindow(const std::string& title, std::chrono::seconds limit);
    // Waits until the window is no longer shown; false when it stays.
    bool AwaitWindowGone(unsigned long window, std::chrono::seconds limit);
    // Whether the screen shows the colour (0xRRGGBB, within a small tolerance) at the centre of
    // the place in the window.
    bool ShowsColour(unsigned long window, const SPControlPlace& place, unsigned long colour);
    // Waits until it does (`shown`) or does not; false when that does not come within the limit.
    bool AwaitColour(unsigned long window, const SPControlPlace& place, unsigned long colour,
                     std::chrono::seconds limit, bool shown = true);
    // What the screen shows at the place in the window.
    SPGreyPicture Picture(unsigned long window, const SPControlPlace& place);
    // Clicks the centre of a control of the window with the left button.
    void Click(unsigned long window, const SPControlPlace& place);
    // Clicks a control that opens a pop-up and waits until it shows; false when it does not.
    bool ClickToPopUp(unsigned long window, const SPControlPlace& place, std::chrono::seconds limit);
    // Waits until the pop-up opened last has gone; false when it stays.
    bool AwaitPopUpGone(std::chrono::seconds limit);
    // Presses and releases a key, by its X key name ("Up", "Return").
    void PressKey(const char* name);

private:
    struct ScreenRect {
        int x, y, width, height;
    };
    // The window's inside, in screen coordinates.
    ScreenRect WindowOnScreen(unsigned long window);
    // The place in the window, in screen coordinates.
    ScreenRect OnScreen(unsigned long window, const SPControlPlace& place);
    // The centre of the place in the window, in screen coordinates.
    void ScreenCentre(unsigned long window, const SPControlPlace& place, int& x, int& y);

    Display* m_display = nullptr;
    unsigned long m_popUp = 0;
};
