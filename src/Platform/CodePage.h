// Conversion between UTF-8 and the game's 8-bit texts in Windows code page 1251.
#pragma once

#include <string>
#include <string_view>

namespace Platform {

// Characters without a code-page-1251 byte are dropped.
std::string Utf8ToCp1251(std::string_view utf8);
std::string Cp1251ToUtf8(std::string_view text);

}  // namespace Platform
