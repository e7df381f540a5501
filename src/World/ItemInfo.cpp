#include "World/ItemInfo.h"

#include "World/DataFields.h"

namespace {
// Columns shared by every table: 0 key, 1 name, 2 price.
constexpr std::size_t kName = 1;
constexpr std::size_t kPrice = 2;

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
    info.number2 = fields.Int(3);
    info.number3 = fields.Float(4);
    info.number4 = fields.Int(5);
    info.number5 = fields.Float(6);
    info.number6 = fields.Float(7);
    info.number7 = fields.Int(8);
    info.number8 = fields.Float(9);
    info.number9 = fields.Float(10);
    info.descriptionKey = fields.Text(11);
    info.firstMission = fields.Int(12);
    return info;
}

SPMineInfo SPMineInfo::FromFields(const SPDataFields& fields)
{
    SPMineInfo info;
    info.nameKey = fields.Text(kName);
    info.price = fields.Int(kPrice);
    info.number2 = fields.Int(3);
    info.number3 = fields.Float(4);
    info.number4 = fields.Float(5);
    info.number5 = fields.Int(6);
    info.number6 = fields.Float(7);
    info.number7 = fields.Float(8);
    info.number8 = fields.Float(9);
    info.descriptionKey = fields.Text(10);
    info.firstMission = fields.Int(11);
    return info;
}

SPSuperWeaponInfo SPSuperWeaponInfo::FromFields(const SPDataFields& fields)
{
    SPSuperWeaponInfo info;
    info.nameKey = fields.Text(kName);
    info.price = fields.Int(kPrice);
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
    info.engineValue1 = fields.Float(3);
    info.engineValue2 = fields.Float(4);
    info.engineValue3 = fields.Float(5);
    info.engineValue4 = fields.Float(6);
    info.engineValue5 = fields.Float(7);
    info.descriptionKey = fields.Text(8);
    info.firstMission = fields.Int(9);
    return info;
}
