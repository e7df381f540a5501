// The records of the seven item tables, one line of a table each, and their reading from the
// line's fields. The first field of a line is the item's key and is kept by the table, not by the
// record. Name and description are string-table keys; the first mission is the lowest mission at
// which the shop offers the item. The numbers keep their column numbers (price is number 1);
// the comments say what the player's car makes of them.
#pragma once

#include <cstdint>
#include <string>

class SPDataFields;

// w_info.dat: key; name; price; numbers 2 to 9; description; first mission.
struct SPWeaponInfo {
    std::string nameKey;
    std::int32_t price = 0;
    std::int32_t number2 = 0;  // ammunition used by one shot
    float number3 = 0.0f;
    std::int32_t number4 = 0;
    float number5 = 0.0f;      // value handed to the weapons system with each shot
    float number6 = 0.0f;      // ammunition regained per second
    std::int32_t number7 = 0;  // ammunition capacity
    float number8 = 0.0f;      // shots per second
    float number9 = 0.0f;
    std::string descriptionKey;
    std::int32_t firstMission = 0;

    static SPWeaponInfo FromFields(const SPDataFields& fields);
};

// m_info.dat: key; name; price; numbers 2 to 8; description; first mission.
struct SPMineInfo {
    std::string nameKey;
    std::int32_t price = 0;
    std::int32_t number2 = 0;  // stock used by one mine
    float number3 = 0.0f;
    float number4 = 0.0f;      // stock regained per second
    std::int32_t number5 = 0;  // stock capacity
    float number6 = 0.0f;      // mines dropped per second
    float number7 = 0.0f;
    float number8 = 0.0f;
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

// d_info.dat: key; name; price; engine values 1 to 5; description; first mission.
struct SPEngineInfo {
    std::string nameKey;
    std::int32_t price = 0;
    float engineValue1 = 0.0f;  // values 1 to 3 go to the car script at level start
    float engineValue2 = 0.0f;
    float engineValue3 = 0.0f;
    float engineValue4 = 0.0f;  // engine temperature rise per second under throttle
    float engineValue5 = 0.0f;  // engine temperature fall per second without throttle
    std::string descriptionKey;
    std::int32_t firstMission = 0;

    static SPEngineInfo FromFields(const SPDataFields& fields);
};
