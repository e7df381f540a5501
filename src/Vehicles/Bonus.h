// CPBonus: a pick-up lying in the level for its time ("bonus" lines), taken when the player's
// car comes within reach of it on the ground. It gives what its kind says: a stretch of slow
// motion, money, armour or a super-weapon charge; an untaken one vanishes with its expire effect.
//
// Rules:
// - A bonus is taken once: from its pick-up on it only runs its kind's effect.
// - Slow motion eases the game to half speed over 2 real seconds, holds it to 18 and eases back
//   to full speed by 20, writing the global time scale and the sounds' rate every frame. A bonus
//   released while its slow motion runs (the level stopped) gives full speed back.
// - A kind word other than the four gives nothing and the bonus is over at its pick-up.
#pragma once

#include <string>
#include <vector>

#include "Vehicles/Shot.h"

class CPBonus : public CPShot {
public:
    enum Kind : int {
        kTime = 0,
        kMoney = 1,
        kArmor = 2,
        kSuper = 3,
        kNoKind = -1,
    };
    enum Ramp : int {
        kSlowing = 0,
        kHolding = 1,
        kSpeeding = 2,
    };
    static constexpr float kReachSquared = 8.0f;  // horizontal distance squared
    static constexpr float kMoneyGiven = 100.0f;
    static constexpr float kArmourGiven = 50.0f;
    static constexpr int kMostSuperCharges = 3;
    static constexpr float kSlowScale = 0.5f;
    static constexpr float kRampRate = 0.25f;  // time scale per real second
    static constexpr float kSlowedBy = 2.0f;
    static constexpr float kHeldTo = 18.0f;
    static constexpr float kOverBy = 20.0f;

    explicit CPBonus(std::string shotName) : CPShot(std::move(shotName)) {}
    int ObjectSize() const override { return static_cast<int>(sizeof(CPBonus)); }

    CPPtr<CPShot> Clone() const override;
    // True while the bonus waits or its slow motion runs.
    bool Update() override;
    // Items: mesh name (without ".rdf"); appear, expire and pick-up keys; lifetime; kind word;
    // the sound.
    bool Setup(const std::vector<std::string>& items) override;
    void Launch(const SPVector3& position, const SPVector3& direction, float value, const CPPtr<CPGameObject>& owner,
                std::uint32_t extra) override;

    int BonusKind() const { return m_kind; }
    bool IsWaiting() const { return m_waiting; }
    float TimeScaleImposed() const { return m_timeScale; }

protected:
    ~CPBonus() override;

private:
    bool Wait();
    // The kind's effect after the pick-up; false when it is over.
    bool GiveEffect();
    bool RunSlowMotion();
    bool SlowMotionRuns() const { return m_kind == kTime && !m_waiting && m_launched; }
    static void SpawnEffect(const std::string& key, const SPVector3& at, const SPVector3& direction);

    std::string m_appearKey;
    std::string m_expireKey;
    std::string m_pickupKey;
    float m_lifetime = 0.0f;
    float m_timer = 0.0f;
    bool m_waiting = false;
    bool m_launched = false;
    int m_rampState = kSlowing;
    float m_timeScale = 1.0f;
    int m_kind = kNoKind;
    std::string m_kindText;
};
