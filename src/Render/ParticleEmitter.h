// CPParticleEmitter: the render object of one particles.dat template. It owns every live particle
// of its template, advances them once per frame for the particle manager, and writes one quad per
// particle, facing g_CurrentCamera, into the batch. A particle moves, grows, fades out or follows
// the template's key list, plays the template's sprite sheet once over its life, spawns its
// follow-up at half life and calls its callback on every update.
//
// Rules:
// - Particles are kept by value in the order they were added, in one array reused from frame to
//   frame: a steady emitter allocates nothing. Particles added during the walk (follow-ups and
//   callbacks may spawn into this very template) are advanced in the same walk.
// - A template holds at most kMaxParticles, the most quads one batch fill can address with
//   16-bit indices; a particle beyond them is dropped.
// - Bad data has a fallback rather than a fault: a sheet with a side below 1 or too many frames
//   is no sheet (the whole texture), a particle without life shows the first frame and the last
//   key, a frame beyond the sheet wraps round it, a single key holds throughout.
// - Without a camera to face, Fill writes nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "Render/CompactingWalk.h"
#include "Render/ParticleDesc.h"
#include "Render/ParticleTables.h"
#include "Render/RenderObject.h"

class CPParticleEmitter : public CPRenderObject {
public:
    // 4 vertices a particle: 16383 quads stay below the 65536 vertices of one fill.
    static constexpr int kMaxParticles = 16383;
    // More frames than this make no sheet: no texture has cells that small.
    static constexpr int kMaxSheetFrames = 4096;

    // A template without particles, sheet, keys or material.
    CPParticleEmitter();

    // Always merged into the batch.
    int GetDrawMode() const override { return kDrawMerged; }
    void SetDrawMode(int mode) override {}
    int GetVertexCount() const override { return 4 * ParticleCount(); }
    int GetIndexCount() const override { return 6 * ParticleCount(); }
    // One camera-facing quad per particle in list order; each particle's previous position
    // becomes its position. Nothing, and false, while there is no camera.
    bool Fill(SPVertex* vertices, std::uint16_t* indices, std::uint16_t base) override;

    // Advances every particle by the frame time and drops those past their life; the template
    // stays active while it holds particles.
    virtual void Update();
    // Takes the particle (age 0) into the list and makes the template active.
    virtual void AddParticle(SPParticle particle);
    // Destroys every particle with its chain and makes the template inactive.
    virtual void Clear();

    // columns x rows frames, row after row from the top left; 1 x 1 or unusable sides: none.
    void SetSheet(int columns, int rows);
    // Key-framed colour and size follow the keys when there is at least one.
    void SetKeys(std::vector<SPParticleKey> keys);
    // The frame rate and the flag of the table line: kept, and read by nothing.
    void SetTableFields(int frameRate, bool flag);
    // The colour and size of the keys at a fraction t of a particle's life.
    void LookupKey(float t, std::uint32_t& colour, float& size) const;
    // A fading alpha: truncated and limited to 0 to 255.
    static std::uint32_t AlphaByte(float value);

    bool IsActive() const { return m_active; }
    int ParticleCount() const { return static_cast<int>(m_particles.size()); }
    const std::vector<SPParticle>& Particles() const { return m_particles; }
    bool HasSheet() const { return m_hasSheet; }
    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    int FrameCount() const { return m_frameCount; }
    const std::vector<float>& FrameU() const { return m_frameU; }
    const std::vector<float>& FrameV() const { return m_frameV; }
    float FrameWidth() const { return m_frameWidth; }
    float FrameHeight() const { return m_frameHeight; }
    const std::vector<SPParticleKey>& Keys() const { return m_keys; }
    bool IsKeyed() const { return m_keyed; }
    int TableFrameRate() const { return m_frameRate; }
    bool TemplateFlag() const { return m_templateFlag; }

protected:
    ~CPParticleEmitter() override;

    bool IsFull() const { return ParticleCount() >= kMaxParticles; }
    // Appends the particle as it is and makes the template active; the caller checked IsFull.
    void Append(SPParticle particle);
    // The texture coordinates of the four corners of a frame, wrapped into the sheet; the whole
    // texture without a sheet.
    void FrameCorners(double frame, SPVector2 corners[4]) const;
    // Applies `visit` to every particle (see CompactingWalk) and sets the active flag after.
    template <class Visit, class Moved>
    void WalkParticles(Visit visit, Moved moved);
    // One quad per particle in list order: write(n, corners) fills particle n's four vertices,
    // then the six indices follow `order` from the quad's first vertex.
    template <class WriteCorners>
    void FillQuads(SPVertex* vertices, std::uint16_t* indices, std::uint16_t base, const std::uint16_t (&order)[6],
                   WriteCorners write);

    std::vector<SPParticle> m_particles;

private:
    // One update of particle `index`; false when it is past its life.
    bool Advance(std::size_t index, float dt);
    void SpawnChain(std::size_t index);
    std::uint32_t ParticleColour(const SPParticle& particle, float& size) const;

    std::vector<SPParticleKey> m_keys;
    bool m_active = false;
    unsigned m_generation = 0;  // counts the Clears, so a walk sees one made during it
    bool m_hasSheet = false;
    int m_rows = 1;
    int m_columns = 1;
    int m_frameRate = 1;
    int m_frameCount = 1;
    std::vector<float> m_frameU;
    std::vector<float> m_frameV;
    float m_frameWidth = 1;
    float m_frameHeight = 1;
    bool m_templateFlag = false;
    bool m_keyed = false;
};

template <class Visit, class Moved>
void CPParticleEmitter::WalkParticles(Visit visit, Moved moved)
{
    CompactingWalk(m_particles, m_generation, visit, moved);
    m_active = !m_particles.empty();
}

template <class WriteCorners>
void CPParticleEmitter::FillQuads(SPVertex* vertices, std::uint16_t* indices, std::uint16_t base,
                                  const std::uint16_t (&order)[6], WriteCorners write)
{
    std::uint16_t first = base;
    for (std::size_t n = 0; n < m_particles.size(); ++n) {
        write(n, vertices);
        for (int k = 0; k < 6; ++k)
            indices[k] = static_cast<std::uint16_t>(first + order[k]);
        vertices += 4;
        indices += 6;
        first = static_cast<std::uint16_t>(first + 4);
    }
}
