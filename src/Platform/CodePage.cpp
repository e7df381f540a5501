/*
 * Converts text between UTF-8 and code page 1251 through iconv, skipping what cannot be converted
 * rather than failing. The result is empty if iconv offers no such converter.
 */
#include "Platform/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace Platform {
namespace {
std::string Convert(std::string_view input, const char* to, const char* from)
{
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string output;
    std::vector<char> buffer(input.size() * 4 + 16);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    while (inLeft > 0) {
        char* out = buffer.data();
        size_t outLeft = buffer.size();
        const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
        output.append(buffer.data(), buffer.size() - outLeft);
        if (result != static_cast<size_t>(-1))
            continue;
        // The buffer filled up. Its content is already appended and iconv has moved `in` past what
        // it consumed, so the next pass resumes there.
        if (errno == E2BIG)
            continue;
        if (errno == EINVAL)
            break;  // a truncated sequence at the end
        // An unconvertible or invalid sequence: skip one whole UTF-8 character or one byte.
        size_t skip = 1;
        const auto lead = static_cast<unsigned char>(*in);
        // Only UTF-8 input has multi-byte characters, and the lead byte gives their length: 0xE4
        // skips 3 bytes, so no continuation bytes are left to fail again.
        if (from[0] == 'U' && lead >= 0xC0)
            skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        skip = std::min(skip, inLeft);
        in += skip;
        inLeft -= skip;
    }
    iconv_close(converter);
    return output;
}
}  // namespace

std::string Utf8ToCp1251(std::string_view utf8) { return Convert(utf8, "CP1251", "UTF-8"); }

std::string Cp1251ToUtf8(std::string_view text) { return Convert(text, "UTF-8", "CP1251"); }

}  // namespace Platform
