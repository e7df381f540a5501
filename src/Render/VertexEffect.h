// Vertex effects: per-frame animators that change a mesh's vertices as they are written into the
// batch buffers. A fade turns the mesh transparent, a moving texture scrolls its first texture
// pair, a flicker takes the second pair from the normals, and a sprite-sheet animation steps the
// first pair through the cells of a sheet. CreateVertexEffect builds one from an .rdf keyword and
// its text arguments; the render bodies own their effects and run them in the order attached.
//
// Each Apply advances the effect by the frame time first, so an effect moves once per frame in
// which its owner fills the buffers. Arguments that would divide by zero, overflow or make the
// wrapping loops endless are refused at creation or kept in range by the updates.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Render/Vertex.h"

// ---------------------------------------------------------------------------------------------
// CPVertexEffect
// ---------------------------------------------------------------------------------------------
class CPVertexEffect {
public:
    CPVertexEffect() = default;
    CPVertexEffect(const CPVertexEffect&) = default;
    CPVertexEffect& operator=(const CPVertexEffect&) = delete;
    virtual ~CPVertexEffect() = default;

    // Advances the effect's own clock by dt seconds.
    virtual void Update(float dt) = 0;
    // Updates by CPGlobalTimer::DeltaTime, then copies `count` vertices from source to
    // destination and changes the copies. Source and destination may be the same array.
    void Apply(SPVertex* destination, const SPVertex* source, int count);
    // The chain as its owners run it, each effect's Apply after the one before on the same
    // vertices, in one pass: every effect is updated (an update never looks at vertices), then
    // each vertex source(i) is changed by every effect in order and written to destination[i].
    // The destination is written once and never read, so it may be the device's write-only storage.
    template <class Source>
    static void ApplyChain(const std::vector<std::unique_ptr<CPVertexEffect>>& effects, SPVertex* destination,
                           int count, Source source);
    // A new effect of the same kind with the same state.
    virtual std::unique_ptr<CPVertexEffect> Clone() const = 0;
    // Back to the starting state where the kind has one (the fade); otherwise nothing.
    virtual void Reset() {}

protected:
    // Changes one copied vertex.
    virtual void Change(SPVertex& vertex) const = 0;

private:
    static void UpdateAll(const std::vector<std::unique_ptr<CPVertexEffect>>& effects);
};

template <class Source>
void CPVertexEffect::ApplyChain(const std::vector<std::unique_ptr<CPVertexEffect>>& effects, SPVertex* destination,
                                int count, Source source)
{
    UpdateAll(effects);
    for (int i = 0; i < count; ++i) {
        SPVertex vertex = source(i);
        for (const auto& effect : effects)
            effect->Change(vertex);
        destination[i] = vertex;
    }
}

// ---------------------------------------------------------------------------------------------
// CPFadeEffect: "fade" — white with an alpha that falls at `speed` units per second.
// ---------------------------------------------------------------------------------------------
class CPFadeEffect final : public CPVertexEffect {
public:
    explicit CPFadeEffect(float speed) : m_speed(speed) {}

    void Update(float dt) override;
    std::unique_ptr<CPVertexEffect> Clone() const override { return std::make_unique<CPFadeEffect>(*this); }
    void Reset() override { m_alpha = kOpaque; }

    float Speed() const { return m_speed; }
    float Alpha() const { return m_alpha; }

    static constexpr float kOpaque = 255.0f;

protected:
    void Change(SPVertex& vertex) const override;

private:
    float m_speed;
    float m_alpha = kOpaque;  // kept within 0 .. 255
};

// ---------------------------------------------------------------------------------------------
// CPMovingTexEffect: "movingtex" — scrolls the first texture pair, offsets wrapped into 0 .. 1.
// ---------------------------------------------------------------------------------------------
class CPMovingTexEffect final : public CPVertexEffect {
public:
    // Starts at a random point of the scroll: offsets r x speed for one random r.
    CPMovingTexEffect(float uSpeed, float vSpeed);

    void Update(float dt) override;
    std::unique_ptr<CPVertexEffect> Clone() const override { return std::make_unique<CPMovingTexEffect>(*this); }

    float UOffset() const { return m_uOffset; }
    float VOffset() const { return m_vOffset; }
    void SetOffsets(float u, float v);

protected:
    void Change(SPVertex& vertex) const override;

private:
    float m_uSpeed;
    float m_vSpeed;
    float m_uOffset;
    float m_vOffset;
};

// ---------------------------------------------------------------------------------------------
// CPFlickEffect: "flick" — second texture pair from the normals, and a flicker level.
// ---------------------------------------------------------------------------------------------
class CPFlickEffect final : public CPVertexEffect {
public:
    // Minimum and maximum keep their low 8 bits; the clock starts at a random second.
    CPFlickEffect(float frequency, int minimum, int maximum);

    void Update(float dt) override;
    std::unique_ptr<CPVertexEffect> Clone() const override { return std::make_unique<CPFlickEffect>(*this); }

    float Frequency() const { return m_frequency; }
    unsigned char Middle() const { return m_middle; }
    unsigned char Maximum() const { return m_maximum; }
    // sin(time x frequency) x amplitude + middle, recomputed by every update; no vertex uses it.
    int FlickerLevel() const { return m_flickerLevel; }
    float Amplitude() const { return m_amplitude; }

protected:
    void Change(SPVertex& vertex) const override;

private:
    float m_frequency;
    unsigned char m_middle;
    unsigned char m_maximum;
    int m_flickerLevel = 0x00FFFFFF;
    float m_amplitude;
    float m_time;
};

// ---------------------------------------------------------------------------------------------
// CPAnimTexEffect: "anim" — steps the first texture pair through a sheet of cells, row by row.
// ---------------------------------------------------------------------------------------------
class CPAnimTexEffect final : public CPVertexEffect {
public:
    // Columns and rows at least 1 and at most kMaxCells cells, frames per second finite and not
    // negative (IsValid tells); CreateVertexEffect refuses anything else.
    CPAnimTexEffect(int columns, int rows, float framesPerSecond);

    static bool IsValid(int columns, int rows, float framesPerSecond);
    static constexpr long kMaxCells = 65536;

    void Update(float dt) override;
    std::unique_ptr<CPVertexEffect> Clone() const override { return std::make_unique<CPAnimTexEffect>(*this); }

    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    int CurrentCell() const { return m_currentCell; }
    int CellCount() const { return m_cellCount; }

protected:
    void Change(SPVertex& vertex) const override;

private:
    int m_columns;
    int m_rows;
    float m_framesPerSecond;
    float m_time = 0;
    std::vector<float> m_cellU;
    std::vector<float> m_cellV;
    float m_cellWidth;
    float m_cellHeight;
    int m_currentCell = 0;
    int m_cellCount;
};

// The effect named by the keyword (any letter case) with its text arguments, or null with one
// message in the log when the count or an argument is wrong; null and no message for a keyword
// that names no effect.
std::unique_ptr<CPVertexEffect> CreateVertexEffect(std::string keyword, const std::vector<std::string>& arguments);
