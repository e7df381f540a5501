// CPSpotEmitter: the render object of one spots.dat template: flat stains on the ground (blood,
// oil, skid traces). A spot's quad is built once when the spot is added, lying at height 0.5
// and turned about the vertical axis; it never moves or grows. A spot fades over the last 40
// percent of its life and is dropped once the camera's eye is more than 80 units away from it
// in x or in y.
//
// Rules: the quads follow the spot list one to one, in the same order. A spot's velocity holds
// its sheet frame (x, wrapped round the sheet) and its turn in radians (z). Spots ignore the key
// list, growth, acceleration, their chain and their callback. Without a camera the distance rule
// is not applied.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Render/ParticleEmitter.h"

class CPSpotEmitter : public CPParticleEmitter {
public:
    static constexpr float kDropDistance = 80.0f;  // from the eye, in x or in y
    static constexpr float kHeight = 0.5f;

    CPSpotEmitter() = default;

    // The spots' quads in list order with this frame's colours.
    bool Fill(SPVertex* vertices, std::uint16_t* indices, std::uint16_t base) override;
    // Drops spots far from the eye or past their life; ages the others.
    void Update() override;
    // Builds the spot's quad and takes the spot into the list.
    void AddParticle(SPParticle particle) override;
    void Clear() override;

    const std::vector<std::array<SPVertex, 4>>& Quads() const { return m_quads; }

protected:
    ~CPSpotEmitter() override;

private:
    bool Advance(std::size_t index, float dt, const SPVector3* eye);

    std::vector<std::array<SPVertex, 4>> m_quads;
};
