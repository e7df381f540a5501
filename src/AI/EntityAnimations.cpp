// The enemy's animations and the sound of its state. A counted animation's end chains the next
// melee blow or firing burst and lets the enemy decide at once, without waiting for the state's
// duration; the end of a death animation starts the corpse's wait.
#include "AI/Entity.h"
#include "Core/Random.h"
#include "Sound/Audio.h"

namespace {
// The fire animation's intro and outro: their one marked frame.
constexpr int kFireTransitionFrame = 20;

const std::string* SoundOf(const SPSoundMap& sounds, const std::string& key)
{
    const auto found = sounds.find(key);
    return found == sounds.end() ? nullptr : &found->second;
}
}  // namespace

void AI_Entity::PlayAnimation(const std::string& name, bool once, bool restart, int reportFrame, int secondFrame)
{
    if (name == animation.name && !restart)
        return;
    animation.name = name;
    animation.speed = 1.0f;
    animation.plays = once ? 1 : 0;
    animation.listener = nullptr;
    animation.reportFrame = once ? reportFrame : -1;
    animation.secondFrame = once ? secondFrame : -1;
    animation.timeOffset = 0.0f;
    if (model)
        model->PlayAnimation(animation, false);
}

void AI_Entity::SetStateSound(const std::string& key)
{
    CNAudio* audio = CNAudio::Instance;
    if (key != soundKey) {
        if (const std::string* previous = SoundOf(kind.animationSounds, soundKey); previous && audio)
            audio->StopByName(*previous);
    }
    soundKey = key;
    if (stateSoundPlayed)
        return;
    if (const std::string* sound = SoundOf(kind.animationSounds, key)) {
        stateSoundPlayed = true;
        if (audio && model)
            audio->PlayAtPosition(*sound, model->GetPosition());
    }
}

void AI_Entity::PlayFireAnimation()
{
    switch (firePhase) {
    case 0: PlayAnimation("fire_in", true, true, kFireTransitionFrame, -1); break;
    case 1: PlayAnimation("fire", true, true, kind.fireAttack.reportFrame, kind.fireAttack.secondFrame); break;
    case 2: PlayAnimation("fire_out", true, true, kFireTransitionFrame, -1); break;
    default: break;
    }
    SetStateSound("fire");
}

void AI_Entity::PlayMeleeAnimation()
{
    const SPAttackInfo& record = meleeName == "melee1" ? kind.meleeAttack1 : kind.meleeAttack2;
    PlayAnimation(meleeName, true, true, record.reportFrame, record.secondFrame);
    SetStateSound(meleeName);
}

void AI_Entity::OnAnimationStopped()
{
    const std::string& name = animation.name;
    if (name == "melee1" || name == "melee2") {
        // Only mounts 1 and 2 have records: a kind with another count strikes with the first.
        const int mount = kind.mountCount == 1 || kind.mountCount == 2 ? GameRand() % kind.mountCount + 1 : 1;
        meleeName = mount == 1 ? "melee1" : "melee2";
        const SPAttackInfo& record = mount == 1 ? kind.meleeAttack1 : kind.meleeAttack2;
        PlayAnimation(meleeName, true, true, record.reportFrame, record.secondFrame);
        Think();
    } else if (name == "fire") {
        if (firePhase == 1) {
            PlayAnimation("fire", true, true, kind.fireAttack.reportFrame, kind.fireAttack.secondFrame);
            Think();
        }
    } else if (name == "fire_in") {
        PlayAnimation("fire", true, true, kind.fireAttack.reportFrame, -1);
        firePhase = 1;
    } else if (name == "fire_out") {
        EnterState(kPursuit);
        firePhase = 0;
    } else if (name == "death1" || name == "death2") {
        if (model)
            model->SetCollision(false);
        stateTimer = 0.0f;
    }
    stateSoundPlayed = false;
}
