// The plasma gun's two stages. CPPlazmaShot ("plazma" lines) is the charge: a swarm of animated
// glowing sprites riding on its owner (the car's muzzle flare), drawing in toward its centre and
// growing opaque while the charge time runs, then firing its projectile by key along the owner's
// firing direction. CPSPlazmaShot ("s_plazma" lines) is the projectile: a camera-facing square
// flying straight at its speed that pushes, damages and spawns its impact by key where it hits,
// and ends with its impact after 150 units.
//
// Rules:
// - The charge's position and direction are in its owner's frame: the owner's world matrix is
//   the charge's parent matrix every update. A charge whose owner is empty, or held by nothing but
//   the charge (the car it sat on has gone), is finished without firing.
// - No charge or projectile lives for ever: a charge time outside [0, kLongestCharge] or not a
//   number is held within it; a projectile slower than kSlowestSpeed ends at once and one faster
//   than kFastestSpeed is held there; sprite counts and sheet sides are bounded, and an empty
//   sheet or a frame time not above 0 shows frame 0; each with a log line.
#pragma once

#include <string>
#include <vector>

#include "Render/Sprite.h"
#include "Vehicles/FlyingShot.h"
#include "Vehicles/ShotHelpers.h"

class CPPlazmaShot : public CPShot {
public:
    static constexpr float kLongestCharge = 30.0f;
    static constexpr int kMostSprites = 64;
    static constexpr int kMostSheetSide = 64;

    explicit CPPlazmaShot(std::string shotName) : CPShot(std::move(shotName)) {}
    int ObjectSize() const override { return static_cast<int>(sizeof(CPPlazmaShot)); }

    CPPtr<CPShot> Clone() const override;
    // True while charging; false once it has fired or when its owner is gone.
    bool Update() override;
    // Items: charge time; radius; sprites; render order offset; texture; effect; sprite size;
    // sheet columns; rows; seconds a frame; projectile key; the sound.
    bool Setup(const std::vector<std::string>& items) override;
    // Sits on the owner at the position, in the owner's frame; the value is not used.
    void Launch(const SPVector3& position, const SPVector3& direction, float value, const CPPtr<CPGameObject>& owner,
                std::uint32_t extra) override;

    float Elapsed() const { return m_elapsed; }
    float ChargeTime() const { return m_chargeTime; }
    int FrameCount() const { return static_cast<int>(m_frameTable.size()); }
    const std::vector<CPPtr<CPSprite>>& Sprites() const { return m_sprites; }
    const CPPtr<CPGameObject>& Owner() const { return m_owner; }

private:
    bool OwnerGone() const;
    int CurrentFrame() const;
    void ShowFrame(CPSprite& sprite, int frame) const;
    void Fire();

    std::string m_projectileKey;
    float m_elapsed = 0.0f;
    float m_chargeTime = 0.0f;
    float m_radius = 0.0f;
    float m_frameTime = 0.0f;
    std::vector<SPTextureRect> m_frameTable;
    std::vector<CPPtr<CPSprite>> m_sprites;
    CPPtr<CPGameObject> m_owner;
};

class CPSPlazmaShot : public CPFlyingShot {
public:
    static constexpr float kRange = 150.0f;
    static constexpr float kImpulse = 150.0f;
    static constexpr float kFastestSpeed = 10000.0f;

    explicit CPSPlazmaShot(std::string shotName);
    int ObjectSize() const override { return static_cast<int>(sizeof(CPSPlazmaShot)); }

    CPPtr<CPShot> Clone() const override;
    // True while flying; false on the update it hits something or passes its range.
    bool Update() override;
    // Items: player or "enemy"; speed; damage; half side; texture; effect; render order; five
    // items not used; impact key; the sound.
    bool Setup(const std::vector<std::string>& items) override;
    // Flies from the position along the direction; the value goes on to the impact.
    void Launch(const SPVector3& position, const SPVector3& direction, float value, const CPPtr<CPGameObject>& owner,
                std::uint32_t extra) override;

    float Distance() const { return m_distance; }
    const CPPtr<CPRenderObject>& Square() const { return m_square; }

private:
    void Hit(const SPRayQuery& query);
    void BuildSquare();

    float m_size = 0.0f;
    float m_distance = 0.0f;
    std::string m_impactKey;
    CPPtr<CPRenderObject> m_square;
};
