// CPParticleBurst: the fan of drop chains thrown from where an enemy bleeds or bursts ("blood",
// "oil" and "alien" lines, alike but for their parameters). Its launch lays every chain's drops
// at once; it is finished at its first update, has no sound, no damage and no light.
//
// Rules:
// - A chain advances by steps of up to the largest size: with a largest size of 0 or below no
//   chain could advance, so the burst lays no drops.
// - A chain count of 0 or below lays no chains; one above kMostChains is cut to it with a log
//   line, and a chain lays at most kMostDrops drops, so that no data can stall a frame.
#pragma once

#include <string>
#include <vector>

#include "Render/ParticleDesc.h"
#include "Vehicles/Shot.h"

class CPParticleBurst : public CPShot {
public:
    static constexpr float kLongestChain = 2.5f;
    static constexpr float kGravity = -9.0f;
    static constexpr float kShortestDropLife = 20.0f;
    static constexpr float kLongestDropLife = 25.0f;
    static constexpr int kDropVariants = 4;
    static constexpr int kMostChains = 100;
    static constexpr int kMostDrops = 100;

    explicit CPParticleBurst(std::string shotName) : CPShot(std::move(shotName)) {}
    int ObjectSize() const override { return static_cast<int>(sizeof(CPParticleBurst)); }

    CPPtr<CPShot> Clone() const override;
    bool Update() override { return false; }
    // Items: the drops' template; a spare text; chain count; smallest and largest size; the fan's
    // full angle in degrees.
    bool Setup(const std::vector<std::string>& items) override;
    void Launch(const SPVector3& position, const SPVector3& direction, float value, const CPPtr<CPGameObject>& owner,
                std::uint32_t extra) override;

    const std::string& TemplateName() const { return m_drop.name; }
    int ChainCount() const { return m_chainCount; }
    float SizeMin() const { return m_sizeMin; }
    float SizeMax() const { return m_sizeMax; }
    float SpreadDegrees() const { return m_spreadDegrees; }

private:
    // Lays one chain's drops from the position along the unit direction.
    void LayChain(const SPVector3& position, const SPVector3& along, float size);

    SPParticleDesc m_drop;  // reused for every drop
    std::string m_spareText;
    int m_chainCount = 0;
    float m_sizeMin = 0.0f;
    float m_sizeMax = 0.0f;
    float m_spreadDegrees = 0.0f;
};
