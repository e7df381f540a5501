// The file of timed input a test plays into the game: what each line becomes, in frame order
// whatever the order of the lines, and the lines that refuse the whole file; then a fuzz run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/PlaybackScript.h"
#include "Support/Fuzz.h"

namespace {
using Kind = SPPlaybackEvent::Kind;

std::optional<std::vector<SPPlaybackEvent>> Read(const std::string& text, std::string& error)
{
    // The cast is there because the reader takes its length as an int, while a string's size is a
    // wider unsigned type.
    return ReadPlaybackEvents(text.data(), static_cast<int>(text.size()), error);
}

// One event written as "frame kind x y code path".
std::string Describe(const SPPlaybackEvent& event)
{
    // The kind's numeric value picks the name, so this order has to follow the enum's: a kind put
    // in between shifts the names after it, and one past the eighth reads beyond the array.
    static const char* const kKinds[] = {"move", "down", "up", "keydown", "keyup", "char", "shot", "drive"};
    // An event without a path still gets the space before it, which is why most of the expected
    // strings end in a space.
    return std::to_string(event.frame) + " " + kKinds[static_cast<int>(event.kind)] + " " + std::to_string(event.x) +
           " " + std::to_string(event.y) + " " + std::to_string(event.code) + " " + event.path;
}
}  // namespace

TEST(PlaybackScriptTest, LinesBecomeEventsInFrameOrder)
{
    const std::string text =
        "// the settings page\n"
        "20 shot Shots\\menu.ppm\n"
        "10   click 512 416\n"
        "11 key K\n"
        "13 key Up 5\n"
        "\n"
        "12 char 27\n"
        "3 move 0 32767\n"
        "14 drive -40 25 300\n";
    std::string error;
    const auto events = Read(text, error);
    ASSERT_TRUE(events) << error;
    std::vector<std::string> described;
    for (const SPPlaybackEvent& event : *events)
        described.push_back(Describe(event));
    // The click at 10 becomes a move at 10, a press at 11 and a release at 12. A key without a
    // length is down for one frame, K from 11 to 12; Up with 5 goes from 13 to 18, so its release
    // lands after the drive of a later line. Within frame 12 the events keep the order of their
    // lines: click, key, char. The drive's third number, 300, is not part of the description and
    // so is not compared.
    const std::vector<std::string> expected = {
        "3 move 0 32767 0 ",
        "10 move 512 416 0 ",
        "11 down 0 0 0 ",  // the button after the move, before the key of a later line
        "11 keydown 0 0 37 ",
        "12 up 0 0 0 ",
        "12 keyup 0 0 37 ",
        "12 char 0 0 27 ",
        "13 keydown 0 0 200 ",
        "14 drive -40 25 300 ",
        "18 keyup 0 0 200 ",
        "20 shot 0 0 0 Shots\\menu.ppm",
    };
    EXPECT_EQ(described, expected);
}

TEST(PlaybackScriptTest, ALineThatDoesNotFitRefusesTheFile)
{
    // Several cases sit one step outside a limit, such as pixel 32768, character 256 and a hold of
    // 0 frames. The reason may be just a part of the message.
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"0 move 1 1", "a line starts with a frame"},
        {"-4 move 1 1", "a line starts with a frame"},
        {"10000001 move 1 1", "a line starts with a frame"},
        {"5", "a line starts with a frame"},
        {"[section]", "a line starts with a frame"},
        {"5x move 1 1", "a line starts with a frame"},
        {"5 move 1", "no event \"move\" with 1 arguments"},
        {"5 click 1 2 3", "no event \"click\" with 3 arguments"},
        {"5 move -1 4", "a pixel is not a number from 0 to 32767"},
        {"5 click 4 32768", "a pixel is not a number from 0 to 32767"},
        {"5 move 1.5 4", "a pixel is not a number"},
        {"5 key Kay", "no key is named Kay"},
        {"5 key undefined", "no key is named undefined"},
        {"5 key K 0", "a key is held for 1 to"},
        {"5 key K 2 3", "no event \"key\" with 3 arguments"},
        {"5 char 0", "a character is a code from 1 to 255"},
        {"5 char 256", "a character is a code from 1 to 255"},
        {"5 shot", "no event \"shot\" with 0 arguments"},
        {"5 drive 1 1", "no event \"drive\" with 2 arguments"},
        {"5 drive 1 32768 10", "a drive goes to a point of whole units"},
        {"5 drive 1 -2.5 10", "a drive goes to a point of whole units"},
        {"5 drive 1 2 0", "a drive goes to a point of whole units"},
        {"5 jump 1 1", "no event \"jump\""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Read("1 move 2 2\n" + std::string(c.line) + "\n", error)) << c.line;
        // Searching backwards from position 0 can match only at the very start, so this checks the
        // prefix.
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << c.line << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << ": " << error;
    }
}

TEST(PlaybackScriptTest, FuzzedFilesAreReadOrRefusedWithoutHarm)
{
    SPFuzzInput input;
    input.valid = "10 click 512 416\n20 key Esc\n20 char 27\n30 shot a.ppm\n40 move 0 0\n50 drive -4 9 60\n";
    // 4294967296 is 2 to the 32nd, which would wrap to 0 if it were cut to 32 bits.
    input.fragments = {"move", "click", "key", "char", "shot", "drive", " 4294967296", " -", "//", "/*", "*/", "\r\n"};
    input.symbols = "\n 0123456789/*[]";
    FuzzReader(input, [](const std::vector<char>& bytes) {
        std::string error;
        const auto events = ReadPlaybackEvents(bytes.data(), static_cast<int>(bytes.size()), error);
        if (!events) {
            EXPECT_FALSE(error.empty());
            return;
        }
        // Equal frames are allowed, since one frame can hold several events; starting at 1 lets an
        // empty list pass.
        for (std::size_t i = 1; i < events->size(); ++i)
            ASSERT_LE((*events)[i - 1].frame, (*events)[i].frame);
    });
}
