/*
 * Draws flat ground spots from a list of particles and a parallel list of ready-made quads.
 * AddParticle builds a spot's corners once; Update then ages or drops spots and moves the quads
 * along with them, and Fill copies the quads out with a colour worked out from each spot's age.
 * Whatever adds, removes or reorders spots must do the same to m_quads, as Fill pairs the two by
 * index.
 */
#include "Render/SpotEmitter.h"

#include <utility>

#include "Core/GlobalTimer.h"
#include "Render/Camera.h"
#include "Render/Material.h"

namespace {

constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;
// The part of a spot's life over which it fades, at the end.
constexpr float kFadingPart = 0.4f;

// Opaque white, or, while fading, black with an alpha falling from 255 to 0.
std::uint32_t SpotColour(const SPParticle& spot)
{
    // With a life of 10 the spot stays white up to age 6.
    if (!spot.fade || spot.age <= spot.life - kFadingPart * spot.life)
        return kOpaqueWhite;
    // Advance tests the age before adding to it, so a spot can be drawn once past its life; this
    // keeps its alpha from going negative.
    if (spot.age >= spot.life)
        return 0;
    // The 2.5 is 1 / kFadingPart, so the two must change together. With life 10 and age 8: 2 * 256
    // / 10 * 2.5 = 128.
    return CPParticleEmitter::AlphaByte((spot.life - spot.age) * 256 / spot.life * 2.5f) << 24;
}

bool FarFrom(const SPVector3& position, const SPVector3& eye)
{
    const float d = CPSpotEmitter::kDropDistance;
    return position.x > eye.x + d || position.x < eye.x - d || position.y > eye.y + d || position.y < eye.y - d;
}

}  // namespace

CPSpotEmitter::~CPSpotEmitter() = default;

void CPSpotEmitter::AddParticle(SPParticle particle)
{
    if (IsFull())
        return;
    // Turned first, then moved; the spot lies at the one height whatever its z.
    const SPMatrix w = MatrixRotationZ(particle.velocity.z) * MatrixTranslation(particle.position.x, particle.position.y, 0);
    const float s = particle.size;
    const SPVector3 corners[4] = {{-s, -s, kHeight}, {s, -s, kHeight}, {s, s, kHeight}, {-s, s, kHeight}};
    SPVector2 uv[4];
    FrameCorners(particle.velocity.x, uv);
    std::array<SPVertex, 4> quad;
    for (int c = 0; c < 4; ++c) {
        quad[c].position = Vec3TransformCoord(corners[c], w);
        quad[c].normal = {0, 0, 1};
        quad[c].tex0 = uv[c];
    }
    // The quad goes in before the particle is moved away, and a full list has already returned
    // above, so both lists grow together.
    m_quads.push_back(quad);
    Append(std::move(particle));
}

void CPSpotEmitter::Clear()
{
    CPParticleEmitter::Clear();
    m_quads.clear();
}

void CPSpotEmitter::Update()
{
    const float dt = CPGlobalTimer::DeltaTime;
    const SPVector3* eye = g_CurrentCamera ? &g_CurrentCamera->Eye() : nullptr;
    // The second callback carries a quad to its spot's new index.
    WalkParticles([this, dt, eye](std::size_t i) { return Advance(i, dt, eye); },
                  [this](std::size_t from, std::size_t to) { m_quads[to] = m_quads[from]; });
    m_quads.resize(m_particles.size());
}

bool CPSpotEmitter::Advance(std::size_t index, float dt, const SPVector3* eye)
{
    SPParticle& spot = m_particles[index];
    if ((eye != nullptr && FarFrom(spot.position, *eye)) || spot.age > spot.life)
        return false;
    spot.age += dt;
    return true;
}

bool CPSpotEmitter::Fill(SPVertex* vertices, std::uint16_t* indices, std::uint16_t base)
{
    static constexpr std::uint16_t kOrder[6] = {0, 1, 2, 0, 2, 3};
    FillQuads(vertices, indices, base, kOrder, [this](std::size_t n, SPVertex* quad) {
        const std::uint32_t colour = SpotColour(m_particles[n]);
        for (int c = 0; c < 4; ++c) {
            quad[c] = m_quads[n][c];
            quad[c].diffuse = colour;
        }
    });
    return true;
}
