/*
 * Turns elapsed time into a key index and a blend between two keys. Update adds the frame time,
 * StepKeys spends it on whole keys, and PlaceOwner then uses the remainder as the fraction of the
 * way to the next key, so StepKeys has to run first. Without an owner the time still advances, but
 * nothing is placed.
 */
#include "Render/PartAnimation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Core/GlobalTimer.h"
#include "Scene/GameObject.h"

namespace {
SPQuaternion Normalized(const SPQuaternion& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Written as a negation so that NaN fails too; a zero, NaN or infinite length gives a default
    // quaternion.
    if (!(length > 0) || !std::isfinite(length))
        return {};
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

// The part's position: a key's translation, its fourth row.
SPVector3 Translation(const SPMatrix& key) { return {key[3][0], key[3][1], key[3][2]}; }

// The turn `t` of the way from one key's rotation to the next's, the short way round.
SPQuaternion TurnBetween(const SPMatrix& from, const SPMatrix& to, float t)
{
    const SPQuaternion a = Normalized(QuaternionRotationMatrix(from));
    SPQuaternion b = Normalized(QuaternionRotationMatrix(to));
    // q and -q are the same rotation; a negative dot product means the blend would go the long
    // way, so b changes sign.
    if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0)
        b = {-b.x, -b.y, -b.z, -b.w};
    return Normalized({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), a.w + t * (b.w - a.w)});
}
}  // namespace

void CPPartAnimation::SetKeys(std::vector<SPMatrix> keys, std::vector<float> durations)
{
    const std::size_t count = std::min(keys.size(), durations.size());
    keys.resize(count);
    durations.resize(count);
    m_keys = std::move(keys);
    m_durations = std::move(durations);
    m_keyIndex = 0;
    m_elapsed = 0;
}

// Five keys give 3 and two give 1; a single key also gives 1, one past its only key, so callers
// clamp the result.
int CPPartAnimation::EndKey() const { return std::max(KeyCount() - 2, 1); }

float CPPartAnimation::PassDuration() const
{
    float pass = 0;
    for (int i = 0; i < std::min(EndKey(), KeyCount()); ++i)
        pass += m_durations[static_cast<std::size_t>(i)];
    return pass;
}

void CPPartAnimation::Update()
{
    if (KeyCount() == 0)
        return;
    m_elapsed += CPGlobalTimer::DeltaTime;
    StepKeys();
    PlaceOwner();
    if (m_owner != nullptr)
        m_owner->UpdateTransform();
}

void CPPartAnimation::StepKeys()
{
    const int end = EndKey();
    // With durations of 0.5 and 0.7 elapsed, key 0 is passed and 0.2 remains for key 1. A time
    // equal to the duration stays on the key, and a NaN duration ends the loop.
    for (int steps = 0; m_elapsed > m_durations[static_cast<std::size_t>(m_keyIndex)]; ++steps) {
        if (steps == kMaxKeyStepsPerUpdate) {
            m_elapsed = 0;
            return;
        }
        m_elapsed -= m_durations[static_cast<std::size_t>(m_keyIndex)];
        if (++m_keyIndex < end)
            continue;
        if (m_owner != nullptr)
            m_owner->OnAnimationEnd();
        // Looping is read after the owner was told, so a change made during that call counts.
        if (!IsLooping() || !(PassDuration() > 0)) {
            m_keyIndex = std::min(end, KeyCount() - 1);
            m_elapsed = 0;
            Stop();
            return;
        }
        // The leftover time carries over into the new pass.
        m_keyIndex = 0;
    }
}

void CPPartAnimation::PlaceOwner() const
{
    if (m_owner == nullptr)
        return;
    const auto i = static_cast<std::size_t>(m_keyIndex);
    const std::size_t next = i + 1 < m_keys.size() ? i + 1 : i;
    const float duration = m_durations[i];
    const float t = duration > 0 && m_elapsed >= 0 ? std::min(m_elapsed / duration, 1.0f) : 0.0f;
    const SPVector3 from = Translation(m_keys[i]);
    m_owner->SetPosition(from + (Translation(m_keys[next]) - from) * t);
    m_owner->SetRotation(TurnBetween(m_keys[i], m_keys[next], t));
}

void CPPartAnimation::CopyFrom(const CPPartAnimation& other)
{
    if (&other == this)
        return;
    m_keys = other.m_keys;
    m_durations = other.m_durations;
    SetLooping(other.IsLooping());
}

CPPtr<CPObjectAnimation> CPPartAnimation::CopyFor(CPGameObject& owner) const
{
    CPPtr<CPPartAnimation> copy = MakeManaged<CPPartAnimation>();
    copy->CopyFrom(*this);
    copy->m_owner = &owner;
    return copy;
}
