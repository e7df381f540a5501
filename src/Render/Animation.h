// Morph animations: a sequence of whole meshes (frames) shown one after another at a fixed frame
// time, nothing interpolated between them. Each frame is drawn alone from a chunk of its own,
// named after the animation and the frame's index ("walk0", "walk1", ...), which the renderer
// keeps; the frame keeps its vertices and indices as well, for bodies merged into the batch.
// CPAnimationCache maps names to the live animations, so that every part asking for a name
// shares one animation and its chunks.
//
// Rules:
// - A record is read once: a later request for a live animation steps over its record, so the
//   geometry, the timing and the box all stay those of the first load.
// - Every count of a record is checked against the bytes present, and every index against its
//   frame's vertices; a record that does not hold together is refused whole.
// - The frame lookup keeps to the frames whatever the timing (AnimationFrame.h).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/ManagedObject.h"
#include "Core/Obb.h"
#include "Render/Vertex.h"

class CPFileReader;
struct SPRenderChunk;

// One frame of a morph animation.
struct SPAnimationFrame {
    std::vector<SPVertex> vertices;
    std::vector<std::uint16_t> indices;
    int frameIndex = 0;              // its place in the sequence, 0 first
    std::string chunkName;           // the animation's name and the frame index
    SPRenderChunk* chunk = nullptr;  // the renderer's; null without a renderer
};

// ---------------------------------------------------------------------------------------------
// CPAnimation
// ---------------------------------------------------------------------------------------------
class CPAnimation : public CPManagedObject {
public:
    MANAGED_CLASS(CPAnimation, "CPAnimation")

    // The stored frame time counts in these units of a second.
    static constexpr float kFrameTimeUnit = 0.00041666668f;

    // No frames yet; enters itself in the cache under the name.
    explicit CPAnimation(std::string name);

    // Reads the record at the reader's cursor: the frames with their positions scaled and their
    // diffuse colour set to `vertexColour`, their chunks, the timing and the box around every
    // frame. False when the record does not hold together; the reader then stands at its end.
    bool Load(CPFileReader& reader, float scale, std::uint32_t vertexColour);
    // Steps over one record, checking its counts; false when it does not fit the data.
    static bool Skip(CPFileReader& reader);

    // The frame shown `seconds` after the animation started; -1 without frames.
    int FrameAt(float seconds) const;
    // The chunk of that frame; null without frames or without a chunk.
    const SPRenderChunk* GetFrameChunk(float seconds) const;

    const std::string& Name() const { return m_name; }
    float Duration() const { return m_duration; }
    int FrameCount() const { return static_cast<int>(m_frames.size()); }
    float FrameTime() const { return m_frameTime; }
    const std::vector<SPAnimationFrame>& Frames() const { return m_frames; }
    const CPObb& BoundingBox() const { return m_box; }

protected:
    // Leaves the cache when the cache still names it.
    ~CPAnimation() override;

private:
    bool ReadFrame(CPFileReader& reader, SPAnimationFrame& frame, float scale, std::uint32_t vertexColour);
    void MakeChunk(SPAnimationFrame& frame) const;
    void SetBox(const SPVector3& low, const SPVector3& high);

    std::string m_name;
    float m_duration = 0;
    float m_frameTime = 0;
    std::vector<SPAnimationFrame> m_frames;
    CPObb m_box;
};

// ---------------------------------------------------------------------------------------------
// CPAnimationCache
// ---------------------------------------------------------------------------------------------
class CPAnimationCache {
public:
    static CPAnimationCache* Instance;

    // Sets Instance.
    CPAnimationCache();
    // Clears Instance; live animations stay, unlisted.
    virtual ~CPAnimationCache();
    CPAnimationCache(const CPAnimationCache&) = delete;
    CPAnimationCache& operator=(const CPAnimationCache&) = delete;

    // The animation of that name with the record at the reader's cursor: a new one read from
    // it, or the live one with the record stepped over. Empty when the record does not fit its
    // data; the reader stands behind the record either way.
    CPPtr<CPAnimation> Get(const std::string& name, CPFileReader& reader, float scale, std::uint32_t vertexColour);

    // The live animation of that name, without a reference; null when none.
    CPAnimation* Find(const std::string& name) const;
    int Count() const { return static_cast<int>(m_animations.size()); }

    // Called by animations as they come and go.
    void Enter(CPAnimation* animation);
    void Remove(const CPAnimation* animation);

private:
    std::unordered_map<std::string, CPAnimation*> m_animations;  // no references
};
