// SPCarConfig: a car configuration of item keys (empty = nothing fitted) and the super-weapon
// count, copied by value; and its reading from a shop-preset line and from the player file.
#pragma once

#include <cstdint>
#include <string>

struct SPCarConfig {
    std::string weapon1;
    std::string weapon2;
    std::string weapon3;
    std::string equipment1;
    std::string equipment2;
    std::string bumper;
    std::string engine;
    std::string armor;
    std::string superWeapon;
    std::int32_t superWeaponCount = 0;
    std::string mine;

    bool operator==(const SPCarConfig&) const = default;

    // A shop.dat line: weapons 1 to 3, equipment 1 and 2, bumper, engine, armor, super-weapon
    // count, mine, ";"-separated, "none" for an empty slot. A count above 0 carries the super
    // weapon "smart", the only one the presets know.
    static SPCarConfig FromShopLine(const std::string& line);
    // The player file's text: one field per non-comment line, in the order weapons 1 to 3, mine,
    // armor, bumper, engine, super weapon, super-weapon count, equipment 1 and 2; "none" or a
    // missing line is an empty slot, lines after the eleventh are ignored.
    static SPCarConfig FromPlayerText(const char* data, int size);
};
