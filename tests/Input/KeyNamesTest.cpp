// The key names and the scancode table that reaches them.
#include <gtest/gtest.h>

#include <SDL_scancode.h>

#include <algorithm>
#include <set>
#include <string>

#include "Input/KeyNames.h"
#include "Platform/Input/Sdl/KeyCodes.h"

TEST(KeyNamesTest, TableHasItsNamedAndUndefinedCodes)
{
    const int undefined = static_cast<int>(std::count(KeyNames.begin(), KeyNames.end(), std::string("undefined")));
    EXPECT_EQ(undefined, 94);
    const struct {
        int code;
        const char* name;
    } cases[] = {{0x00, "undefined"}, {0x01, "Esc"},       {0x29, "`"},           {0x2B, "\\"},
                 {0x37, "*"},         {0x47, "NumPad 7"},  {0x8D, "Numpad ="},    {0x9C, "NumPad Enter"},
                 {0xB3, "Numpad ,"},  {0xB5, "Numpad /"},  {0xD3, "Del"},         {0x54, "undefined"}};
    for (const auto& c : cases)
        EXPECT_STREQ(KeyName(c.code), c.name) << c.code;
    // 212 is one past the last name, 0xD3 = 211. A negative code must also give the fallback name
    // instead of being used as an index.
    for (const int outside : {-1, 212, 255, 1000})
        EXPECT_STREQ(KeyName(outside), "undefined") << outside;
}

TEST(KeyNamesTest, LookupFindsTheFirstCodeOfANameOnly)
{
    // Many codes carry this name and code 0 is the first. The result is a value that holds 0, not
    // an empty optional.
    EXPECT_EQ(FindKeyCode("undefined"), std::optional<std::uint8_t>(0));
    EXPECT_EQ(FindKeyCode("Space"), std::optional<std::uint8_t>(0x39));
    EXPECT_EQ(FindKeyCode(";"), std::optional<std::uint8_t>(0x27));
    EXPECT_EQ(FindKeyCode("Del"), std::optional<std::uint8_t>(0xD3));
    // Names match exactly: a different case, a doubled space or a trailing space finds nothing.
    for (const char* unknown : {"", "space", "LWin", "NumPad  7", "Del "})
        EXPECT_FALSE(FindKeyCode(unknown).has_value()) << unknown;
}

TEST(KeyNamesTest, EveryNamedKeyHasAScancodeAndNoScancodeLeavesTheNames)
{
    std::set<int> reached;
    // Begins one below the valid scancodes and ends one beyond them, so out-of-range input is
    // tried as well; 0 is the answer for no key.
    for (int scancode = -1; scancode <= SDL_NUM_SCANCODES; ++scancode) {
        const int code = Platform::KeyCodeFromScancode(scancode);
        if (code == 0)
            continue;
        // The bound has its own check because KeyName also answers "undefined" for codes outside
        // the table.
        ASSERT_LT(code, kKeyNameCount) << scancode;
        EXPECT_STRNE(KeyName(code), "undefined") << scancode;
        reached.insert(code);
    }
    // The PC-98 "Ax" and the J-3100 "Unlabeled" keys have no SDL scancode.
    const std::set<std::string> unreachable = {"Ax", "Unlabeled"};
    // The opposite direction: each named code must have been reached above. Code 0 is left out, as
    // it means no key.
    for (int code = 1; code < kKeyNameCount; ++code) {
        const std::string name = KeyName(code);
        if (name == "undefined" || unreachable.count(name))
            continue;
        EXPECT_TRUE(reached.count(code)) << name;
    }
    EXPECT_EQ(Platform::KeyCodeFromScancode(SDL_SCANCODE_W), 0x11);
    EXPECT_EQ(Platform::KeyCodeFromScancode(SDL_SCANCODE_KP_ENTER), 0x9C);
    EXPECT_EQ(Platform::KeyCodeFromScancode(SDL_SCANCODE_LGUI), 0);
}
