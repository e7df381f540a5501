/*
 * Turns text lines into enemy kinds and their attack records by token position. ReadKindLine fills
 * one kind from a line and hands the description file's name back beside it, so that the caller
 * can pass that file's text to ReadEnemyDescription. That second step writes into records the
 * caller owns, which is why values already in them survive a short line.
 */
#include "AI/EnemyKind.h"

#include "Core/DataFields.h"
#include "Core/Log.h"
#include "Core/TextReader.h"

namespace {
// These widen the distances once, while the line is read: 10, 20 and 5 in the lose, fire and evade
// tokens are stored as 30, 30 and 6.
constexpr float kLoseScale = 3.0f;
constexpr float kFireScale = 1.5f;
constexpr float kEvadeScale = 1.2f;

SPVector3 Vector(const SPDataFields& fields, std::size_t first)
{
    return {fields.Float(first), fields.Float(first + 1), fields.Float(first + 2)};
}

// A field of an attack line is set only by a token the line gives; the others keep their values.
void TakeGiven(const SPDataFields& fields, std::size_t index, float& value)
{
    // Field 0 is the line's word, so a line of three tokens has a count of 3 and gives indices 1
    // and 2 only.
    if (index < fields.Count())
        value = fields.Float(index);
}

void TakeGiven(const SPDataFields& fields, std::size_t index, int& value)
{
    if (index < fields.Count())
        value = fields.Int(index);
}

void TakeGiven(const SPDataFields& fields, std::size_t first, SPVector3& value)
{
    // Each component is checked on its own, so a line that ends after x changes x and keeps the
    // old y and z.
    TakeGiven(fields, first, value.x);
    TakeGiven(fields, first + 1, value.y);
    TakeGiven(fields, first + 2, value.z);
}

// Tokens are numbered from 1 in the line, from 0 in the fields.
void ReadAttackLine(const SPDataFields& fields, SPAttackInfo& attack)
{
    // A vector takes three tokens: the offset is 2 to 4, the direction 5 to 7, and the impulse
    // follows at 8.
    TakeGiven(fields, 1, attack.reportFrame);
    TakeGiven(fields, 2, attack.attackOffset);
    TakeGiven(fields, 5, attack.attackDirection);
    TakeGiven(fields, 8, attack.attackImpulse);
    TakeGiven(fields, 9, attack.attackDamage);
    // Token 10 decides whether there is a second part. Without it the frame is reset even in a
    // reused record, while secondOffset keeps its old value.
    if (fields.Count() > 10) {
        attack.secondFrame = fields.Int(10);
        TakeGiven(fields, 11, attack.secondOffset);
    } else {
        attack.secondFrame = -1;
    }
}

// Only a negative speed is raised: 0 is a kind that stands where it is spawned.
float CheckedMaxSpeed(const std::string& name, float speed)
{
    if (speed >= 0.0f)
        return speed;
    CPLog::Print(CPLog::Instance(), CPLog::kError, "ai.dat: kind %s has maximum speed %f; %f used\n", name.c_str(),
                 static_cast<double>(speed), static_cast<double>(kSlowestEnemySpeed));
    return kSlowestEnemySpeed;
}
}  // namespace

SPKindLine ReadKindLine(const std::string& line)
{
    const SPDataFields fields(line, " ");
    SPKindLine result;
    result.name = fields.Text(0);
    SPEnemyKind& kind = result.kind;
    kind.life = fields.Float(1);
    kind.height = fields.Float(2);
    kind.maxSpeed = CheckedMaxSpeed(result.name, fields.Float(3));
    kind.loseDistance = fields.Float(4) * kLoseScale;
    kind.fireDistance = fields.Float(5) * kFireScale;
    kind.evadeDistance = fields.Float(6) * kEvadeScale;
    kind.canShoot = fields.Int(7) != 0;
    kind.isMelee = fields.Int(8) != 0;
    kind.attackWord = fields.Text(9);
    kind.mountCount = fields.Int(10);
    kind.uprightGain = fields.Float(11);
    kind.forwardAxis = Vector(fields, 12);
    result.descriptionFile = fields.Text(15);
    kind.bleedKey = fields.Text(16);
    result.loopSound = fields.Text(17);
    kind.reward = fields.Int(18);
    return result;
}

void ReadEnemyDescription(const char* data, int size, SPAttackInfo& melee1, SPAttackInfo& melee2, SPAttackInfo& fire,
                          SPSoundMap& sounds)
{
    CPTextReader lines(data, size);
    bool meleeRead = false;
    bool fireRead = false;
    std::string line;
    while (lines.NextLine(line)) {
        const SPDataFields fields(line, " ");
        const std::string& word = fields.Text(0);
        if (word == "melee") {
            // The flag is local to this call, so each description starts again with the first
            // record. With three melee lines the third writes over the second record's given
            // fields.
            ReadAttackLine(fields, meleeRead ? melee2 : melee1);
            meleeRead = true;
        } else if (word == "fire" && !fireRead) {
            ReadAttackLine(fields, fire);
            fireRead = true;
        } else {
            // A repeated word replaces its earlier sound, and a word alone on its line maps to the
            // empty text.
            sounds[word] = fields.Text(1);
        }
    }
}
