// The player's car: construction, weapon selection and stepping, the ammunition model and the
// equipment fitted at level load.
#include "Vehicles/PlayerCar.h"

#include <cstdio>

#include "Render/Material.h"
#include "Render/RenderObject.h"
#include "Sound/Audio.h"
#include "Sound/SoundCache.h"
#include "Vehicles/PlayerCarShared.h"
#include "World/GameData.h"

namespace {

// Ties a weapon key to the way it fires. Several keys may share one kind, as "lgun", "mgun" and
// "mgun2x" share kTracer.
struct SPKindEntry {
    const char* key;
    int kind;
};

// Compared exactly, in this order.
constexpr SPKindEntry kWeaponKinds[] = {
    {"lgun", CPPlayerCar::kTracer},         {"ssrlauncher", CPPlayerCar::kSmartRocket},
    {"plasma", CPPlayerCar::kPlasma},       {"lgun2x", CPPlayerCar::kDoubleGun},
    {"hmgun", CPPlayerCar::kHeavyGun},      {"shotgun", CPPlayerCar::kShotgun},
    {"mgun", CPPlayerCar::kTracer},         {"mgun2x", CPPlayerCar::kTracer},
    {"gauss", CPPlayerCar::kGauss},         {"rlauncher", CPPlayerCar::kRocket},
    {"autoshotgun", CPPlayerCar::kShotgun}, {"firethrower", CPPlayerCar::kFlameThrower},
};

// A config that is not null also proves that CPGameData::Instance is set, which is why code behind
// a config check uses the instance without testing it again.
const SPCarConfig* ActiveConfig() { return CPGameData::Instance ? &CPGameData::Instance->ActiveConfig() : nullptr; }

const std::string& WeaponKeyOf(const SPCarConfig& config, int slot)
{
    // The slot is not checked here: callers must pass 0, 1 or 2.
    const std::string* keys[] = {&config.weapon1, &config.weapon2, &config.weapon3};
    return *keys[slot];
}

bool AnyWeaponFitted(const SPCarConfig& config)
{
    return !config.weapon1.empty() || !config.weapon2.empty() || !config.weapon3.empty();
}

CPPtr<CNSound> NamedSound(const char* name)
{
    return CNAudio::Instance ? CNAudio::Instance->GetSound(name) : CPPtr<CNSound>{};
}

void ShowNode(CPGameObject& car, const char* name)
{
    // A car model without the named node is left as it is.
    if (CPPtr<CPGameObject> node = car.FindChild(name))
        node->SetVisible(true);
}

}  // namespace

int WeaponKindOf(const std::string& key)
{
    for (const SPKindEntry& entry : kWeaponKinds)
        if (key == entry.key)
            return entry.kind;
    // A key missing from the table gives a weapon that can be selected but does not fire.
    return CPPlayerCar::kNoFire;
}

CPPlayerCar::CPPlayerCar()
    : CPGameObject("PLAYER"),
      m_motorLow(NamedSound("motor_low")),
      m_motorMed(NamedSound("motor_med")),
      m_motorHigh(NamedSound("motor_high"))
{
    PlayLooped(m_motorLow);
}

// The motor sounds belong to the sound table: they must not go on humming once the car is gone.
CPPlayerCar::~CPPlayerCar()
{
    StopSound(m_motorLow);
    StopSound(m_motorMed);
    StopSound(m_motorHigh);
}

CPRenderObject* CPPlayerCar::LaserBody() const { return m_laserBody.Get(); }

// ---------------------------------------------------------------------------------------------
// The ammunition model
// ---------------------------------------------------------------------------------------------

float CPPlayerCar::ShotCost() const
{
    // The cost is a share of the full magazine, not a count of rounds: 5 rounds per shot from a
    // capacity of 100 with an ammunition factor of 2 cost 5 / 200 = 0.025.
    return SafeRatio(static_cast<float>(m_weaponInfo.ammoPerShot),
                     static_cast<float>(m_weaponInfo.ammoCapacity) * m_ammoFactor);
}

// In seconds: 4 shots per second with a rate factor of 1.25 leave 1 / 5 = 0.2 between shots.
float CPPlayerCar::ShotPause() const { return SafeRatio(1.0f, m_fireRateFactor * m_weaponInfo.shotsPerSecond); }

float CPPlayerCar::AmmoRefillPerSecond() const
{
    // Also a share of the magazine, so a larger magazine fills more slowly: 10 rounds per second
    // into 100 is 0.1, but only 0.05 once the ammunition factor is 2.
    return SafeRatio(m_regenerationFactor * m_weaponInfo.ammoPerSecond,
                     static_cast<float>(m_weaponInfo.ammoCapacity) * m_ammoFactor);
}

float CPPlayerCar::MineCost() const
{
    // Uses the same scale as the weapons, where a full stock is 1: with one unit per mine, a
    // capacity of 10 and a factor of 1, each mine costs 0.1.
    return SafeRatio(static_cast<float>(m_mineInfo.stockPerMine),
                     static_cast<float>(m_mineInfo.stockCapacity) * m_ammoFactor);
}

