/*
 * Builds a car configuration from two text layouts with different field orders, a one-line shop
 * preset and the line-by-line player file. Each reader uses a table of pointers that maps a
 * position in the text to a field, so the order of a table is the file format.
 */
#include "World/CarConfig.h"

#include <array>

#include "Core/DataFields.h"
#include "Core/TextReader.h"

namespace {
// Item keys in presets and the player file write an empty slot as "none".
std::string KeyOrEmpty(const std::string& text) { return text == "none" ? std::string() : text; }
}  // namespace

SPCarConfig SPCarConfig::FromShopLine(const std::string& line)
{
    const SPDataFields fields(line, ";");
    SPCarConfig config;
    std::string* const slots[] = {&config.weapon1,    &config.weapon2, &config.weapon3, &config.equipment1,
                                  &config.equipment2, &config.bumper,  &config.engine,  &config.armor};
    std::size_t index = 0;
    for (std::string* slot : slots)
        *slot = KeyOrEmpty(fields.Text(index++));
    // The loop has taken fields 0 to 7, which leaves the count at 8 and the mine at 9.
    config.superWeaponCount = fields.Int(8);
    if (config.superWeaponCount > 0)
        config.superWeapon = "smart";
    config.mine = KeyOrEmpty(fields.Text(9));
    return config;
}

SPCarConfig SPCarConfig::FromPlayerText(const char* data, int size)
{
    constexpr std::size_t kLines = 11;
    constexpr std::size_t kCountLine = 8;
    std::array<std::string, kLines> lines;
    CPTextReader reader(data, size);
    for (std::string& line : lines)
        if (!reader.NextLine(line))
            break;

    SPCarConfig config;
    std::string* const slots[kLines] = {&config.weapon1, &config.weapon2,     &config.weapon3, &config.mine,
                                        &config.armor,   &config.bumper,      &config.engine,  &config.superWeapon,
                                        nullptr,         &config.equipment1, &config.equipment2};
    for (std::size_t i = 0; i < kLines; ++i)
        if (slots[i])
            *slots[i] = KeyOrEmpty(lines[i]);
    config.superWeaponCount = TextToInt(lines[kCountLine]);
    return config;
}
