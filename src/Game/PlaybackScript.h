// PlaybackScript: the file of timed input that a test plays into the real game (ScriptedSession).
// One event a line, "<frame> <what> [arguments]", separated by blanks, frames counted from 1:
//
//   move X Y    the mouse pointer to window pixel (X, Y)
//   click X Y   the pointer there; the left button pressed the next frame, released the one after
//   key NAME [N]  the key of that name (the names of Actions.cfg) down, and up N frames later
//               (the next frame without N)
//   char CODE   a typed character, code 1 to 255, as the window hands it on
//   shot PATH   the picture on the screen as the frame begins, written to PATH (binary PPM)
//   drive X Y N the player's car steered by the arrow keys toward the level point (X, Y), whole
//               units from -32767 to 32767, for at most N frames or until it is within reach
//
// Comments and blank lines follow the rules of every text format. A line that does not fit
// refuses the whole file, so a test never plays half of what it meant.
#pragma once

#include <optional>
#include <string>
#include <vector>

//==================================================================================================
// SPPlaybackEvent
//==================================================================================================
struct SPPlaybackEvent {
    enum class Kind {
        Move,        // the pointer to (x, y)
        ButtonDown,  // mouse button `code` pressed
        ButtonUp,    // and released
        KeyDown,     // key code `code` pressed
        KeyUp,       // and released
        Char,        // character `code` typed
        Shot,        // the shown picture written to `path`
        Drive,       // the car steered toward (x, y) for at most `code` frames
    };

    int frame = 0;
    Kind kind = Kind::Move;
    int x = 0;
    int y = 0;
    int code = 0;
    std::string path;
};

// The events in frame order, those of one frame in the order of the file; nothing, with the line
// and the reason in `error`, when a line does not fit.
std::optional<std::vector<SPPlaybackEvent>> ReadPlaybackEvents(const char* data, int size, std::string& error);
