/*
 * Turns the text of a playback into a list of events sorted by frame. Each line is split at
 * blanks, its frame is checked, and its remaining fields become one to three events, since a click
 * or a key also brings later events of its own. The first line that does not fit ends the reading
 * with a numbered reason and no events. The sort comes last because those later events can lie
 * beyond the frames of the following lines.
 */
#include "Game/PlaybackScript.h"

#include <algorithm>
#include <charconv>

#include "Core/TextReader.h"
#include "Core/Tokenizer.h"
#include "Input/KeyNames.h"

namespace {
using Kind = SPPlaybackEvent::Kind;

constexpr int kLastFrame = 10'000'000;
constexpr int kLastPixel = 32767;
constexpr int kFarthestPoint = 32767;
constexpr int kLeftButton = 0;

std::optional<int> Number(const std::string& field, int least, int most)
{
    int value = 0;
    const char* end = field.data() + field.size();
    const auto [stop, failure] = std::from_chars(field.data(), end, value);
    // The whole field must be a number: "12x" stops before the end, and an empty field or a value
    // too large for int sets the failure.
    if (failure != std::errc() || stop != end || value < least || value > most)
        return std::nullopt;
    return value;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    CPTokenizer tokenizer(line, " ", false);
    // Empty tokens are dropped, so extra blanks between fields do not shift the arguments.
    for (std::string field; tokenizer.Next(field);)
        if (!field.empty())
            fields.push_back(field);
    return fields;
}

// The events of one line after its frame, or the reason it does not fit.
bool AddLineEvents(int frame, const std::vector<std::string>& fields, std::vector<SPPlaybackEvent>& events,
                   std::string& error)
{
    const std::string& what = fields[1];
    // The caller passes at least two fields, so this unsigned subtraction cannot wrap.
    const std::size_t arguments = fields.size() - 2;
    if ((what == "move" || what == "click") && arguments == 2) {
        const std::optional<int> x = Number(fields[2], 0, kLastPixel), y = Number(fields[3], 0, kLastPixel);
        if (!x || !y) {
            error = "a pixel is not a number from 0 to 32767";
            return false;
        }
        events.push_back({frame, Kind::Move, *x, *y, 0, {}});
        if (what == "click") {
            // A click at frame 10 moves at 10, presses at 11 and releases at 12; the button events
            // carry no position and rely on that move.
            events.push_back({frame + 1, Kind::ButtonDown, 0, 0, kLeftButton, {}});
            events.push_back({frame + 2, Kind::ButtonUp, 0, 0, kLeftButton, {}});
        }
        return true;
    }
    if (what == "key" && (arguments == 1 || arguments == 2)) {
        const std::optional<std::uint8_t> code = FindKeyCode(fields[2]);
        // "undefined" is found in the key table as code 0, so it is refused like an unknown name.
        if (!code || *code == 0) {
            error = "no key is named " + fields[2];
            return false;
        }
        const std::optional<int> held = arguments == 2 ? Number(fields[3], 1, kLastFrame) : std::optional<int>(1);
        if (!held) {
            error = "a key is held for 1 to " + std::to_string(kLastFrame) + " frames";
            return false;
        }
        events.push_back({frame, Kind::KeyDown, 0, 0, *code, {}});
        // "5 key Up 3" presses at frame 5 and releases at frame 8.
        events.push_back({frame + *held, Kind::KeyUp, 0, 0, *code, {}});
        return true;
    }
    if (what == "char" && arguments == 1) {
        const std::optional<int> code = Number(fields[2], 1, 255);
        if (!code) {
            error = "a character is a code from 1 to 255";
            return false;
        }
        events.push_back({frame, Kind::Char, 0, 0, *code, {}});
        return true;
    }
    if (what == "drive" && arguments == 3) {
        const std::optional<int> x = Number(fields[2], -kFarthestPoint, kFarthestPoint),
                                 y = Number(fields[3], -kFarthestPoint, kFarthestPoint),
                                 frames = Number(fields[4], 1, kLastFrame);
        if (!x || !y || !frames) {
            error = "a drive goes to a point of whole units from -32767 to 32767 for 1 to " +
                    std::to_string(kLastFrame) + " frames";
            return false;
        }
        events.push_back({frame, Kind::Drive, *x, *y, *frames, {}});
        return true;
    }
    if (what == "shot" && arguments == 1) {
        events.push_back({frame, Kind::Shot, 0, 0, 0, fields[2]});
        return true;
    }
    error = "no event \"" + what + "\" with " + std::to_string(arguments) + " arguments";
    return false;
}
}  // namespace

std::optional<std::vector<SPPlaybackEvent>> ReadPlaybackEvents(const char* data, int size, std::string& error)
{
    std::vector<SPPlaybackEvent> events;
    CPTextReader reader(data, size);
    for (std::string line; reader.NextLine(line);) {
        const std::vector<std::string> fields = Fields(line);
        const std::optional<int> frame = fields.size() >= 2 ? Number(fields[0], 1, kLastFrame) : std::nullopt;
        // This text stands when the frame or the field count is wrong; AddLineEvents replaces it
        // whenever it returns false.
        std::string reason = "a line starts with a frame from 1 and an event";
        if (!frame || !AddLineEvents(*frame, fields, events, reason)) {
            error = "line " + std::to_string(reader.LineCount()) + ": " + reason;
            return std::nullopt;
        }
    }
    // A click at 10 followed by a line for 11 puts the press, added earlier, ahead of that line's
    // event.
    std::stable_sort(events.begin(), events.end(),
                     [](const SPPlaybackEvent& a, const SPPlaybackEvent& b) { return a.frame < b.frame; });
    return events;
}