float CPPlayerCar::MinePause() const { return SafeRatio(1.0f, m_fireRateFactor * m_mineInfo.minesPerSecond); }

float CPPlayerCar::MineRefillPerSecond() const
{
    return SafeRatio(m_regenerationFactor * m_mineInfo.stockPerSecond,
                     static_cast<float>(m_mineInfo.stockCapacity) * m_ammoFactor);
}

// ---------------------------------------------------------------------------------------------
// Weapon selection
// ---------------------------------------------------------------------------------------------

int CPPlayerCar::FirstFittedSlot()
{
    const SPCarConfig* config = ActiveConfig();
    // Without a config the loop does not start, and the result is kNoWeapon.
    for (int slot = 0; config && slot < 3; ++slot)
        if (!WeaponKeyOf(*config, slot).empty())
            return slot;
    return kNoWeapon;
}

void CPPlayerCar::SelectWeapon()
{
    if (m_dead)
        return;
    // The old turret has to be hidden before m_turret is replaced, or it would stay visible beside
    // the new one.
    if (m_turret)
        m_turret->SetVisible(false);
    const SPCarConfig* config = ActiveConfig();
    if (m_weaponSlot < 0 || m_weaponSlot > 2 || !config) {
        m_turret = nullptr;
    } else {
        m_weaponName = WeaponKeyOf(*config, m_weaponSlot);
        // The weapon key doubles as the name of the turret's node in the car model. A missing node
        // leaves no turret, but the weapon is still set up.
        m_turret = FindChild(m_weaponName);
        if (m_turret)
            m_turret->SetVisible(true);
        const SPWeaponInfo* info = CPGameData::Instance->Weapons().Find(m_weaponName);
        // An unknown weapon gets empty values, so the numbers of the previous weapon do not
        // linger.
        m_weaponInfo = info ? *info : SPWeaponInfo{};
        FindFlares();
        // A weapon whose record gives no cost or pause fires nothing rather than dividing by 0.
        const bool usable = info && info->ammoCapacity > 0 && info->shotsPerSecond > 0;
        m_weaponKind = usable ? WeaponKindOf(m_weaponName) : kNoFire;
        // Each slot keeps its own charge, so coming back to a weapon whose charge is below 0 finds
        // it still empty.
        if (m_ammo[static_cast<std::size_t>(m_weaponSlot)] < 0)
            m_weaponEmpty = true;
    }
    AimAndFire(m_aimPoint, {});
}

void CPPlayerCar::FindFlares()
{
    char base[160];
    // For "lgun" the nodes sought are flare_lgun, flare_lgun_01, flare_lgun_02 and flare_lgun_03.
    // A name too long for the buffer is cut off, not written past its end.
    std::snprintf(base, sizeof base, "flare_%s", m_weaponName.c_str());
    const char* suffixes[kFlareCount] = {"", "_01", "_02", "_03"};
    for (int i = 0; i < kFlareCount; ++i) {
        CPPtr<CPGameObject>& flare = m_flares[static_cast<std::size_t>(i)];
        // Assigned even when nothing is found, so no flare of the previous weapon remains in the
        // list.
        flare = FindChild(std::string(base) + suffixes[i]);
        if (flare)
            flare->SetVisible(false);
    }
    // Starting on the last flare means that one step forward with wrap-around arrives at the
    // first.
    m_flareIndex = kFlareCount - 1;
    m_flareShown = false;
}

void CPPlayerCar::StepWeapon(int step)
{
    const int old = m_weaponSlot;
    const SPCarConfig* config = ActiveConfig();
    // This check lets the loop below end: it stops only at a fitted slot, so at least one must
    // exist.
    if (!config || !AnyWeaponFitted(*config)) {
        m_weaponSlot = kNoWeapon;
    } else {
        do {
            // The step is meant to be 1 or -1: slot 2 plus 1 wraps to 0, and slot 0 minus 1 wraps
            // to 2. A step of 0 on an empty slot would loop for ever.
            m_weaponSlot += step;
            if (m_weaponSlot < 0)
                m_weaponSlot = 2;
            else if (m_weaponSlot > 2)
                m_weaponSlot = 0;
        } while (WeaponKeyOf(*config, m_weaponSlot).empty());
    }
    // With a single weapon fitted the search comes back to the slot it left, and the other sound
    // tells the player that nothing changed.
    if (CPPtr<CNSound> sound = NamedSound(m_weaponSlot == old ? "undo_weapon" : "change_weapon")) {
        // Quick switching can find the sound still playing, so it is rewound to be heard from its
        // start.
        if (sound->IsPlaying()) {
            sound->Stop();
            sound->Rewind();
        }
        sound->Play(0, 0);
    }
    SelectWeapon();
}

