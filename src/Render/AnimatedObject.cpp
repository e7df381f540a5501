/*
 * Plays named morph animations against the global clock and writes or offers the frame due. Play
 * sets up a run; Advance, which Fill calls first, turns the clock into a frame index, takes a
 * falling index as the end of a run, and raises the reports or stops. The vertex and index counts
 * come from UpcomingFrame, which foretells Advance's choice without changing anything. The clock
 * must therefore stand still between asking for the counts and calling Fill, or the batch's room
 * may not match the frame written.
 */
#include "Render/AnimatedObject.h"

#include <algorithm>
#include <utility>

#include "Core/GlobalTimer.h"
#include "Render/Material.h"
#include "Scene/AnimationRequest.h"
#include "Scene/GameObject.h"
#include "Script/LuaScript.h"
#include "Script/ScriptHandle.h"
#include "Script/ScriptManager.h"

namespace {
// Whether the matrix turns space inside out (a negative determinant of its 3x3 part).
bool IsMirrored(const SPMatrix& m)
{
    // Translation has no part in this. A scale of (-1, 1, 1) gives -1 and is mirrored; (-1, -1, 1)
    // gives 1 and is not, being a half turn.
    const float determinant = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                              m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                              m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    return determinant < 0;
}
}  // namespace

CPAnimatedObject::CPAnimatedObject() = default;

CPAnimatedObject::~CPAnimatedObject() = default;

void CPAnimatedObject::AddAnimation(const std::string& name, const CPPtr<CPAnimation>& animation)
{
    // Replacing the animation that is playing changes the map alone: m_current keeps the old one
    // until a Play starts the new.
    m_animations[name] = animation;
    if (!m_current && animation) {
        // m_animationName stays as it is, so on a fresh body the first Play of this animation by
        // name is not taken for a repeat and starts it properly.
        m_current = animation;
        m_stopped = false;
    }
}

void CPAnimatedObject::Play(const SPAnimationRequest& request, bool restart)
{
    if (!restart && m_animationName == request.name)
        return;
    const auto found = m_animations.find(request.name);
    if (found == m_animations.end() || !found->second)
        return;
    m_animationName = request.name;
    m_current = found->second;
    // A negative offset starts part-way in: -0.5 at speed 2 begins one second into the animation.
    m_startTime = CPGlobalTimer::TotalTime + request.timeOffset;
    m_playsDone = 0;
    m_plays = request.plays;
    m_reportFired = -1;
    m_secondFired = -1;
    m_reportFrame = request.reportFrame;
    m_secondFrame = request.secondFrame;
    // With -1, WrapsAt is false at the next Advance. Keeping the old animation's frame, say 9,
    // would make the new one's frame 0 look like a finished run.
    m_currentFrame = -1;
    m_speed = request.speed;
    // A listener that is not a Lua script becomes null here, and Tell then stays silent.
    m_listener = CPPtr<CPLuaScript>(dynamic_cast<CPLuaScript*>(request.listener.Get()));
    m_stopped = false;
    for (const auto& effect : m_effects)
        effect->Reset();
}

// ---------------------------------------------------------------------------------------------
// The frame shown

float CPAnimatedObject::PlayingSeconds() const
{
    return static_cast<float>((CPGlobalTimer::TotalTime - m_startTime) * m_speed);
}

int CPAnimatedObject::UpcomingFrame() const
{
    if (!m_current)
        return -1;
    if (m_stopped)
        return m_currentFrame;
    // On the wrap that ends the last run Advance shows StopFrame instead of the wrapped frame, so
    // the counts must be that frame's. A change to the stopping rule belongs in both places.
    const int frame = m_current->FrameAt(PlayingSeconds());
    if (frame >= 0 && WrapsAt(frame) && LastRunEnds())
        return StopFrame();
    return frame;
}

int CPAnimatedObject::GetVertexCount() const
{
    const int frame = UpcomingFrame();
    return frame < 0 ? 0 : static_cast<int>(m_current->Frames()[static_cast<std::size_t>(frame)].vertices.size());
}

int CPAnimatedObject::GetIndexCount() const
{
    const int frame = UpcomingFrame();
    return frame < 0 ? 0 : static_cast<int>(m_current->Frames()[static_cast<std::size_t>(frame)].indices.size());
}

const SPRenderChunk* CPAnimatedObject::DrawChunk() const
{
    if (m_drawMode != kDrawAnimated || !m_current)
        return nullptr;
    if (m_currentFrame >= 0)
        return m_current->Frames()[static_cast<std::size_t>(m_currentFrame)].chunk;
    return m_current->GetFrameChunk(static_cast<float>(CPGlobalTimer::TotalTime - m_startTime));
}

// ---------------------------------------------------------------------------------------------
// Advancing and the events

void CPAnimatedObject::Advance()
{
    if (m_stopped || !m_current)
        return;
    const int frame = m_current->FrameAt(PlayingSeconds());
    if (frame < 0)
        return;
    if (WrapsAt(frame)) {
        // Asked before the increment, since LastRunEnds already adds the run now ending. With two
        // plays and ten frames, the first wrap tests 0 + 1 >= 2 and goes on; the second tests 1 +
        // 1 >= 2 and stops on frame 8.
        const bool lastRun = LastRunEnds();
        // Clearing both marks lets the next run raise its reports again.
        m_reportFired = -1;
        m_secondFired = -1;
        ++m_playsDone;
        if (lastRun) {
            StopOnItsFrame();
            return;
        }
    }
    m_currentFrame = frame;
    RaiseReports(frame);
}

// The second-to-last frame, where a counted animation stays.
int CPAnimatedObject::StopFrame() const { return std::max(m_current->FrameCount() - 2, 0); }

