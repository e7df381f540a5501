// CPTrasserShot: the tracer bullet of the car's guns and the enemies' ones ("trasser" lines). It
// is drawn as one textured quad between a tail and a head, turned towards the camera. The head
// flies along the launch direction and tests the level in front of it every frame; the tail
// follows at 99 percent of its speed. A hit pushes the hit object's rigid body, damages it (a
// player tracer whatever it hits, an enemy tracer only the player's car), spawns the impact key at
// the hit point facing out of the surface and stops the head; the tail then runs on until it has
// caught up, and the tracer is finished. Past its range the flight ends the same way, without a hit.
//
// Rules:
// - The tracer writes the quad's world-space vertices itself and clears its transform-changed
//   flag, so the render body draws them as written.
// - Data that would keep a tracer alive for ever is not taken: a speed below one unit per second
//   makes tracers that end on their first update, unseen; a negative range is 150 and a range
//   beyond 1000 is 1000, so every flight ends within a bounded distance; a negative half width is
//   0, so the tail's counter never starts below the head's and the tail catches up.
#pragma once

#include <string>
#include <vector>

#include "Vehicles/FlyingShot.h"

class CPTrasserShot : public CPFlyingShot {
public:
    static constexpr float kDefaultRange = 150.0f;
    static constexpr float kLongestRange = 1000.0f;
    static constexpr float kTailPace = 0.99f;
    static constexpr float kImpulseScale = 3.0f;
    // The streak's length at launch in half widths, for a player's and an enemy's tracer.
    static constexpr float kPlayerStreak = 32.0f;
    static constexpr float kEnemyStreak = 8.0f;

    enum State : int {
        kFlying = 0,  // the head moves and tests the level
        kEnding = 1,  // the head is still, the tail catches up
    };

    explicit CPTrasserShot(std::string shotName);
    int ObjectSize() const override { return static_cast<int>(sizeof(CPTrasserShot)); }

    // A tracer with this one's sound, quad and parameters.
    CPPtr<CPShot> Clone() const override;
    // True while flying and while the tail catches up; false on the update it has caught up.
    bool Update() override;
    // Items: player or "enemy"; speed; damage; half width; texture; effect; render order;
    // impact key; impulse; range; the sound.
    bool Setup(const std::vector<std::string>& items) override;
    // Starts at the position with the streak behind it; a value of 0 or more is the damage.
    void Launch(const SPVector3& position, const SPVector3& direction, float value, const CPPtr<CPGameObject>& owner,
                std::uint32_t extra) override;

    float Range() const { return m_range; }
    int GetState() const { return m_state; }
    const SPVector3& Tail() const { return m_tail; }
    const CPPtr<CPRenderObject>& Quad() const { return m_quad; }

private:
    bool Fly();
    bool CatchUp();
    // Moves the head and the tail on by the head's distance.
    void Advance(float distance);
    void Hit(const SPRayQuery& query, CPGameObject* owner);
    // Writes the quad between the tail and the head, across the line of sight.
    void BuildStreak();

    float m_headDistance = 0.0f;
    float m_tailDistance = 0.0f;
    float m_fadeLength = 0.0f;
    std::string m_impactKey;
    std::string m_textureName;
    std::string m_effectName;
    int m_renderOrder = 0;
    SPVector3 m_tail;
    float m_size = 0.0f;
    int m_state = kFlying;
    float m_impulse = 0.0f;
    float m_range = kDefaultRange;
    CPPtr<CPRenderObject> m_quad;
};
