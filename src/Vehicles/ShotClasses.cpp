/*
 * Maps a type word to a function that makes an object of the matching class, by a linear search
 * through a constant table. The object comes back with its key only; its Setup has still to be
 * called.
 */
#include "Vehicles/ShotClasses.h"

#include <iterator>

#include "Vehicles/Bonus.h"
#include "Vehicles/EmpShot.h"
#include "Vehicles/GibShot.h"
#include "Vehicles/ParticleBurst.h"
#include "Vehicles/SimpleShot.h"
#include "Vehicles/SparksShot.h"
#include "Vehicles/SuperShot.h"
#include "Vehicles/TrasserShot.h"

namespace {
// Gives each class a function of the one ShotMaker signature, so that its address can stand in the
// table.
template <class Shot>
CPPtr<CPShot> Make(const std::string& key)
{
    return MakeManaged<Shot>(key);
}

// Every type word in its table order; the classes join as they are built.
constexpr SPShotClass kShotClasses[] = {
    {"simple", Make<CPSimpleShot>},
    {"s_explosion", nullptr},
    {"s_explosion1", nullptr},
    {"g_explosion", nullptr},
    {"rocket", nullptr},
    {"s_rocket", nullptr},
    {"trasser", Make<CPTrasserShot>},
    {"gauss", nullptr},
    {"gib", Make<CPGibShot>},
    {"gib1", Make<CPGib1Shot>},
    {"plazma", nullptr},
    {"s_plazma", nullptr},
    {"sparks", Make<CPSparksShot>},
    {"blood", Make<CPParticleBurst>},
    {"oil", Make<CPParticleBurst>},
    {"alien", Make<CPParticleBurst>},
    {"mine", nullptr},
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
    // Null here means an unknown word. A known word can still carry a null maker, so callers test
    // both before making an object.
    return nullptr;
}
