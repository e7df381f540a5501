/*
 * Maps key codes to names and back through one table in which a name's position is its code.
 * KeyName indexes it directly after a range check, while FindKeyCode searches it from the start,
 * so the two agree for each name that occurs once. The repeated "undefined" leads back to code 0,
 * which callers can treat as no key.
 */
#include "Input/KeyNames.h"

#include <algorithm>

// Eight names a row, so "Up", first in row 0xC8, is code 200. Inserting or removing an entry
// shifts all later codes. A list shorter than kKeyNameCount would still compile and end in null
// pointers, which the search below cannot compare.
const std::array<const char*, kKeyNameCount> KeyNames = {
    /* 0x00 */ "undefined", "Esc", "1", "2", "3", "4", "5", "6",
    /* 0x08 */ "7", "8", "9", "0", "-", "=", "Backspace", "Tab",
    /* 0x10 */ "Q", "W", "E", "R", "T", "Y", "U", "I",
    /* 0x18 */ "O", "P", "[", "]", "Enter", "LCtrl", "A", "S",
    /* 0x20 */ "D", "F", "G", "H", "J", "K", "L", ";",
    /* 0x28 */ "'", "`", "LShift", "\\", "Z", "X", "C", "V",
    /* 0x30 */ "B", "N", "M", ",", ".", "/", "RShift", "*",
    /* 0x38 */ "LAlt", "Space", "CapsLock", "F1", "F2", "F3", "F4", "F5",
    /* 0x40 */ "F6", "F7", "F8", "F9", "F10", "NumLock", "ScrollLock", "NumPad 7",
    /* 0x48 */ "NumPad 8", "NumPad 9", "NumPad -", "NumPad 4", "NumPad 5", "NumPad 6", "NumPad +", "NumPad 1",
    /* 0x50 */ "NumPad 2", "NumPad 3", "NumPad 0", "NumPad .", "undefined", "undefined", "undefined", "F11",
    /* 0x58 */ "F12", "undefined", "undefined", "undefined", "undefined", "undefined", "undefined", "undefined",
    /* 0x60 */ "undefined", "undefined", "undefined", "undefined", "F13", "F14", "F15", "undefined",
    /* 0x68 */ "undefined", "undefined", "undefined", "undefined", "undefined", "undefined", "undefined", "undefined",
    /* 0x70 */ "Kana", "undefined", "undefined", "undefined", "undefined", "undefined", "undefined", "undefined",
    /* 0x78 */ "undefined", "Convert", "undefined", "NoConvert", "undefined", "Yen", "undefined", "undefined",
    /* 0x80 */ "undefined", "undefined", "undefined", "undefined", "undefined", "undefined", "undefined", "undefined",
    /* 0x88 */ "undefined", "undefined", "undefined", "undefined", "undefined", "Numpad =", "undefined", "undefined",
    /* 0x90 */ "CircumFlex", "@", ":", "_", "Kanji", "Stop", "Ax", "Unlabeled",
    /* 0x98 */ "undefined", "undefined", "undefined", "undefined", "NumPad Enter", "RCtrl", "undefined", "undefined",
    /* 0xA0 */ "undefined", "undefined", "undefined", "undefined", "undefined", "undefined", "undefined", "undefined",
    /* 0xA8 */ "undefined", "undefined", "undefined", "undefined", "undefined", "undefined", "undefined", "undefined",
    /* 0xB0 */ "undefined", "undefined", "undefined", "Numpad ,", "undefined", "Numpad /", "undefined", "SysRq",
    /* 0xB8 */ "RAlt", "undefined", "undefined", "undefined", "undefined", "undefined", "undefined", "undefined",
    /* 0xC0 */ "undefined", "undefined", "undefined", "undefined", "undefined", "Pause", "undefined", "Home",
    /* 0xC8 */ "Up", "PgUp", "undefined", "Left", "undefined", "Right", "undefined", "End",
    /* 0xD0 */ "Down", "PgDn", "Ins", "Del",
};

const char* KeyName(int code)
{
    // Code 211 is the last with an entry; 212 and negative codes get the fallback, never a null
    // pointer.
    if (code < 0 || code >= kKeyNameCount)
        return "undefined";
    return KeyNames[static_cast<std::size_t>(code)];
}

std::optional<std::uint8_t> FindKeyCode(std::string_view name)
{
    // Characters are compared, not pointers, and case counts: "up" finds nothing.
    const auto found = std::find(KeyNames.begin(), KeyNames.end(), name);
    if (found == KeyNames.end())
        return std::nullopt;
    // The index is at most 211, so it fits the byte.
    return static_cast<std::uint8_t>(found - KeyNames.begin());
}