// ---------------------------------------------------------------------------------------------
// Equipment
// ---------------------------------------------------------------------------------------------

bool CPPlayerCar::ApplyEquipment()
{
    m_flameSound = CNSoundCache::Instance ? CNSoundCache::Instance->Load("fire_gun_flame.wav", false, false)
                                          : CPPtr<CNSound>{};
    m_deadSent = false;
    m_leftWorld = false;
    m_engineTemperature = 0.0f;
    BuildLaser();
    // Everything equipment can change goes back to neutral first, so nothing from an earlier
    // fitting survives when a key is no longer there. Factors return to 1 and rates to 0.
    m_repairRate = 0.0f;
    m_ammoFactor = m_fireRateFactor = m_regenerationFactor = 1.0f;
    m_moneyRate = 0.0f;
    g_DamageFactor = 1.0f;
    m_laserFitted = false;
    const SPCarConfig* config = ActiveConfig();
    if (!config)
        return true;
    ApplyEquipmentKey(config->equipment1);
    ApplyEquipmentKey(config->equipment2);
    // Must come after BuildLaser, which makes a new hidden sight, and after both equipment slots
    // have been read.
    if (m_laserFitted)
        m_laser->SetVisible(true);
    FitMine(config->mine);
    FitArmour(config->armor);
    ShowBumper(config->bumper);
    // With no engine key, or one without a record, m_engineInfo keeps the values it had.
    if (!config->engine.empty())
        if (const SPEngineInfo* engine = CPGameData::Instance->Engines().Find(config->engine))
            m_engineInfo = *engine;
    return true;
}

void CPPlayerCar::BuildLaser()
{
    m_laser = MakeManaged<CPGameObject>("laser");
    m_laser->SetKind(kStaticMesh);
    m_laserBody = MakeManaged<CPRenderObject>(m_laser.Get());
    if (CPMaterialCache::Instance)
        m_laserBody->SetMaterial(CPMaterialCache::Instance->GetMaterial(23, "trasser.fx", {"lazer.tga"}));
    // Two triangles sharing the edge from corner 0 to corner 2 make up the four-cornered sight.
    m_laserBody->Indices() = {0, 1, 2, 0, 2, 3};
    const SPVector2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const SPVector2& corner : corners) {
        SPVertex vertex;
        vertex.diffuse = 0xFFFFFFFFu;
        vertex.tex0 = corner;
        m_laserBody->Vertices().push_back(vertex);
    }
    // The sight's corners are placed in the world directly; the batch draws the world vertices.
    m_laserBody->WorldVertices() = m_laserBody->Vertices();
    m_laser->SetBody(m_laserBody);
    m_laser->UpdateTransform();
    // Shown only when the sight is fitted.
    m_laser->SetVisible(false);
}

void CPPlayerCar::ApplyEquipmentKey(const std::string& key)
{
    if (key == "laser") {
        m_laserFitted = true;
        return;
    }
    // The two arrays are matched by position, so a new key needs its target at the same index:
    // "firerate" is third in one and m_fireRateFactor third in the other.
    float* const targets[] = {&m_repairRate, &m_ammoFactor, &m_fireRateFactor, &g_DamageFactor,
                              &m_regenerationFactor, &m_moneyRate};
    const char* keys[] = {"repair", "bullets", "firerate", "damage", "regeneration", "analyzer"};
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        if (key != keys[i])
            continue;
        // The value replaces the neutral one and is not multiplied in, so the same key in both
        // slots works as it does in one. Without a record the neutral value stays.
        if (const SPEquipmentInfo* info = CPGameData::Instance->Equipment().Find(key))
            *targets[i] = info->value;
        return;
    }
}

void CPPlayerCar::FitMine(const std::string& key)
{
    if (key.empty())
        return;
    const SPMineInfo* info = CPGameData::Instance->Mines().Find(key);
    m_mineKey = key;
    m_mineInfo = info ? *info : SPMineInfo{};
    // A mine whose record gives no cost or pause is not fitted rather than dividing by 0.
    m_mineFitted = info && info->stockCapacity > 0 && info->minesPerSecond > 0;
    // A newly fitted mine starts with a full stock, 1 on the scale of MineCost.
    m_mineCharge = 1.0f;
    m_mineLocked = false;
}

void CPPlayerCar::FitArmour(const std::string& key)
{
    // This default holds both without a key and for a key that has no record. Current and greatest
    // armour are set together, so the car starts undamaged.
    m_armour = m_maxArmour = kFittedArmour;
    if (key.empty())
        return;
    if (const SPArmorInfo* info = CPGameData::Instance->Armor().Find(key))
        m_armour = m_maxArmour = info->value;
}

void CPPlayerCar::ShowBumper(const std::string& key)
{
    // Any key other than "bamper1" shows the thorned bumper, including one that is unknown.
    if (!key.empty())
        ShowNode(*this, key == "bamper1" ? "bumper1" : "bumper_thorn");
}
