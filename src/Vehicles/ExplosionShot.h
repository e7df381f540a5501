// CPExplosionShot and CPGibExplosionShot: the explosions a rocket, a mine, an enemy's end or any
// shot naming an explosion key spawns ("s_explosion", "s_explosion1", "g_explosion" lines). All
// their work in the world happens at launch: burst and smoke particles and a lasting ground
// particle, debris shots by key, and the blast, which pushes and damages every rigid body within
// one and a half radii by how deep inside it lies (the first variant also sets what it touches on
// fire and lets the hit objects' scripts hear of the damage). Then a fireball of stacked
// camera-facing sprites plays its sprite sheet once, with a glow and a point light fading out over
// the first 0.4 seconds; the gib explosion also throws mesh pieces that spin away trailing
// particles.
//
// Rules:
// - An explosion launched from inside another one's launch (its debris, or an object its blast
//   destroys that explodes in turn) goes on the chain; a chain deeper than kDeepestChain shows its
//   fireball but spawns no debris and has no blast, so chain reactions end within one frame.
// - Data that would keep an explosion alive for ever or make it boundless is not taken: an empty
//   sprite sheet, or a rate too slow to play it within kLongestLife, ends it on its first update;
//   sheet sides, radii and counts are held within bounds; each with a log line.
#pragma once

#include <string>
#include <vector>

#include "Platform/GfxTypes.h"
#include "Render/ParticleDesc.h"
#include "Vehicles/Shot.h"
#include "Vehicles/ShotHelpers.h"

class CPMaterial;
class CPSprite;

class CPExplosionShot : public CPShot {
public:
    enum Variant : int {
        kBurning = 0,  // damage is told to scripts, what is hit catches fire
        kSilent = 1,   // damage without the script message, nothing burns
    };

    static constexpr float kBlastScale = 1.5f;
    static constexpr float kImpulseScale = 3.0f;
    static constexpr float kGlowSeconds = 0.4f;
    static constexpr float kGlowLift = 10.0f;
    static constexpr float kGlowScale = 7.0f;
    static constexpr int kDeepestChain = 4;
    static constexpr int kMostLayers = 32;
    static constexpr int kMostParticles = 256;
    static constexpr int kMostSheetSide = 64;
    static constexpr float kLongestLife = 30.0f;
    static constexpr float kLargestRadius = 1000.0f;

    CPExplosionShot(std::string shotName, int variant);
    int ObjectSize() const override { return static_cast<int>(sizeof(CPExplosionShot)); }

    CPPtr<CPShot> Clone() const override;
    // True while the sprite sheet plays; false once it has played.
    bool Update() override;
    // Items: layer texture; debris keys ("," between); spare text; debris speed; push; damage per
    // unit of depth; sheet columns; rows; frames per second; radius; layers; size step; height
    // step; light colour "r,g,b"; burst template; burst count; plume template; plume count; ground
    // template; the sound.
    bool Setup(const std::vector<std::string>& items) override;
    // Does all the world effects at the position; the direction places the light behind it.
    void Launch(const SPVector3& position, const SPVector3& direction, float value, const CPPtr<CPGameObject>& owner,
                std::uint32_t extra) override;

    int GetVariant() const { return m_variant; }
    float BlastRadius() const { return kBlastScale * m_radius; }
    int Frame() const { return m_frame; }
    int FrameCount() const { return static_cast<int>(m_frameTable.size()); }
    float FramesPerSecond() const { return m_framesPerSecond; }
    const std::vector<std::string>& DebrisKeys() const { return m_debrisKeys; }
    const Platform::GfxLight& Light() const { return m_light; }
    const std::vector<CPPtr<CPSprite>>& LayerSprites() const { return m_layerSprites; }
    const CPPtr<CPSprite>& GlowSprite() const { return m_glowSprite; }
    const CPPtr<CPGameObject>& GlowObject() const { return m_glowObject; }

protected:
    // The clone's sound, game-object part, parameters and its own layer and glow sprites, which
    // are the last of its children.
    void CopyExplosionTo(CPExplosionShot& clone) const;

private:
    void ReadItems(const std::vector<std::string>& items);
    void BuildLight(const std::string& colour);
    void BuildLayers(const CPPtr<CPMaterial>& material, float sizeStep, float heightStep);
    void BuildGlow(float size);
    void FaceEye();
    void SpawnBursts(const SPVector3& centre);
    void SpawnPlume(const SPVector3& centre);
    void SpawnDebris(const SPVector3& centre);
    void Blast(const SPVector3& centre);
    void PushAndDamage(CPGameObject& object, const SPVector3& centre, float blastRadius);
    void SpawnGroundMark(const SPVector3& centre);
    void ShowLightAndGlow();

    std::vector<std::string> m_debrisKeys;
    float m_debrisSpeed = 0.0f;
    float m_pushStrength = 0.0f;
    float m_damageRate = 0.0f;
    Platform::GfxColorValue m_lightColour;
    Platform::GfxLight m_light;
    float m_framesPerSecond = 0.0f;
    int m_frame = 0;
    float m_elapsed = 0.0f;
    int m_layerCount = 0;
    std::string m_spareText;
    std::vector<CPPtr<CPSprite>> m_layerSprites;
    CPPtr<CPSprite> m_glowSprite;
    CPPtr<CPGameObject> m_glowObject;
    std::vector<SPTextureRect> m_frameTable;
    float m_radius = 0.0f;
    std::string m_groundTemplate;
    std::string m_plumeTemplate;
    int m_plumeCount = 0;
    std::string m_burstTemplate;
    int m_burstCount = 0;
    int m_variant = kBurning;
    // The objects the blast touches, kept between launches so the list is not rebuilt.
    std::vector<CPPtr<CPGameObject>> m_inBlast;
    SPParticleDesc m_particle;
};

class CPGibExplosionShot : public CPExplosionShot {
public:
    static constexpr float kTrailSeconds = 0.04f;

    explicit CPGibExplosionShot(std::string shotName);
    int ObjectSize() const override { return static_cast<int>(sizeof(CPGibExplosionShot)); }

    CPPtr<CPShot> Clone() const override;
    bool Update() override;
    // Item 1: the gibs' mesh names ("," between); the explosion's items follow.
    bool Setup(const std::vector<std::string>& items) override;
    // The explosion, then every gib thrown from its centre with a spin of its own.
    void Launch(const SPVector3& position, const SPVector3& direction, float value, const CPPtr<CPGameObject>& owner,
                std::uint32_t extra) override;

    std::size_t GibCount() const { return m_gibOffsets.size(); }
    const std::vector<SPVector3>& GibOffsets() const { return m_gibOffsets; }

private:
    void SizeGibs(std::size_t count);
    void PlaceGib(std::size_t gib);

    std::vector<SPVector3> m_gibAngles;
    std::vector<SPVector3> m_gibSpin;
    std::vector<SPVector3> m_gibOffsets;
    std::vector<SPVector3> m_gibVelocities;
    float m_trailTimer = 0.0f;
    SPParticleDesc m_trail;
};
