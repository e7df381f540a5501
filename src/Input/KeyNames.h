// KeyNames: the names of the keys by DirectInput key code, the vocabulary of Actions.cfg and of
// key assignment. Codes 0 to 211 have an entry ("undefined" for codes without a key, code 0
// among them); codes 212 to 255 have none, and every lookup here stays inside the table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

constexpr int kKeyNameCount = 212;

extern const std::array<const char*, kKeyNameCount> KeyNames;

// The name of the key code; "undefined" for codes without an entry.
const char* KeyName(int code);
// The first code whose name is exactly `name` ("undefined" gives 0); nothing for other names.
std::optional<std::uint8_t> FindKeyCode(std::string_view name);
