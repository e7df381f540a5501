// CPEmpShot: the EMP ("emp" lines). The moment it is launched it damages everything within its
// radius, the more the nearer to its centre, then stays for its lifetime as a mesh playing its
// "exp" animation, lit by a strong coloured point light. It casts no shadow.
//
// Rules:
// - An object at the centre, or straight above or below it, is damaged without a direction.
// - The damage is dealt once per launch; nothing is pushed or set on fire.
#pragma once

#include <string>
#include <vector>

#include "Platform/GfxTypes.h"
#include "Vehicles/Shot.h"

class CPEmpShot : public CPShot {
public:
    static constexpr float kColourScale = 20.0f;
    static constexpr float kLightRangeScale = 30.0f;
    static constexpr float kAnimationSpeed = 1.5f;

    explicit CPEmpShot(std::string shotName);
    int ObjectSize() const override { return static_cast<int>(sizeof(CPEmpShot)); }

    CPPtr<CPShot> Clone() const override;
    // Lights the frame; true while the time since launch has not passed the lifetime.
    bool Update() override;
    // Items: mesh name (without ".rdf"); damage per unit of distance inside the radius; light
    // colour "r,g,b"; radius; lifetime; the sound.
    bool Setup(const std::vector<std::string>& items) override;
    void Launch(const SPVector3& position, const SPVector3& direction, float value, const CPPtr<CPGameObject>& owner,
                std::uint32_t extra) override;

    float Radius() const { return m_radius; }
    float DamageRate() const { return m_damageRate; }
    const Platform::GfxLight& Light() const { return m_light; }

private:
    void DamageAround(const SPVector3& centre);

    float m_damageRate = 0.0f;
    Platform::GfxLight m_light;
    float m_timer = 0.0f;
    float m_lifetime = 0.0f;
    float m_radius = 0.0f;
    std::vector<CPPtr<CPGameObject>> m_touched;  // reused by every launch
};
