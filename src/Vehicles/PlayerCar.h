// CPPlayerCar: the player's vehicle, a game object carrying the car model, its physics body and
// physics car, and everything the car is in play: the driving inputs, three weapon slots with
// one ammunition gauge each, the turret and muzzle flares of the current weapon, the mine, the
// engine and its temperature, armour, the factors of the fitted equipment, the laser sight, the
// motor sounds and the objects the flame thrower touched.
//
// The level builds it, gives it physics and calls SelectWeapon and ApplyEquipment; then the
// level's rules call Update every frame and the scripts aim (AimAndFire) and set the inputs.
// Shots go through the weapons system by weapons.dat key, particles through the particle manager,
// and what the car asks of the level (rays, spheres, the camera's eye, the car's speed) through
// CPLevelHost.
//
// Rules:
// - Gauges are fractions of a capacity, 0 to 1, kept per slot across weapon changes; a weapon
//   refills only once exhausted, a mine stock only once locked.
// - Nothing non-finite reaches the physics or the turret: non-finite driving inputs and aim
//   points are refused, and a weapon or mine whose record cannot give a cost and a pause (no
//   record, no capacity, no rate) fires or drops nothing.
// - Once killed the car does nothing but take damage reports and input changes.
#pragma once

#include <array>
#include <string>
#include <unordered_set>
#include <vector>

#include "Core/ManagedObject.h"
#include "Scene/GameObject.h"
#include "World/ItemInfo.h"

class CNSound;
class CPRenderObject;
struct SPParticle;

class CPPlayerCar : public CPGameObject {
public:
    // How the current weapon fires.
    enum WeaponKind : int {
        kTracer = 0,         // one "trasser11"
        kDoubleGun = 1,      // one "trasser11"
        kHeavyGun = 2,       // two "trasser12", spinning barrel
        kSmartRocket = 3,    // one "srocket1"
        kRocket = 4,         // one ballistic "rocket1"
        kPlasma = 5,         // one "plazma" on the flare
        kShotgun = 6,        // a spread of "trasser13"
        kGauss = 7,          // one "gauss1"
        kFlameThrower = 8,   // "firethrower" particles
        kNoFire = 9,         // nothing
    };
    static constexpr int kNoWeapon = -1;
    static constexpr int kFlareCount = 4;
    static constexpr float kStartArmour = 100000.0f;
    static constexpr float kFittedArmour = 100.0f;
    static constexpr float kCriticalArmour = 20.0f;
    static constexpr float kHotEngine = 0.8f;
    static constexpr float kHotEnginePower = 0.4f;
    static constexpr float kFlareSeconds = 0.1f;
    static constexpr float kFlameTickSeconds = 0.2f;
    static constexpr float kLaserLength = 30.0f;
    static constexpr float kLaserHalfWidth = 0.05f;

    // Named "PLAYER"; the motor sounds are taken from the sound table and the idle one loops.
    CPPlayerCar();

    // ---- weapons (PlayerCar.cpp) ----
    // Makes the current slot's weapon the one shown, aimed and fired; nothing once dead.
    void SelectWeapon();
    // Step to the previous or next fitted weapon with a sound, then SelectWeapon.
    void SelectPrevWeapon() { StepWeapon(-1); }
    void SelectNextWeapon() { StepWeapon(+1); }
    // Fits the active configuration's engine, armour, mine, bumper and equipment; always true.
    bool ApplyEquipment();
    // The first slot of the active configuration with a weapon, or kNoWeapon.
    static int FirstFittedSlot();

    // ---- aiming and firing (PlayerCarFiring.cpp) ----
    // Turns the turret to the aim point, draws the laser sight, deals the flame's damage and
    // fires while the fire button is held. A non-finite aim point is refused.
    void AimAndFire(const SPVector3& aim, const CPPtr<CPGameObject>& target);
    // One spent cartridge case thrown out of the turret.
    static void SpawnCasing(const CPGameObject& turret);
    // The per-frame callback of a flame particle: collects what it touches.
    static void OnFlameParticle(CPManagedObject* car, SPParticle* particle);