// The name goes first, so that a new request made while the stop is told is kept.
void CPAnimatedObject::StopOnItsFrame()
{
    m_stopped = true;
    m_currentFrame = StopFrame();
    m_animationName.clear();
    // The stop is fully recorded by now, and Advance returns right after it, so a Play made by the
    // script or the owner is not overwritten.
    Tell("animation_stopped");
    if (m_owner != nullptr)
        m_owner->OnAnimationStopped();
}

void CPAnimatedObject::RaiseReports(int frame)
{
    // The test is <= because the clock can step over frames: with the mark at 5 and frames 4 then
    // 7 shown, the report comes at 7. m_reportFired then holds it back until a wrap or a Play.
    if (m_reportFrame >= 0 && m_reportFired < 0 && m_reportFrame <= frame) {
        // Set before anyone is told, so an Advance made from a handler does not raise the same
        // report again.
        m_reportFired = frame;
        Tell("animation_report");
        if (m_owner != nullptr)
            m_owner->OnAnimationReport(m_scale);
    }
    if (m_secondFrame >= 0 && m_secondFired < 0 && m_secondFrame <= frame) {
        m_secondFired = frame;
        if (m_owner != nullptr)
            m_owner->OnAnimationSecondFrame(m_scale);
    }
}

void CPAnimatedObject::Tell(const char* command) const
{
    if (m_listener && CPScriptManager::Instance != nullptr)
        CPScriptManager::Instance->SendCommandByObject(m_listener, command, HandleToText(m_listener.Get()));
}

// ---------------------------------------------------------------------------------------------
// Filling the batch

bool CPAnimatedObject::Fill(SPVertex* vertices, std::uint16_t* indices, std::uint16_t base)
{
    // Comes before the draw mode test, because a body drawn alone also needs its frame moved on:
    // DrawChunk reads m_currentFrame.
    Advance();
    if (m_drawMode != kDrawMerged || !m_current || m_currentFrame < 0)
        return false;
    return WriteFrame(m_current->Frames()[static_cast<std::size_t>(m_currentFrame)], vertices, indices, base);
}

bool CPAnimatedObject::WriteFrame(const SPAnimationFrame& frame, SPVertex* vertices, std::uint16_t* indices,
                                  std::uint16_t base) const
{
    if (frame.vertices.empty())
        return false;
    const SPMatrix& world = WorldMatrix();
    const std::vector<SPVertex>& model = frame.vertices;
    // The lambda returns each vertex by value, already in world space, so the frame itself, shared
    // by the bodies playing this animation, stays as loaded.
    CPVertexEffect::ApplyChain(m_effects, vertices, static_cast<int>(model.size()), [&](int i) {
        const SPVertex& source = model[static_cast<std::size_t>(i)];
        SPVertex vertex = source;
        MoveToWorld(source, world, vertex);
        return vertex;
    });
    // A mirrored world turns the triangles round: their last two corners change places.
    const bool mirrored = IsMirrored(world);
    const std::size_t indexCount = frame.indices.size();
    // The frame's indices count from its own first vertex: 3 with a base of 100 becomes 103. The
    // sum is cut to 16 bits, so the caller must keep base plus the vertex count within that range.
    for (std::size_t k = 0; k < indexCount; ++k)
        indices[k] = static_cast<std::uint16_t>(frame.indices[k] + base);
    // Corners 0, 1, 2 become 0, 2, 1, which restores the facing. Indices left over after the last
    // full triple stay untouched.
    for (std::size_t k = 0; mirrored && k + 2 < indexCount; k += 3)
        std::swap(indices[k + 1], indices[k + 2]);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Material, effects and copies

const CPPtr<CPMaterial>& CPAnimatedObject::GetMaterial() const { return m_material; }

void CPAnimatedObject::SetMaterial(CPPtr<CPMaterial> material) { m_material = std::move(material); }

void CPAnimatedObject::SetBodyMaterial(const CPPtr<CPManagedObject>& material)
{
    SetMaterial(CPPtr<CPMaterial>(dynamic_cast<CPMaterial*>(material.Get())));
}

void CPAnimatedObject::AddVertexEffect(std::unique_ptr<CPVertexEffect> effect)
{
    if (effect)
        m_effects.push_back(std::move(effect));
}

void CPAnimatedObject::CopyFrom(const CPAnimatedObject& other)
{
    // Without this, clearing m_effects below would destroy the very effects to be cloned.
    if (&other == this)
        return;
    m_animations = other.m_animations;
    m_current = other.m_current;
    // Start time, runs done and fired marks travel together, so the copy carries on at the same
    // point and does not repeat reports already raised in this run.
    m_startTime = other.m_startTime;
    m_plays = other.m_plays;
    m_playsDone = other.m_playsDone;
    m_reportFired = other.m_reportFired;
    m_secondFired = other.m_secondFired;
    m_reportFrame = other.m_reportFrame;
    m_secondFrame = other.m_secondFrame;
    m_speed = other.m_speed;
    m_listener = other.m_listener;
    m_drawMode = other.m_drawMode;
    m_currentFrame = other.m_currentFrame;
    m_stopped = other.m_stopped;
    m_animationName = other.m_animationName;
    m_material = other.m_material;
    m_scale = other.m_scale;
    m_effects.clear();
    for (const auto& effect : other.m_effects)
        m_effects.push_back(effect->Clone());
}

CPPtr<CPManagedObject> CPAnimatedObject::CloneBody(CPGameObject& owner) const
{
    CPPtr<CPAnimatedObject> copy = MakeManaged<CPAnimatedObject>();
    copy->CopyFrom(*this);
    // CopyFrom leaves the owner alone, so it is set here; otherwise the copy's stop and reports
    // would reach no game object.
    copy->m_owner = &owner;
    return copy;
}
