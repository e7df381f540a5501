/*
 * Gives shots their shared part: a render object as body, a sound loaded by Setup, and a Launch
 * that places, turns and sounds them. A clone gets the sound through CopySoundTo instead of
 * loading it, so PlaySound on one clone acts on the same sound object as on the others.
 */
#include "Vehicles/Shot.h"

#include <cmath>

#include "Core/GlobalTimer.h"
#include "Core/Tokenizer.h"
#include "Core/Utilities.h"
#include "Sound/Audio.h"
#include "Sound/SoundCache.h"

CPShot::CPShot(std::string shotName) : CPGameObject("CPShot"), m_shotName(std::move(shotName))
{
    m_renderObject = MakeManaged<CPRenderObject>(this);
    SetKind(kStaticMesh);
    SetBody(m_renderObject);
}

bool CPShot::Setup(const std::vector<std::string>& items)
{
    if (items.empty())
        return true;  // no sound item: a shot without sound
    // "boom,2d" gives the name "boom" and a sound without a position; "boom" alone gives a
    // positioned one.
    CPTokenizer fields(items.back(), ",", true);
    std::string spec;
    fields.Next(m_soundName);
    fields.Next(spec);
    if (m_soundName == "none" || !CNSoundCache::Instance)
        return true;
    m_is2D = spec == "2d";
    m_sound = CNSoundCache::Instance->Load(m_soundName, !m_is2D, false);
    return true;
}

void CPShot::CopySoundTo(CPShot& clone) const
{
    clone.m_sound = m_sound;
    clone.m_is2D = m_is2D;
}

const std::string& ShotItem(const std::vector<std::string>& items, std::size_t number)
{
    static const std::string kNone;
    return number >= 1 && number <= items.size() ? items[number - 1] : kNone;
}

// The axis is the reverse of the cross product of -y and n, hence the negated angle. For n = (1,
// 0, 0) it is (0, 0, -1) with -90 degrees, which takes -y to +x.
SPQuaternion RotationOntoDirection(const SPVector3& direction)
{
    const SPVector3 n = Vec3Normalize(direction);
    if (n == SPVector3())
        return {};
    const SPVector3 axis{n.z, 0, -n.x};
    // Along +y the axis vanishes while the angle is a half turn: any half turn about an axis
    // across y turns -y onto +y.
    if (Vec3Length(axis) < 1e-6f)
        return n.y > 0 ? SPQuaternion(0, 0, 1, 0) : SPQuaternion();
    return QuaternionRotationAxis(axis, -SafeAcos(-n.y));
}

void CPShot::Launch(const SPVector3& position, const SPVector3& direction, float value, const CPPtr<CPGameObject>&,
                    std::uint32_t)
{
    m_value = value;
    m_position = position;
    // Stored as given, not normalised: a class that moves along it travels in units of its length.
    m_direction = direction;
    SetRotation(RotationOntoDirection(direction));
    PlaySound(position);
}

void CPShot::PlaySound(const SPVector3& position)
{
    if (!m_sound)
        return;
    if (!m_is2D && CNAudio::Instance)
        CNAudio::Instance->SetSoundPosition(m_sound, position, {0, 0, 0});
    m_sound->SetFrameStamp(CPGlobalTimer::FrameCount);
    // Stopped and rewound first, so that a launch starts the shared sound from its beginning even
    // while an earlier shot is still playing it.
    m_sound->Stop();
    m_sound->Rewind();
    m_sound->Play(0, 0);
}
