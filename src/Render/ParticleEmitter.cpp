/*
 * Moves the live particles of one template and turns them into textured quads. Update walks the
 * list and lets Advance integrate, age and drop each particle; Fill later reads the same list,
 * taking colour and size from ParticleColour and texture corners from FrameCorners. Both drawing
 * helpers depend on what SetSheet and SetKeys stored. A particle's playback rate is fixed from the
 * frame count when AddParticle takes it, so the sheet has to be set before particles arrive.
 */
#include "Render/ParticleEmitter.h"

#include <cmath>
#include <utility>

#include "Core/GlobalTimer.h"
#include "Render/Camera.h"
#include "Render/Material.h"
#include "Render/ParticlesManager.h"

namespace {

constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// A key value of 0 to 1 as a colour byte: times 255, truncated, the low 8 bits kept; a value
// beyond any integer gives 0.
std::uint32_t KeyByte(float value)
{
    const float scaled = value * 255.0f;
    // Converting a float outside the 32-bit range to an integer is undefined, so it is ruled out
    // first; the negated form also catches a value that is not a number.
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f))
        return 0;
    // Nothing is clamped, so values outside 0 to 1 wrap: 1.5 gives 382 and keeps 126, while -0.5
    // gives -127 and keeps 129. The signed step makes the negative case well defined.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled)) & 0xFFu;
}

// The frame of a sheet of `count` frames at a frame position, truncated and wrapped round the
// sheet in either direction; 0 for a position that is not a finite number.
int WrapFrame(double position, int count)
{
    if (!std::isfinite(position))
        return 0;
    // With 4 frames, position 9.7 becomes 9 and then 1; position -1 leaves a remainder of -1,
    // which the correction below turns into 3.
    double wrapped = std::fmod(std::trunc(position), static_cast<double>(count));
    if (wrapped < 0)
        wrapped += count;
    return static_cast<int>(wrapped);
}

// The fraction of its life a particle has lived; one without life is at its end.
float LifeFraction(const SPParticle& particle)
{
    // The test avoids dividing by zero, and the 1.0 makes LookupKey choose the last key.
    return particle.life > 0 ? particle.age / particle.life : 1.0f;
}

SPParticleKey Between(const SPParticleKey& a, const SPParticleKey& b, float f)
{
    return {a.alpha + (b.alpha - a.alpha) * f, a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f,
            a.blue + (b.blue - a.blue) * f, a.size + (b.size - a.size) * f};
}

}  // namespace

CPParticleEmitter::CPParticleEmitter() : CPRenderObject(nullptr) {}

std::uint32_t CPParticleEmitter::AlphaByte(float value)
{
    // Written as a negation so that a value that is not a number gives 0 and never reaches the
    // cast.
    if (!(value > 0))
        return 0;
    return value >= 255.0f ? 255u : static_cast<std::uint32_t>(value);
}

CPParticleEmitter::~CPParticleEmitter() = default;

// ---------------------------------------------------------------------------------------------
// The template
// ---------------------------------------------------------------------------------------------
void CPParticleEmitter::SetSheet(int columns, int rows)
{
    m_columns = columns;
    m_rows = rows;
    // Everything goes back to the state without a sheet first, so a rejected size leaves no frames
    // of an earlier sheet behind. The columns and rows keep the values as given, even when
    // rejected.
    m_hasSheet = false;
    m_frameCount = 1;
    m_frameU.clear();
    m_frameV.clear();
    m_frameWidth = 1;
    m_frameHeight = 1;
    // Multiplied in 64 bits, since two large 32-bit sides could overflow before the limit is
    // tested.
    const long long frames = static_cast<long long>(columns) * rows;
    if (columns < 1 || rows < 1 || frames == 1 || frames > kMaxSheetFrames)
        return;
    m_hasSheet = true;
    m_frameCount = static_cast<int>(frames);
    m_frameWidth = 1.0f / static_cast<float>(columns);
    m_frameHeight = 1.0f / static_cast<float>(rows);
    // Frame j * columns + k gets the upper left corner of its cell: on a 4 x 2 sheet frame 5 is
    // row 1, column 1, at u 0.25 and v 0.5.
    for (int j = 0; j < rows; ++j) {
        for (int k = 0; k < columns; ++k) {
            m_frameU.push_back(static_cast<float>(k) / static_cast<float>(columns));
            m_frameV.push_back(static_cast<float>(j) / static_cast<float>(rows));
        }
    }
}

