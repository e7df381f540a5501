// CPSuperShot: the player's smart bomb ("super" lines). Its launch plays its sound and tells the
// main scripts "say_super"; then a quad over the whole screen brightens from black to white,
// holds white to 1 second and fades to black by 2 seconds. The moment it is full white every
// enemy takes 100 damage, once per launch.
//
// Rules:
// - The quad covers the screen size current when the prototype was set up; its vertices are
//   written in screen pixels as drawn, whatever the object's place and turn.
#pragma once

#include <string>
#include <vector>

#include "Vehicles/Shot.h"

class CPSuperShot : public CPShot {
public:
    enum Phase : int {
        kBrightening = 0,
        kHolding = 1,
        kFading = 2,
        kDone = 3,
    };
    static constexpr int kRenderOrder = 197;
    static constexpr const char* kEffect = "super.fx";
    static constexpr float kDamage = 100.0f;
    static constexpr float kBrightenRate = 1000.0f;  // grey levels per second
    static constexpr float kFadeRate = 255.0f;
    static constexpr float kWhiteBy = 0.2f;
    static constexpr float kFadeFrom = 1.0f;
    static constexpr float kOverBy = 2.0f;

    explicit CPSuperShot(std::string shotName);
    int ObjectSize() const override { return static_cast<int>(sizeof(CPSuperShot)); }

    CPPtr<CPShot> Clone() const override;
    // True while the flash runs, false on the update it ends.
    bool Update() override;
    // Items: the sound played at launch by name; the shot's own sound.
    bool Setup(const std::vector<std::string>& items) override;
    void Launch(const SPVector3& position, const SPVector3& direction, float value, const CPPtr<CPGameObject>& owner,
                std::uint32_t extra) override;

    int GetPhase() const { return m_phase; }
    float Intensity() const { return m_intensity; }
    const CPPtr<CPRenderObject>& FlashQuad() const { return m_flashQuad; }

private:
    void BuildQuad(float width, float height);
    void SetGrey(std::uint32_t level);

    float m_timer = 0.0f;
    int m_phase = kDone;
    float m_intensity = 0.0f;
    std::string m_soundName;
    CPPtr<CPRenderObject> m_flashQuad;
};
