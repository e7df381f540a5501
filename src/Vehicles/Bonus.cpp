/*
 * Runs a pick-up as a small state machine driven by Update. Launch starts the waiting state, where
 * Wait counts the lifetime and tests the car's distance; a pick-up clears m_waiting, and from the
 * next Update GiveEffect takes over. Money, armour and charges are given in one call, while slow
 * motion returns true over many frames. m_timer serves both states in turn and is set to zero at
 * each change.
 */
#include "Vehicles/Bonus.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "Core/GlobalTimer.h"
#include "Core/NumberText.h"
#include "Script/ScriptManager.h"
#include "Sound/Sound.h"
#include "Vehicles/LevelHost.h"
#include "Vehicles/PlayerCar.h"
#include "Vehicles/WeaponsSystem.h"
#include "World/GameData.h"
#include "Vehicles/ShotHelpers.h"

namespace {
constexpr std::array<std::string_view, 4> kKindWords{"time", "money", "armor", "super"};

// The index found is used directly as the Kind value, so the order of kKindWords must match that
// enum.
int KindOf(const std::string& word)
{
    const auto found = std::find(kKindWords.begin(), kKindWords.end(), word);
    return found == kKindWords.end() ? CPBonus::kNoKind : static_cast<int>(found - kKindWords.begin());
}

void SetGameSpeed(float scale)
{
    CPGlobalTimer::TimeScale = scale;
    CNSound::SetFrequencyFactor(scale);
}
}  // namespace

CPBonus::~CPBonus()
{
    // m_launched matters here: a bonus of the time kind that was set up but not launched also has
    // m_waiting false, and its release must not touch the game speed.
    if (SlowMotionRuns())
        SetGameSpeed(1.0f);
}

bool CPBonus::Setup(const std::vector<std::string>& items)
{
    CopyMeshInto(*this, ShotItem(items, 1) + ".rdf");
    m_appearKey = ShotItem(items, 2);
    m_expireKey = ShotItem(items, 3);
    m_pickupKey = ShotItem(items, 4);
    m_lifetime = TextToFloat(ShotItem(items, 5));
    m_kindText = ShotItem(items, 6);
    m_kind = KindOf(m_kindText);
    return CPShot::Setup(items);
}

CPPtr<CPShot> CPBonus::Clone() const
{
    CPPtr<CPBonus> clone = MakeManaged<CPBonus>(GetName());
    CopySoundTo(*clone);
    // The timer, ramp and state flags are not copied here; Launch sets them.
    clone->CopyFrom(*this);
    clone->m_appearKey = m_appearKey;
    clone->m_expireKey = m_expireKey;
    clone->m_pickupKey = m_pickupKey;
    clone->m_lifetime = m_lifetime;
    clone->m_kind = m_kind;
    return clone;
}

void CPBonus::SpawnEffect(const std::string& key, const SPVector3& at, const SPVector3& direction)
{
    if (CPWeaponsSystem::Instance)
        CPWeaponsSystem::Instance->CreateShot(key, at, direction, -1.0f, nullptr, 0);
}

void CPBonus::Launch(const SPVector3& position, const SPVector3& direction, float value,
                     const CPPtr<CPGameObject>&, std::uint32_t extra)
{
    m_rampState = kSlowing;
    m_timeScale = 1.0f;
    m_waiting = true;
    m_launched = true;
    CPShot::Launch(position, direction, value, nullptr, extra);
    SetPosition(position);
    UpdateTransform();
    SetVisible(true);
    m_timer = 0.0f;
    SpawnEffect(m_appearKey, position, {0, 0, 1});
}

bool CPBonus::Update()
{
    return m_waiting ? Wait() : GiveEffect();
}

bool CPBonus::Wait()
{
    m_timer += CPGlobalTimer::DeltaTime;
    const SPVector3 at = GetPosition();
    // Expiry is tested before reach, so a car arriving in the very frame the lifetime ends gets
    // nothing.
    if (m_timer >= m_lifetime) {
        SpawnEffect(m_expireKey, at, {0, 0, 1});
        m_launched = false;
        return false;
    }
    const CPLevelHost* level = CPLevelHost::Current();
    const CPGameObject* car = level ? level->PlayerCar() : nullptr;
    if (!car)
        return true;
    const SPVector3 carAt = car->GetPosition();
    const float dx = carAt.x - at.x, dy = carAt.y - at.y;
    // Height is ignored and the limit is about 2.83 units: offsets of 2 and 2 give exactly 8,
    // which is still out of reach.
    if (dx * dx + dy * dy < kReachSquared) {
        SpawnEffect(m_pickupKey, at, {0, 0, 5});
        m_waiting = false;
        SetVisible(false);
        m_timer = 0.0f;
    }
    return true;
}

bool CPBonus::GiveEffect()
{
    CPGameData* game = CPGameData::Instance;
    switch (m_kind) {
    case kTime:
        return RunSlowMotion();
    case kMoney:
        if (game)
            game->SetMoney(game->Money() + kMoneyGiven);
        break;
    case kArmor:
        // Armour is capped at the car's maximum: 80 of 100 becomes 100, not 130.
        if (CPLevelHost* level = CPLevelHost::Current())
            if (auto* car = dynamic_cast<CPPlayerCar*>(level->PlayerCar()))
                car->SetArmour(std::min(car->Armour() + kArmourGiven, car->MaxArmour()));
        SendByName("gamemenu", "update_game_interface");
        break;
    case kSuper:
        // With 2 charges the count becomes 3; with 3 it stays, and the bonus is used up all the
        // same.
        if (game && game->ActiveConfig().superWeaponCount < kMostSuperCharges)
            game->SetActiveSuperWeaponCount(game->ActiveConfig().superWeaponCount + 1);
        SendByName("gamemenu", "update_game_interface");
        break;
    default:
        break;  // no kind: over at once, giving nothing
    }
    m_launched = false;
    return false;
}

bool CPBonus::RunSlowMotion()
{
    // DeltaTime is taken as slowed by the scale this bonus set last, so dividing by it gives real
    // seconds: 0.01 at scale 0.5 is 0.02. Without this the ramps and the hold would stretch with
    // the slowdown.
    const float real = m_timeScale > 0.0f ? CPGlobalTimer::DeltaTime / m_timeScale : 0.0f;
    m_timer += real;
    switch (m_rampState) {
    case kSlowing:
        m_timeScale -= kRampRate * real;
        // At 0.25 a second the scale falls from 1 to 0.5 in 2 seconds. Either test ends the ramp,
        // and the scale is then set to exactly 0.5, so rounding or a long frame leaves no error.
        if (m_timeScale < kSlowScale || m_timer >= kSlowedBy) {
            m_timeScale = kSlowScale;
            m_rampState = kHolding;
        }
        break;
    case kHolding:
        // The timer runs on from the pick-up through all three phases, so the hold itself lasts
        // about 16 seconds.
        if (m_timer >= kHeldTo)
            m_rampState = kSpeeding;
        break;
    default:
        m_timeScale += kRampRate * real;
        if (m_timeScale > 1.0f || m_timer >= kOverBy) {
            m_timeScale = 1.0f;
            // Full speed is restored before m_launched is cleared, since after that the destructor
            // no longer does it.
            SetGameSpeed(1.0f);
            m_launched = false;
            return false;
        }
        break;
    }
    SetGameSpeed(m_timeScale);
    return true;
}
