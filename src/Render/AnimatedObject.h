// CPAnimatedObject: the render body of a morph-animated mesh part (a game object of kind 1). It
// holds the part's animations by name and plays one at a time: the frame shown follows from the
// global clock, the start time and the speed; every wrap of the frame index counts one run, and
// a request for a number of runs stops on the second-to-last frame once they are done. On the way
// it tells the request's listener script "animation_stopped" and "animation_report" and its owner
// of the stop and of the two marked frames.
//
// Rules:
// - Each Fill advances the animation, and so does Advance for a body that must run while it is
//   not drawn (an enemy's); advancing twice at one time changes nothing. Drawn alone (draw mode
//   2) it writes nothing and is drawn from its frame's chunk, merged (draw mode 0, a part with
//   vertex effects) it writes the frame moved into the world and through the effects. The counts
//   announce the frame that the next Fill writes, so the batch always makes room for exactly
//   what is written.
// - Frames are scaled when the animation is read, so the world matrix alone places them.
// - The Fill that stops an animation raises no report: the run is over.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Render/Animation.h"
#include "Render/Renderable.h"
#include "Render/VertexEffect.h"

class CPGameObject;
class CPLuaScript;
struct SPAnimationRequest;

class CPAnimatedObject : public CPRenderable {
public:
    MANAGED_CLASS(CPAnimatedObject, "CPAnimatedObject")

    // No owner, animations, material or effects; merged, speed and scale 1.
    CPAnimatedObject();

    // Files the animation under the name, replacing an earlier one; the first one filed becomes
    // current and plays from the start of the global clock.
    void AddAnimation(const std::string& name, const CPPtr<CPAnimation>& animation);
    // Starts the requested animation from its first frame, unless it is the one named now and
    // `restart` is not set; a name the body does not have changes nothing.
    void Play(const SPAnimationRequest& request, bool restart);

    int GetDrawMode() const override { return m_drawMode; }
    void SetDrawMode(int mode) override { m_drawMode = mode; }
    // What the next Fill writes in draw mode 0: the counts of the frame it will show.
    int GetVertexCount() const override;
    int GetIndexCount() const override;
    // Moves the animation on to the clock's time and raises its events, as Fill does.
    void Advance();
    // Advances the animation and raises its events; in draw mode 0 then writes the frame.
    bool Fill(SPVertex* vertices, std::uint16_t* indices, std::uint16_t base) override;
    const CPPtr<CPMaterial>& GetMaterial() const override;
    // Draw mode 2: the chunk of the frame chosen last, or of the frame due now when none is.
    const SPRenderChunk* DrawChunk() const override;

    void SetMaterial(CPPtr<CPMaterial> material);
    // Appends an effect, run after those attached before.
    void AddVertexEffect(std::unique_ptr<CPVertexEffect> effect);
    // Becomes a copy of the other's animations, playing state, material, scale and draw mode,
    // with clones of its effects; the owner and the world matrix stay.
    void CopyFrom(const CPAnimatedObject& other);

    // The body of a game object of kind 1.
    void SetBodyOwner(CPGameObject* owner) override { m_owner = owner; }
    CPPtr<CPManagedObject> CloneBody(CPGameObject& owner) const override;
    void SetBodyMaterial(const CPPtr<CPManagedObject>& material) override;
    void PlayAnimation(const SPAnimationRequest& request, bool restart) override { Play(request, restart); }

    CPGameObject* Owner() const { return m_owner; }
    float Scale() const { return m_scale; }
    void SetScale(float scale) { m_scale = scale; }
    const std::unordered_map<std::string, CPPtr<CPAnimation>>& Animations() const { return m_animations; }
    const CPPtr<CPAnimation>& CurrentAnimation() const { return m_current; }
    // The name of the animation playing; empty once a counted animation has stopped.
    const std::string& AnimationName() const { return m_animationName; }
    // The frame chosen by the last Fill, -1 when none is yet.
    int CurrentFrame() const { return m_currentFrame; }
    bool IsStopped() const { return m_stopped; }
    // The global clock's time of the animation's start, and its playing speed.
    double StartTime() const { return m_startTime; }
    float Speed() const { return m_speed; }
    bool HasEffects() const { return !m_effects.empty(); }
    const std::vector<std::unique_ptr<CPVertexEffect>>& VertexEffects() const { return m_effects; }

protected:
    ~CPAnimatedObject() override;

private:
    // Seconds since the start, at the playing speed.
    float PlayingSeconds() const;
    // The frame the next Fill will show, -1 when there is none.
    int UpcomingFrame() const;
    bool WrapsAt(int frame) const { return m_currentFrame >= 0 && m_currentFrame > frame; }
    bool LastRunEnds() const { return m_plays > 0 && m_playsDone + 1 >= m_plays; }
    int StopFrame() const;
    void StopOnItsFrame();
    void RaiseReports(int frame);
    void Tell(const char* command) const;
    bool WriteFrame(const SPAnimationFrame& frame, SPVertex* vertices, std::uint16_t* indices,
                    std::uint16_t base) const;

    CPGameObject* m_owner = nullptr;  // not owned
    CPPtr<CPMaterial> m_material;
    std::unordered_map<std::string, CPPtr<CPAnimation>> m_animations;
    CPPtr<CPAnimation> m_current;
    double m_startTime = 0;
    int m_plays = 0;
    int m_playsDone = 0;
    int m_reportFired = -1;
    int m_secondFired = -1;
    int m_reportFrame = -1;
    int m_secondFrame = -1;
    float m_speed = 1;
    CPPtr<CPLuaScript> m_listener;
    int m_currentFrame = -1;
    bool m_stopped = false;
    std::string m_animationName;
    std::vector<std::unique_ptr<CPVertexEffect>> m_effects;
    float m_scale = 1;
    int m_drawMode = kDrawMerged;
};