    // ---- per frame, damage and death (PlayerCarUpdate.cpp) ----
    void Update();
    // Below this height the car has left the world: the level's only ground lies at 0 and
    // above, and a car that drove off its edge is here within a second.
    static constexpr float kFallenOutHeight = -10.0f;
    bool HasLeftWorld() const { return m_leftWorld; }
    // True while the car survives the blow.
    bool Damage(float amount);
    void Kill();
    // Stores the driving inputs, switching the motor sounds between idle and running; a
    // non-finite value leaves its input as it was.
    void SetCarParams(float throttle, float steering);

    // ---- the script functions' side ----
    // The fire button: held only with a weapon that is not exhausted.
    void SetShot(bool on);
    // The mine button: held only with a mine fitted and not refilling.
    void SetMineShot(bool on);
    // Replaces only the node that AimAndFire turns.
    void SetTurret(const CPPtr<CPGameObject>& turret) { m_turret = turret; }

    // ---- state ----
    float Throttle() const { return m_throttle; }
    float Steering() const { return m_steering; }
    int WeaponSlot() const { return m_weaponSlot; }
    void SetWeaponSlot(int slot) { m_weaponSlot = slot; }
    const std::string& WeaponName() const { return m_weaponName; }
    int GetWeaponKind() const { return m_weaponKind; }
    bool WeaponEmpty() const { return m_weaponEmpty; }
    float Ammo(int slot) const { return m_ammo[static_cast<std::size_t>(slot)]; }
    void SetAmmo(int slot, float fraction) { m_ammo[static_cast<std::size_t>(slot)] = fraction; }
    float Cooldown() const { return m_cooldown; }
    bool Firing() const { return m_firing; }
    const CPPtr<CPGameObject>& Turret() const { return m_turret; }
    const CPPtr<CPGameObject>& Flare(int index) const { return m_flares[static_cast<std::size_t>(index)]; }
    int FlareIndex() const { return m_flareIndex; }
    const SPVector3& AimPoint() const { return m_aimPoint; }
    float BarrelAngle() const { return m_barrelAngle; }
    float FlameTimer() const { return m_flameTimer; }
    std::size_t FlameTargetCount() const { return m_flameTargets.size(); }

    bool MineFitted() const { return m_mineFitted; }
    const std::string& MineKey() const { return m_mineKey; }
    const SPMineInfo& MineInfo() const { return m_mineInfo; }
    bool MineLocked() const { return m_mineLocked; }
    bool MineRequested() const { return m_mineRequested; }
    float MineCharge() const { return m_mineCharge; }
    void SetMineCharge(float fraction) { m_mineCharge = fraction; }

    float EngineTemperature() const { return m_engineTemperature; }
    bool EngineStarting() const { return m_engineStarting; }
    float Armour() const { return m_armour; }
    void SetArmour(float armour) { m_armour = armour; }
    float MaxArmour() const { return m_maxArmour; }
    bool IsDead() const { return m_dead; }

    float RepairRate() const { return m_repairRate; }
    float AmmoFactor() const { return m_ammoFactor; }
    float FireRateFactor() const { return m_fireRateFactor; }
    float RegenerationFactor() const { return m_regenerationFactor; }
    float MoneyRate() const { return m_moneyRate; }
    bool LaserFitted() const { return m_laserFitted; }
    const CPPtr<CPGameObject>& Laser() const { return m_laser; }
    CPRenderObject* LaserBody() const;

    // The ammunition model: what one shot or mine costs of its gauge, the pause after it and the
    // refill per second; 0 when the record cannot give one.
    float ShotCost() const;
    float ShotPause() const;
    float AmmoRefillPerSecond() const;
    float MineCost() const;
    float MinePause() const;
    float MineRefillPerSecond() const;

protected:
    ~CPPlayerCar() override;

private:
    struct ObjectHash {
        std::size_t operator()(const CPPtr<CPGameObject>& object) const
        {
            return std::hash<const CPGameObject*>()(object.Get());
        }
    };

