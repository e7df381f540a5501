// The enemy kinds of Data\ai.dat, one line each, and the enemy description files of Data\Ai that
// give a kind its attack lines and the sounds of its animations.
//
// An ai.dat line has 19 blank-separated tokens (double quotes group): name, life, height, maximum
// speed, lose, fire and evade distances (scaled by 3, 1.5 and 1.2), can-shoot and melee flags,
// attack word, mount count, upright gain, forward axis x y z, description file, bleed key, looping
// sound and reward. A missing token reads as 0 or the empty text.
//
// Rules:
// - A negative maximum speed is raised to kSlowestEnemySpeed with a log line: it is also the
//   vehicle's maximum force. A maximum speed of 0 stays: the kind stands where it is spawned.
// - An attack line sets only the fields it gives: a record's other fields keep their values (a
//   report frame of -1 never reports), but for the second frame, -1 on a line without one.
// - A description file's first "melee" line fills the first melee record, every later one the
//   second; its first "fire" line fills the fire record; any other line (a later "fire" too)
//   maps its word to its second token.
#pragma once

#include <string>
#include <unordered_map>

#include "Platform/Math.h"

class SPDataFields;

struct SPAttackInfo {
    int reportFrame = -1;  // the animation frame at which the attack is resolved
    int secondFrame = -1;  // -1 when the line has no second part
    SPVector3 attackOffset;
    SPVector3 secondOffset;
    SPVector3 attackDirection;
    float attackImpulse = 0.0f;
    float attackDamage = 0.0f;
};

using SPSoundMap = std::unordered_map<std::string, std::string>;

struct SPEnemyKind {
    float life = 0.0f;
    float height = 0.0f;         // above the ground, where the body is held
    float maxSpeed = 0.0f;       // also the vehicle's maximum force
    float loseDistance = 0.0f;   // beyond it the enemy loses the player
    float fireDistance = 0.0f;
    float evadeDistance = 0.0f;  // a non-melee enemy nearer than this evades
    bool canShoot = false;
    bool isMelee = false;
    std::string attackWord;      // "explosion" or a weapon word
    int mountCount = 0;
    float uprightGain = 0.0f;
    SPVector3 forwardAxis;       // the model's forward axis
    std::string bleedKey;        // weapons.dat key spawned where the enemy is hit
    int reward = 0;
    SPAttackInfo meleeAttack1;
    SPAttackInfo meleeAttack2;
    SPAttackInfo fireAttack;
    SPSoundMap animationSounds{100};
};

// The tokens of one ai.dat line.
struct SPKindLine {
    std::string name;
    SPEnemyKind kind;
    std::string descriptionFile;  // under Data\Ai
    std::string loopSound;
};

constexpr float kSlowestEnemySpeed = 0.1f;

// The kind of one ai.dat line, its records not yet read from the description file.
SPKindLine ReadKindLine(const std::string& line);

// Fills the three attack records and the sound map from the text of a description file.
void ReadEnemyDescription(const char* data, int size, SPAttackInfo& melee1, SPAttackInfo& melee2, SPAttackInfo& fire,
                          SPSoundMap& sounds);
