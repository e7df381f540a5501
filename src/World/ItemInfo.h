// The records of the seven item tables, one line of a table each, and their reading from the
// line's fields. The first field of a line is the item's key and is kept by the table, not by the
// record. Name and description are string-table keys; the first mission is the lowest mission at
// which the shop offers the item; the numbers are named for what the player's car makes of them.
#pragma once

#include <cstdint>
#include <string>

class SPDataFields;

// w_info.dat: key; name; price; eight numbers; description; first mission. The shop figures are
// shown by the shop alone; no game rule reads them.
struct SPWeaponInfo {
    std::string nameKey;
    std::int32_t price = 0;
    std::int32_t ammoPerShot = 0;
    float shopFigure3 = 0.0f;
    std::int32_t shopFigure4 = 0;
    float shotStrength = 0.0f;  // handed to the weapons system with each shot
    float ammoPerSecond = 0.0f;  // regained
    std::int32_t ammoCapacity = 0;
    float shotsPerSecond = 0.0f;
    float shopFigure9 = 0.0f;
    std::string descriptionKey;
    std::int32_t firstMission = 0;

    static SPWeaponInfo FromFields(const SPDataFields& fields);
};

// m_info.dat: key; name; price; seven numbers; description; first mission.
struct SPMineInfo {
    std::string nameKey;
    std::int32_t price = 0;
    std::int32_t stockPerMine = 0;
    float shopFigure3 = 0.0f;
    float stockPerSecond = 0.0f;  // regained
    std::int32_t stockCapacity = 0;
    float minesPerSecond = 0.0f;  // how many can be dropped
    float triggerRadius = 0.0f;   // an enemy this near sets a dropped mine off
    float shopFigure8 = 0.0f;
    std::string descriptionKey;
    std::int32_t firstMission = 0;

    static SPMineInfo FromFields(const SPDataFields& fields);
};

// sw_info.dat: key; name; price; description; first mission.
struct SPSuperWeaponInfo {
    std::string nameKey;
    std::int32_t price = 0;
    std::string descriptionKey;
    std::int32_t firstMission = 0;

    static SPSuperWeaponInfo FromFields(const SPDataFields& fields);
};

// b_info.dat, e_info.dat, a_info.dat: key; name; price; value; description; first mission.
// The value is the bumper's effect, the equipment's rate or factor, or the armour points.
struct SPValueItemInfo {
    std::string nameKey;
    std::int32_t price = 0;
    float value = 0.0f;
    std::string descriptionKey;
    std::int32_t firstMission = 0;
};

struct SPBumperInfo : SPValueItemInfo {
    static SPBumperInfo FromFields(const SPDataFields& fields);
};
struct SPEquipmentInfo : SPValueItemInfo {
    static SPEquipmentInfo FromFields(const SPDataFields& fields);
};
struct SPArmorInfo : SPValueItemInfo {
    static SPArmorInfo FromFields(const SPDataFields& fields);
};

// d_info.dat: key; name; price; five engine values; description; first mission.
struct SPEngineInfo {
    std::string nameKey;
    std::int32_t price = 0;
    float carParam1 = 0.0f;  // the three car parameters go to the car script at level start
    float carParam2 = 0.0f;
    float carParam3 = 0.0f;
    float heatingPerSecond = 0.0f;  // engine temperature rise under throttle
    float coolingPerSecond = 0.0f;  // engine temperature fall without throttle
    std::string descriptionKey;
    std::int32_t firstMission = 0;

    static SPEngineInfo FromFields(const SPDataFields& fields);
};
