// The player's car once per frame (engine heat, driving inputs, mines, refills, the flare, the
// motor sounds, repair and the analyzer's money), the script buttons, damage and death.
#include <algorithm>
#include <cmath>

#include "Core/GlobalTimer.h"
#include "Script/ScriptManager.h"
#include "Vehicles/Physics.h"
#include "Vehicles/PlayerCar.h"
#include "Vehicles/PlayerCarShared.h"
#include "World/GameData.h"

void CPPlayerCar::Update()
{
    if (m_dead)
        return;
    CatchFallOutOfWorld();
    const float dt = CPGlobalTimer::DeltaTime;
    HeatEngine(dt);
    const float power = m_engineTemperature < 1.0f ? 1.0f : kHotEnginePower;
    m_cooldown -= dt;
    if (CPPhysics::Instance)
        CPPhysics::Instance->SetCarParams(*this, m_throttle * power, m_steering);
    bool refresh = m_mineFitted && UpdateMine(dt);
    if (m_weaponEmpty)
        refresh = RefillWeapon(dt) || refresh;
    if (refresh)
        RefreshGameInterface();
    HideFlare(dt);
    FinishEngineStart();
    m_armour = std::min(m_armour + dt * m_repairRate, m_maxArmour);
    if (CPGameData::Instance)
        CPGameData::Instance->SetMoney(CPGameData::Instance->Money() + dt * m_moneyRate);
}

void CPPlayerCar::HeatEngine(float dt)
{
    const float old = m_engineTemperature;
    if (std::fabs(m_throttle) > 0)
        m_engineTemperature = std::min(m_engineTemperature + dt * m_engineInfo.heatingPerSecond, 1.0f);
    else
        m_engineTemperature = std::max(m_engineTemperature - dt * m_engineInfo.coolingPerSecond, 0.0f);
    if (old < kHotEngine && m_engineTemperature >= kHotEngine)
        SendByName("gamemenu", "engine_temp", "1");
    else if (old >= kHotEngine && m_engineTemperature < kHotEngine)
        SendByName("gamemenu", "engine_temp", "0");
}

// True when the stock changed or was asked for, so that the interface shows it.
bool CPPlayerCar::UpdateMine(float dt)
{
    if (m_mineLocked) {
        m_mineCharge += MineRefillPerSecond() * dt;
        if (m_mineCharge > 1.0f) {
            m_mineCharge = 1.0f;
            m_mineLocked = false;
        }
        return true;
    }
    m_mineTimer -= dt;
    if (!m_mineRequested || m_mineTimer > 0)
        return false;
    const float cost = MineCost();
    if (m_mineCharge >= cost) {
        m_mineTimer = MinePause();
        m_mineCharge -= cost;
        // The car's +y points backward: the mine leaves behind it, pushed back and up.
        const SPMatrix& world = WorldMatrix();
        SpawnByKey(m_mineKey, Vec3TransformCoord({0, 1.8f, 1.5f}, world), Vec3TransformNormal({0, 1, 1}, world),
                   -1.0f, {}, 0);
    }
    if (m_mineCharge - cost < cost)
        m_mineLocked = true;
    return true;
}

// True when the gauge refilled.
bool CPPlayerCar::RefillWeapon(float dt)
{
    if (m_weaponSlot >= 0 && m_weaponSlot <= 2 && m_ammo[static_cast<std::size_t>(m_weaponSlot)] < 1.0f) {
        float& gauge = m_ammo[static_cast<std::size_t>(m_weaponSlot)];
        gauge = std::min(gauge + AmmoRefillPerSecond() * dt, 1.0f);
        return true;
    }
    m_weaponEmpty = false;
    return false;
}

void CPPlayerCar::HideFlare(float dt)
{
    if (!m_flareShown || m_weaponSlot < 0)
        return;
    m_flareTimer -= dt;
    if (m_flareTimer > 0)
        return;
    if (const CPPtr<CPGameObject>& flare = m_flares[static_cast<std::size_t>(m_flareIndex)])
        flare->SetVisible(false);
    m_flareShown = false;
}

void CPPlayerCar::FinishEngineStart()
{
    if (!m_engineStarting || (m_motorMed && m_motorMed->IsPlaying()))
        return;
    StopSound(m_motorMed);
    PlayLooped(m_motorHigh);
    m_engineStarting = false;
}

void CPPlayerCar::SetCarParams(float throttle, float steering)
{
    if (std::isfinite(steering))
        m_steering = steering;
    if (!std::isfinite(throttle))
        return;
    const bool wasRunning = m_throttle != 0, runs = throttle != 0;
    m_throttle = throttle;
    if (wasRunning == runs)
        return;
    if (!runs) {
        StopSound(m_motorMed);
        StopSound(m_motorHigh);
        PlayLooped(m_motorLow);
    } else {
        StopSound(m_motorHigh);
        StopSound(m_motorLow);
        PlayOnce(m_motorMed);
        m_engineStarting = true;
    }
}

void CPPlayerCar::SetShot(bool on)
{
    m_firing = on && m_weaponSlot >= 0 && !m_weaponEmpty;
    if (m_firing && m_weaponKind == kFlameThrower)
        m_flameTimer = 0.0f;
}

void CPPlayerCar::SetMineShot(bool on) { m_mineRequested = on && m_mineFitted && !m_mineLocked; }

bool CPPlayerCar::Damage(float amount)
{
    const float a = amount * (CPGameData::Instance ? CPGameData::Instance->PlayerDamageCoefficient() : 1.0f);
    // A blow that is not a number would leave the armour one for good.
    if (!std::isfinite(a))
        return !m_deadSent;
    if (m_armour > kCriticalArmour && m_armour - a <= kCriticalArmour)
        SendByName("main", "say_critical");
    m_armour -= a;
    if (m_armour < 0) {
        ReportDeath();
        return false;
    }
    RefreshGameInterface();
    return true;
}

void CPPlayerCar::ReportDeath()
{
    m_armour = 0;
    RefreshGameInterface();
    if (m_deadSent)
        return;
    if (CPScriptManager* scripts = CPScriptManager::Instance)
        scripts->SendCommandByCategory("main", "player_dead", {});
    m_deadSent = true;
}

// Left to fall, the body would drop for ever and the camera after it; parked where it fell out,
// the car waits for the scripts' answer.
void CPPlayerCar::CatchFallOutOfWorld()
{
    if (m_leftWorld || !(GetPosition().z < kFallenOutHeight))
        return;
    m_leftWorld = true;
    if (CPPhysics::Instance)
        CPPhysics::Instance->DeactivateObject(*this);
    ReportDeath();
}

void CPPlayerCar::Kill()
{
    // A wreck is not blown up twice.
    if (m_dead)
        return;
    StopSound(m_motorMed);
    StopSound(m_motorHigh);
    StopSound(m_motorLow);
    m_dead = true;
    SetVisible(false);
    SetCollision(false);
    if (Physics())
        Physics()->Disable();
    if (CPPhysics::Instance)
        CPPhysics::Instance->DeactivateObject(*this);
    SpawnByKey("player_death", GetPosition() + SPVector3{0, 0, 1.5f}, {0, 0, 10}, -1.0f, {}, 0);
    SendByName("level", "death");
}