void CPParticleEmitter::SetKeys(std::vector<SPParticleKey> keys)
{
    m_keys = std::move(keys);
    m_keyed = !m_keys.empty();
}

void CPParticleEmitter::SetTableFields(int frameRate, bool flag)
{
    m_frameRate = frameRate;
    m_templateFlag = flag;
}

void CPParticleEmitter::LookupKey(float t, std::uint32_t& colour, float& size) const
{
    // Without keys both outputs keep what the caller put in them.
    if (m_keys.empty())
        return;
    const std::size_t n = m_keys.size();
    SPParticleKey key;
    // Not above 0 also catches a fraction that is not a number.
    if (!(t > 0) || n == 1) {
        key = m_keys.front();
    } else if (t >= 1) {
        key = m_keys.back();
    } else {
        // The keys are evenly spaced over the life. With 5 keys there are 4 spans: t = 0.6 gives
        // 2.4, so i is 2 and f is (0.6 - 0.5) * 4 = 0.4 of the way to key 3.
        const float spans = static_cast<float>(n - 1);
        std::size_t i = static_cast<std::size_t>(spans * t);
        // Rounding can lift a t just below 1 to the last key's index; the limit keeps i + 1 inside
        // the list. n is at least 2 here, so n - 2 cannot wrap.
        if (i > n - 2)
            i = n - 2;
        const float f = (t - static_cast<float>(i) / spans) * spans;
        key = Between(m_keys[i], m_keys[i + 1], f);
    }
    colour = KeyByte(key.alpha) << 24 | KeyByte(key.red) << 16 | KeyByte(key.green) << 8 | KeyByte(key.blue);
    size = key.size;
}

// ---------------------------------------------------------------------------------------------
// Particles
// ---------------------------------------------------------------------------------------------
void CPParticleEmitter::AddParticle(SPParticle particle)
{
    if (IsFull())
        return;
    particle.previousPosition = particle.position;
    // Spreads the sheet over one life: 8 frames and a life of 2 seconds give 4 frames a second.
    particle.frameRate = particle.life > 0 ? static_cast<float>(m_frameCount) / particle.life : 0.0f;
    Append(std::move(particle));
}

void CPParticleEmitter::Append(SPParticle particle)
{
    m_particles.push_back(std::move(particle));
    m_active = true;
}

void CPParticleEmitter::Clear()
{
    m_particles.clear();
    m_active = false;
    ++m_generation;
}

void CPParticleEmitter::Update()
{
    const float dt = CPGlobalTimer::DeltaTime;
    // A visit that returns false drops the particle. The second function is empty because nothing
    // else here is stored by particle index.
    WalkParticles([this, dt](std::size_t i) { return Advance(i, dt); }, [](std::size_t, std::size_t) {});
}

bool CPParticleEmitter::Advance(std::size_t index, float dt)
{
    SPParticle& moving = m_particles[index];
    // Velocity changes before position, so the new velocity already counts in this step: from
    // rest, acceleration 10 and dt 0.1 give velocity 1 and a move of 0.1.
    moving.velocity += moving.acceleration * dt;
    moving.position += moving.velocity * dt;
    moving.size += moving.growth * dt;
    if (moving.chain && moving.age > 0.5f * moving.life)
        SpawnChain(index);
    // The spawn may have moved the array.
    SPParticle& particle = m_particles[index];
    // Tests the age before this step is added, so a particle is still drawn once after passing its
    // life. With life 1 and dt 0.4 the ages run 0.4, 0.8, 1.2, and the fourth update drops it.
    if (particle.age > particle.life)
        return false;
    particle.age += dt;
    if (particle.callback)
        particle.callback(particle.context.Get(), &particle);
    return true;
}

