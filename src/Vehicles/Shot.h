// CPShot: the base of everything the weapons system spawns by weapons.dat key (tracers, rockets,
// plasma, mines, explosions, sparks, gibs, bursts, bonuses, area effects, the super weapon). It
// is a game object carrying its key, a launch position and direction, a launch value and an
// optional sound, and the five operations through which the weapons system handles it: Clone,
// Update, GetName, Setup and Launch.
//
// Rules every class keeps: Setup reads its own parameter items from the front and ends with the
// base Setup, which takes the last item as the sound ("name[,2d]" or "none"); Clone makes a new
// object of the class ready to launch, sharing the sound (CopySoundTo); Launch reinitialises
// everything the class needs, because a pooled object comes back as it ended; Update returns
// false when the object is finished and goes back to its key's pool.
#pragma once

#include <string>
#include <vector>

#include "Render/RenderObject.h"
#include "Scene/GameObject.h"
#include "Sound/Sound.h"

class CPShot : public CPGameObject {
public:
    // Named "CPShot", keyed `shotName`, value -1, with a render object of its own as a mesh body.
    explicit CPShot(std::string shotName);

    // A new object of the same class, ready to be launched.
    virtual CPPtr<CPShot> Clone() const = 0;
    // One frame of a live object: true while it is alive (it is drawn), false when finished.
    virtual bool Update() = 0;
    virtual const std::string& GetName() const { return m_shotName; }
    // Builds a prototype from its parameter items; the base reads the last item as the sound.
    virtual bool Setup(const std::vector<std::string>& items);
    // Starts a cloned or pooled object: stores the value, position and direction, turns the
    // model's -y axis onto the direction and plays the sound; the owner is not kept.
    virtual void Launch(const SPVector3& position, const SPVector3& direction, float value,
                        const CPPtr<CPGameObject>& owner, std::uint32_t extra);

    // The clone shares this object's sound, which is never loaded twice.
    void CopySoundTo(CPShot& clone) const;

    const SPVector3& ShotPosition() const { return m_position; }
    const SPVector3& ShotDirection() const { return m_direction; }
    float Value() const { return m_value; }
    const CPPtr<CNSound>& ShotSound() const { return m_sound; }
    bool Is2D() const { return m_is2D; }
    const CPPtr<CPRenderObject>& ShotRenderObject() const { return m_renderObject; }

protected:
    SPVector3 m_position;
    SPVector3 m_direction;

private:
    void PlaySound(const SPVector3& position);

    std::string m_shotName;
    CPPtr<CNSound> m_sound;
    std::string m_soundName;
    float m_value = -1.0f;
    bool m_is2D = false;
    CPPtr<CPRenderObject> m_renderObject;
};

// The parameter item of that number (from 1), or the empty text past the end.
const std::string& ShotItem(const std::vector<std::string>& items, std::size_t number);

// The rotation that turns a model's -y axis onto the direction (normalised first); the identity
// for a zero direction.
SPQuaternion RotationOntoDirection(const SPVector3& direction);
