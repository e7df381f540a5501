#include "Vehicles/ShotClasses.h"

#include <iterator>

#include "Vehicles/Bonus.h"
#include "Vehicles/EmpShot.h"
#include "Vehicles/ExplosionShot.h"
#include "Vehicles/GaussShot.h"
#include "Vehicles/GibShot.h"
#include "Vehicles/MineShot.h"
#include "Vehicles/ParticleBurst.h"
#include "Vehicles/PlazmaShot.h"
#include "Vehicles/RocketShot.h"
#include "Vehicles/SimpleShot.h"
#include "Vehicles/SparksShot.h"
#include "Vehicles/SuperShot.h"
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

// Every type word in its table order.
constexpr SPShotClass kShotClasses[] = {
    {"simple", Make<CPSimpleShot>},
    {"s_explosion", MakeExplosion<CPExplosionShot::kBurning>},
    {"s_explosion1", MakeExplosion<CPExplosionShot::kSilent>},
    {"g_explosion", Make<CPGibExplosionShot>},
    {"rocket", Make<CPRocketShot>},
    {"s_rocket", Make<CPSRocketShot>},
    {"trasser", Make<CPTrasserShot>},
    {"gauss", Make<CPGaussShot>},
    {"gib", Make<CPGibShot>},
    {"gib1", Make<CPGib1Shot>},
    {"plazma", Make<CPPlazmaShot>},
    {"s_plazma", Make<CPSPlazmaShot>},
    {"sparks", Make<CPSparksShot>},
    {"blood", Make<CPParticleBurst>},
    {"oil", Make<CPParticleBurst>},
    {"alien", Make<CPParticleBurst>},
    {"mine", Make<CPMineShot>},
    {"emp", Make<CPEmpShot>},
    {"bonus", Make<CPBonus>},
    {"super", Make<CPSuperShot>},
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
