// CPPartAnimation: a task that moves one part of a mesh through timed key placements, read from
// a part animation file. Each update it advances by the frame time, steps over every key whose
// time has passed, places the part between its current key and the next (the translation in a
// straight line, the rotation turned the short way round) and refreshes the part's transform.
// Reaching the second-to-last key ends a pass: the part's script hears "animation_end", and the
// track starts again when it loops or stops itself when it does not.
//
// Rules:
// - Duration i is the time from key i to key i + 1; a pass ends on reaching key count - 2, so the
//   last two keys' durations are never waited for. A track of fewer than three keys ends its
//   pass at key 1, so that it still ends.
// - No keys, zero, negative or NaN durations and huge frame times never hang an update: a track
//   whose pass takes no time does not start again, and one update steps over at most
//   kMaxKeyStepsPerUpdate keys, letting the rest of a longer backlog go.
#pragma once

#include <vector>

#include "Platform/Math.h"
#include "Scene/ObjectAnimation.h"

class CPGameObject;

class CPPartAnimation : public CPObjectAnimation {
public:
    MANAGED_CLASS(CPPartAnimation, "CPPartAnimation")

    static constexpr int kMaxKeyStepsPerUpdate = 256;

    // No keys, no owner, at the start of the first key, not looping.
    CPPartAnimation() = default;

    // Replaces the key placements (the part's local matrices) and their durations; a key
    // without a duration, or a duration without a key, is left out.
    void SetKeys(std::vector<SPMatrix> keys, std::vector<float> durations);
    // One frame's step (see the header).
    void Update() override;
    int Kind() const override { return 1; }
    // Takes the other's keys, durations and loop flag; the owner and the place in the track stay.
    void CopyFrom(const CPPartAnimation& other);
    // A new track of the same keys for `owner`, at its start.
    CPPtr<CPObjectAnimation> CopyFor(CPGameObject& owner) const override;

    // The part moved, kept without a reference.
    CPGameObject* Owner() const { return m_owner; }
    void SetOwner(CPGameObject* owner) { m_owner = owner; }
    const std::vector<SPMatrix>& Keys() const { return m_keys; }
    const std::vector<float>& Durations() const { return m_durations; }
    float Elapsed() const { return m_elapsed; }
    int KeyIndex() const { return m_keyIndex; }

protected:
    ~CPPartAnimation() override = default;

private:
    int KeyCount() const { return static_cast<int>(m_keys.size()); }
    // The key whose reaching ends a pass.
    int EndKey() const;
    // The time of one pass: from the first key to the end key.
    float PassDuration() const;
    // Steps over the keys whose time has passed, ending passes at the end key.
    void StepKeys();
    // Places the owner between the current key and the next; the keys are its local placements.
    void PlaceOwner() const;

    std::vector<SPMatrix> m_keys;
    std::vector<float> m_durations;
    CPGameObject* m_owner = nullptr;  // not owned
    float m_elapsed = 0;
    int m_keyIndex = 0;
};