    // PlayerCar.cpp
    void StepWeapon(int step);
    void FindFlares();
    void BuildLaser();
    void ApplyEquipmentKey(const std::string& key);
    void FitMine(const std::string& key);
    void FitArmour(const std::string& key);
    void ShowBumper(const std::string& key);

    // PlayerCarFiring.cpp
    void DealFlameDamage();
    // Armour gone: "player_dead" to the scripts, once a level.
    void ReportDeath();
    // A car fallen below the world stops there and dies as one whose armour is gone.
    void CatchFallOutOfWorld();
    void SpinBarrel();
    SPVector3 TurnTurret(const SPVector3& aim, const CPPtr<CPGameObject>& target);
    void DrawLaser(const SPVector3& aimDirection);
    void Fire(SPVector3 direction);
    // The next flare in turn is shown; its world position.
    SPVector3 NextFlare();
    void Spawn(const SPVector3& position, const SPVector3& direction);
    void SpawnShot(const char* key, const SPVector3& position, const SPVector3& direction,
                   const CPPtr<CPGameObject>& owner) const;
    void SpawnSpread(const char* key, const SPVector3& position, const SPVector3& direction, float roll, int count);
    void SpawnFlame(const SPVector3& position, const SPVector3& direction);
    void CollectFlameTarget(const CPPtr<CPGameObject>& object);

    // PlayerCarUpdate.cpp
    void HeatEngine(float dt);
    bool UpdateMine(float dt);
    bool RefillWeapon(float dt);
    void HideFlare(float dt);
    void FinishEngineStart();

    float m_flameTimer = 0.0f;
    float m_mineTimer = 0.0f;
    float m_mineCharge = 0.0f;
    float m_barrelAngle = 0.0f;
    float m_steering = 0.0f;
    float m_throttle = 0.0f;
    int m_weaponSlot = 0;
    std::string m_weaponName;
    bool m_weaponEmpty = false;
    bool m_mineLocked = false;
    float m_engineTemperature = 0.0f;
    CPPtr<CPGameObject> m_turret;
    std::array<CPPtr<CPGameObject>, kFlareCount> m_flares;
    int m_flareIndex = 0;
    std::string m_mineKey;
    float m_flareTimer = 0.0f;
    bool m_flareShown = false;
    SPVector3 m_aimPoint;
    std::array<float, 3> m_ammo{1.0f, 1.0f, 1.0f};
    SPWeaponInfo m_weaponInfo;
    SPMineInfo m_mineInfo;
    bool m_mineRequested = false;
    bool m_mineFitted = false;
    bool m_firing = false;
    int m_weaponKind = kNoFire;  // until a weapon is selected
    float m_cooldown = 0.0f;
    SPEngineInfo m_engineInfo;
    CPPtr<CNSound> m_motorLow;
    CPPtr<CNSound> m_motorMed;
    CPPtr<CNSound> m_motorHigh;
    CPPtr<CNSound> m_flameSound;
    bool m_engineStarting = false;
    float m_armour = kStartArmour;
    float m_maxArmour = kStartArmour;
    bool m_dead = false;
    std::unordered_set<CPPtr<CPGameObject>, ObjectHash> m_flameTargets{100};
    float m_repairRate = 0.0f;
    float m_ammoFactor = 1.0f;
    float m_fireRateFactor = 1.0f;
    float m_regenerationFactor = 1.0f;
    float m_moneyRate = 0.0f;
    bool m_laserFitted = false;
    CPPtr<CPGameObject> m_laser;
    CPPtr<CPRenderObject> m_laserBody;
    bool m_deadSent = false;
    bool m_leftWorld = false;                   // held where it fell out, not tracked
    float m_rocketElevation = 0.0f;             // of the last aim, for the rocket's direction
    std::vector<CPPtr<CPGameObject>> m_touched;  // a flame particle's sphere, reused
};

// The weapon kind of a weapons-table key.
int WeaponKindOf(const std::string& key);