void CPParticleEmitter::SpawnChain(std::size_t index)
{
    // Moving the chain out empties the particle's pointer, so the follow-up spawns only once, and
    // keeps the request alive here while Spawn may move the particle array.
    const std::unique_ptr<SPParticleDesc> chain = std::move(m_particles[index].chain);
    // The chain's position is an offset until now; adding the parent's current position makes it a
    // world position.
    chain->position += m_particles[index].position;
    if (CPParticlesManager::Instance)
        CPParticlesManager::Instance->Spawn(*chain);
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------
void CPParticleEmitter::FrameCorners(double frame, SPVector2 corners[4]) const
{
    if (!m_hasSheet) {
        corners[0] = {0, 0};
        corners[1] = {1, 0};
        corners[2] = {1, 1};
        corners[3] = {0, 1};
        return;
    }
    // The wrapped index stays below m_frameCount, which equals the length of both corner lists.
    const std::size_t f = static_cast<std::size_t>(WrapFrame(frame, m_frameCount));
    const float u = m_frameU[f], v = m_frameV[f];
    corners[0] = {u, v};
    corners[1] = {u + m_frameWidth, v};
    corners[2] = {u + m_frameWidth, v + m_frameHeight};
    corners[3] = {u, v + m_frameHeight};
}

std::uint32_t CPParticleEmitter::ParticleColour(const SPParticle& particle, float& size) const
{
    // Keys take precedence over the fade flag and replace the caller's size, so growth does not
    // show on a keyed template.
    if (m_keyed) {
        std::uint32_t colour = kOpaqueWhite;
        LookupKey(LifeFraction(particle), colour, size);
        return colour;
    }
    if (!particle.fade)
        return kOpaqueWhite;
    // White, fading out over the whole life.
    if (!(particle.age < particle.life))
        return 0x00FFFFFFu;
    // At age 0 the product is 256, which AlphaByte limits to 255; at half life it is 128. The test
    // above has already excluded a life of zero, as ages start at 0.
    return AlphaByte((particle.life - particle.age) * 256 / particle.life) << 24 | 0x00FFFFFFu;
}

bool CPParticleEmitter::Fill(SPVertex* vertices, std::uint16_t* indices, std::uint16_t base)
{
    if (g_CurrentCamera == nullptr)
        return false;
    // The camera's right and up in the world: a quad in the view plane.
    const SPMatrix& facing = g_CurrentCamera->InverseView();
    const SPVector3 right{facing[0][0], facing[0][1], facing[0][2]};
    const SPVector3 up{facing[1][0], facing[1][1], facing[1][2]};
    // Two triangles sharing the diagonal from corner 0 to corner 2, both wound the same way. With
    // a first vertex of 8 the indices are 8, 10, 9, 8, 11, 10.
    static constexpr std::uint16_t kOrder[6] = {0, 2, 1, 0, 3, 2};
    FillQuads(vertices, indices, base, kOrder, [&](std::size_t n, SPVertex* quad) {
        SPParticle& particle = m_particles[n];
        particle.previousPosition = particle.position;
        // Size already grows in Update, so the drawn half edge grows at twice the rate.
        float s = particle.growth * particle.age + particle.size;
        // Passes s by reference: a keyed template overwrites the grown size with the key's.
        const std::uint32_t colour = ParticleColour(particle, s);
        SPVector2 uv[4];
        FrameCorners(static_cast<double>(particle.frameRate) * particle.age, uv);
        // s is half an edge, so the quad measures 2 * s on each side.
        const SPVector3 across = right * s, along = up * s;
        const SPVector3 corners[4] = {particle.position - across - along, particle.position + across - along,
                                      particle.position + across + along, particle.position - across + along};
        for (int c = 0; c < 4; ++c) {
            // Gives the fields not set below their default values instead of whatever the buffer
            // held.
            quad[c] = SPVertex();
            quad[c].position = corners[c];
            quad[c].diffuse = colour;
            quad[c].tex0 = uv[c];
        }
    });
    return true;
}
