/*
 * Loads morph animations from a record and shares the live ones by name. CPAnimationCache::Get
 * either creates a CPAnimation and loads it, or steps over the record of one already alive. The
 * cache holds plain pointers: an animation enters itself when constructed and takes itself out
 * when destroyed. Load reads and checks the whole record before it sets the timing, makes the
 * renderer's chunks and builds the box.
 */
#include "Render/Animation.h"

#include <limits>
#include <utility>

#include "Core/FileReader.h"
#include "Render/AnimationFrame.h"
#include "Render/MeshRecords.h"
#include "Render/PRender.h"

CPAnimationCache* CPAnimationCache::Instance = nullptr;

namespace {
// A frame without vertices or indices still holds its two counts.
constexpr int kMinFrameBytes = 8;
}  // namespace

// ---------------------------------------------------------------------------------------------
// CPAnimation
// ---------------------------------------------------------------------------------------------
CPAnimation::CPAnimation(std::string name) : m_name(std::move(name))
{
    if (CPAnimationCache::Instance != nullptr)
        CPAnimationCache::Instance->Enter(this);
}

CPAnimation::~CPAnimation()
{
    if (CPAnimationCache::Instance != nullptr)
        CPAnimationCache::Instance->Remove(this);
}

bool CPAnimation::Load(CPFileReader& reader, float scale, std::uint32_t vertexColour)
{
    const int frameCount = reader.ReadCount(kMinFrameBytes);
    const float storedFrameTime = reader.ReadFloat();
    m_frames.clear();
    if (frameCount < 0)
        return false;
    constexpr float kFar = std::numeric_limits<float>::max();
    // The limits start inside out, so the first vertex replaces both. If no frame has a vertex,
    // low stays above high, which SetBox takes as empty.
    SPVector3 low(kFar, kFar, kFar);
    SPVector3 high(-kFar, -kFar, -kFar);
    for (int i = 0; i < frameCount; ++i) {
        SPAnimationFrame& frame = m_frames.emplace_back();
        frame.frameIndex = i;
        if (!ReadFrame(reader, frame, scale, vertexColour)) {
            m_frames.clear();
            return false;
        }
        for (const SPVertex& vertex : frame.vertices) {
            low = Vec3Minimize(low, vertex.position);
            high = Vec3Maximize(high, vertex.position);
        }
    }
    if (reader.ReadPastEnd()) {
        m_frames.clear();
        return false;
    }
    // A stored 80 gives about 0.0333 seconds a frame, and ten such frames last about 0.333.
    m_frameTime = storedFrameTime * kFrameTimeUnit;
    m_duration = static_cast<float>(frameCount) * m_frameTime;
    // Chunks wait until the record has been accepted, so a refused one leaves none with the
    // renderer.
    for (SPAnimationFrame& frame : m_frames)
        MakeChunk(frame);
    SetBox(low, high);
    return true;
}

bool CPAnimation::ReadFrame(CPFileReader& reader, SPAnimationFrame& frame, float scale, std::uint32_t vertexColour)
{
    if (!ReadMeshGeometry(reader, frame.vertices, frame.indices))
        return false;
    // Done before the box and the chunks are made, so both come out in scaled units.
    for (SPVertex& vertex : frame.vertices) {
        vertex.diffuse = vertexColour;
        vertex.position = vertex.position * scale;
    }
    return true;
}

bool CPAnimation::Skip(CPFileReader& reader)
{
    const int frameCount = reader.ReadCount(kMinFrameBytes);
    reader.ReadFloat();
    // The steps must match the layout that Load reads, or the cursor ends up in the wrong place
    // for the next record. A negative frame count skips the loop and is refused at the end.
    for (int i = 0; i < frameCount; ++i) {
        const int vertexCount = reader.ReadCount(static_cast<int>(sizeof(SPVertex)));
        if (vertexCount < 0)
            return false;
        reader.Read(nullptr, vertexCount * static_cast<int>(sizeof(SPVertex)));
        const int indexCount = reader.ReadCount(2);
        if (indexCount < 0)
            return false;
        reader.Read(nullptr, indexCount * 2);
    }
    return frameCount >= 0 && !reader.ReadPastEnd();
}

void CPAnimation::MakeChunk(SPAnimationFrame& frame) const
{
    frame.chunkName = m_name + std::to_string(frame.frameIndex);
    if (CPRender::Instance != nullptr)
        frame.chunk = CPRender::Instance->CreateRenderBlock(
            frame.chunkName, frame.vertices.data(), static_cast<int>(frame.vertices.size()), frame.indices.data(),
            static_cast<int>(frame.indices.size()));
}

// A box around every frame's vertices; an animation without vertices has an empty box.
void CPAnimation::SetBox(const SPVector3& low, const SPVector3& high)
{
    // One axis is enough, since a single vertex sets all three. Written as a negation, the test
    // also treats a NaN as empty.
    if (!(low.x <= high.x)) {
        m_box = CPObb();
        return;
    }
    // On an axis from -2 to 6 the centre is 2 and the half extent 4.
    const SPVector3 centre = (low + high) * 0.5f;
    const SPVector3 half = (high - low) * 0.5f;
    m_box = CPObb({centre.x, centre.y, centre.z, 0}, {half.x, half.y, half.z, 0});
}

int CPAnimation::FrameAt(float seconds) const
{
    return AnimationFrameAt(seconds, m_duration, m_frameTime, FrameCount());
}

const SPRenderChunk* CPAnimation::GetFrameChunk(float seconds) const
{
    const int frame = FrameAt(seconds);
    return frame < 0 ? nullptr : m_frames[static_cast<std::size_t>(frame)].chunk;
}

// ---------------------------------------------------------------------------------------------
// CPAnimationCache
// ---------------------------------------------------------------------------------------------
CPAnimationCache::CPAnimationCache()
{
    m_animations.reserve(100);
    Instance = this;
}

CPAnimationCache::~CPAnimationCache()
{
    // The latest cache constructed holds Instance, so an older one going away must not clear it.
    if (Instance == this)
        Instance = nullptr;
}

CPPtr<CPAnimation> CPAnimationCache::Get(const std::string& name, CPFileReader& reader, float scale,
                                         std::uint32_t vertexColour)
{
    // A live animation keeps the scale and colour of its first load; the ones passed here are not
    // used. The record is still stepped over, so that the caller can read on behind it.
    if (CPAnimation* live = Find(name))
        return CPAnimation::Skip(reader) ? CPPtr<CPAnimation>(live) : CPPtr<CPAnimation>();
    // The constructor already enters the name in the cache, before anything is loaded.
    CPPtr<CPAnimation> animation = MakeManaged<CPAnimation>(name);
    if (animation->Load(reader, scale, vertexColour))
        return animation;
    // A refused record leaves nothing under its name for the next request to find.
    Remove(animation.Get());
    return {};
}

CPAnimation* CPAnimationCache::Find(const std::string& name) const
{
    const auto found = m_animations.find(name);
    return found != m_animations.end() ? found->second : nullptr;
}

// A second animation of the same name takes over the entry; the first lives on unlisted.
void CPAnimationCache::Enter(CPAnimation* animation) { m_animations[animation->Name()] = animation; }

void CPAnimationCache::Remove(const CPAnimation* animation)
{
    const auto found = m_animations.find(animation->Name());
    // The pointer is compared as well as the name, so an animation whose entry was taken over does
    // not remove its successor when it dies.
    if (found != m_animations.end() && found->second == animation)
        m_animations.erase(found);
}
