#include "Vehicles/ShotClasses.h"

#include <iterator>

#include "Vehicles/ExplosionShot.h"
#include "Vehicles/GaussShot.h"
#include "Vehicles/MineShot.h"
#include "Vehicles/PlazmaShot.h"
#include "Vehicles/RocketShot.h"
#include "Vehicles/TrasserShot.h"

namespace {
template <class Shot>
CPPtr<CPShot> Make(const std::string& key)
{
    return MakeManaged<Shot>(key);
}

template <int variant>
CPPtr<CPShot> MakeExplosion(const std::string& key)
{
    return MakeManaged<CPExplosionShot>(key, variant);
}

// Every type word in its table order; the classes join as they are built.
constexpr SPShotClass kShotClasses[] = {
    {"simple", nullptr},
    {"s_explosion", MakeExplosion<CPExplosionShot::kBurning>},
    {"s_explosion1", MakeExplosion<CPExplosionShot::kSilent>},
    {"g_explosion", Make<CPGibExplosionShot>},
    {"rocket", Make<CPRocketShot>},
    {"s_rocket", Make<CPSRocketShot>},
    {"trasser", Make<CPTrasserShot>},
    {"gauss", Make<CPGaussShot>},
    {"gib", nullptr},
    {"gib1", nullptr},
    {"plazma", Make<CPPlazmaShot>},
    {"s_plazma", Make<CPSPlazmaShot>},
    {"sparks", nullptr},
    {"blood", nullptr},
    {"oil", nullptr},
    {"alien", nullptr},
    {"mine", Make<CPMineShot>},
    {"emp", nullptr},
    {"bonus", nullptr},
    {"super", nullptr},
};
}  // namespace

const SPShotClass* FindShotClass(const std::string& typeWord)
{
    for (const SPShotClass& shotClass : kShotClasses) {
        if (typeWord == shotClass.typeWord)
            return &shotClass;
    }
    return nullptr;
}
