/*
 * Turns the split fields of one table line into a typed record, purely by column position.
 * CPItemTable calls FromFields for each line it reads and takes field 0 as the key itself, so the
 * readers here start at column 1. Bumpers, equipment and armour have the same columns and go
 * through one template; the other kinds each have their own mapping.
 */
#include "World/ItemInfo.h"

#include "Core/DataFields.h"

namespace {
// Columns shared by every table: 0 key, 1 name, 2 price.
constexpr std::size_t kName = 1;
constexpr std::size_t kPrice = 2;

// Info must have the members of SPValueItemInfo. A line "b1;name;250;0.5;text;3" gives price 250,
// value 0.5 and first mission 3.
template <class Info>
Info ValueItemFromFields(const SPDataFields& fields)
{
    Info info;
    info.nameKey = fields.Text(kName);
    info.price = fields.Int(kPrice);
    info.value = fields.Float(3);
    info.descriptionKey = fields.Text(4);
    info.firstMission = fields.Int(5);
    return info;
}
}  // namespace

SPWeaponInfo SPWeaponInfo::FromFields(const SPDataFields& fields)
{
    SPWeaponInfo info;
    info.nameKey = fields.Text(kName);
    info.price = fields.Int(kPrice);
    info.ammoPerShot = fields.Int(3);
    // The number in a shop figure's name is one less than its column: figure 3 is read from column
    // 4, figure 9 from column 10.
    info.shopFigure3 = fields.Float(4);
    info.shopFigure4 = fields.Int(5);
    info.shotStrength = fields.Float(6);
    info.ammoPerSecond = fields.Float(7);
    info.ammoCapacity = fields.Int(8);
    info.shotsPerSecond = fields.Float(9);
    info.shopFigure9 = fields.Float(10);
    info.descriptionKey = fields.Text(11);
    info.firstMission = fields.Int(12);
    return info;
}

SPMineInfo SPMineInfo::FromFields(const SPDataFields& fields)
{
    SPMineInfo info;
    info.nameKey = fields.Text(kName);
    info.price = fields.Int(kPrice);
    info.stockPerMine = fields.Int(3);
    info.shopFigure3 = fields.Float(4);
    info.stockPerSecond = fields.Float(5);
    info.stockCapacity = fields.Int(6);
    info.minesPerSecond = fields.Float(7);
    info.triggerRadius = fields.Float(8);
    info.shopFigure8 = fields.Float(9);
    // Mines have one number fewer than weapons, so the description and first mission sit one
    // column earlier, at 10 and 11.
    info.descriptionKey = fields.Text(10);
    info.firstMission = fields.Int(11);
    return info;
}

SPSuperWeaponInfo SPSuperWeaponInfo::FromFields(const SPDataFields& fields)
{
    SPSuperWeaponInfo info;
    info.nameKey = fields.Text(kName);
    info.price = fields.Int(kPrice);
    // No numbers follow the price here, so the description comes directly at column 3.
    info.descriptionKey = fields.Text(3);
    info.firstMission = fields.Int(4);
    return info;
}

SPBumperInfo SPBumperInfo::FromFields(const SPDataFields& fields) { return ValueItemFromFields<SPBumperInfo>(fields); }

SPEquipmentInfo SPEquipmentInfo::FromFields(const SPDataFields& fields)
{
    return ValueItemFromFields<SPEquipmentInfo>(fields);
}

SPArmorInfo SPArmorInfo::FromFields(const SPDataFields& fields) { return ValueItemFromFields<SPArmorInfo>(fields); }

SPEngineInfo SPEngineInfo::FromFields(const SPDataFields& fields)
{
    SPEngineInfo info;
    info.nameKey = fields.Text(kName);
    info.price = fields.Int(kPrice);
    info.carParam1 = fields.Float(3);
    info.carParam2 = fields.Float(4);
    info.carParam3 = fields.Float(5);
    info.heatingPerSecond = fields.Float(6);
    info.coolingPerSecond = fields.Float(7);
    info.descriptionKey = fields.Text(8);
    info.firstMission = fields.Int(9);
    return info;
}
