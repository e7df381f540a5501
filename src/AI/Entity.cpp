/*
 * Builds enemies, binds them to their bodies and reports their deaths. A prototype takes its
 * values through ApplyKind and its body through SetModel; CloneFromKind then makes a live enemy
 * with a vehicle of its own and a copy of that body, registered with the physics and the level
 * where those exist. SetModel is the one place here that links body and enemy, and both it and the
 * destructor undo the link.
 */
#include "AI/Entity.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "Core/Log.h"
#include "Core/Random.h"
#include "Level/Level.h"
#include "Render/ParticleSystem.h"
#include "Script/ScriptManager.h"
#include "Vehicles/Physics.h"
#include "World/GameData.h"

namespace {
// A kind's model whose physics gives it no positive mass gets this one, so that its enemies have
// a rigid body for their controller to hold.
constexpr float kFallbackMass = 1.0f;

// Dropping z before normalizing keeps the result at unit length on the ground: (3, 4, 5) becomes
// (0.6, 0.8, 0).
SPVector3 Flattened(SPVector3 axis)
{
    axis.z = 0.0f;
    return Vec3Normalize(axis);
}
}  // namespace

float LargestExtent(const CPGameObject& object)
{
    const SPVector3& e = object.BoundingBox().halfExtents;
    return std::max({e.x, e.y, e.z});
}

AI_Entity::AI_Entity(std::string kindName_, const SPVector3& position_, const SPVector3& forwardAxis_)
    : forwardAxis(Flattened(forwardAxis_)), position(position_), previousPosition(position_),
      kindName(std::move(kindName_))
{
    for (const auto& [id, duration] : {std::pair{kWander, 1.0f}, {kPursuit, 0.25f}, {kEvasion, 0.25f},
                                       {kFire, 3.0f}, {kMelee, 3.0f}, {kDeath, 4.0f}})
        AddState(id, duration);
    // States no rule enters, kept in the table as the dump knows them.
    for (std::uint32_t id = 5; id <= 7; ++id)
        AddState(id, 1.0f);
}

AI_Entity::~AI_Entity()
{
    // The model may have been given another controller since, and that link is not this enemy's to
    // clear.
    if (model && model->Controller() == this)
        model->SetController(nullptr);
}

void AI_Entity::GiveNewVehicle()
{
    // A new vehicle has not yet been given the model's radius, which SetModel sets. Applying a
    // kind after the model therefore leaves the new vehicle without it.
    vehicle = MakeManaged<SimpleVehicle>();
    vehicle->SetSpeed(0.0f);
    vehicle->SetMaxSpeed(kind.maxSpeed);
    vehicle->SetMaxForce(kind.maxSpeed);
    vehicle->origin = position;
    vehicle->forward = forwardAxis;
}

void AI_Entity::ApplyKind(const SPEnemyKind& enemyKind)
{
    kind = enemyKind;
    life = kind.life;
    maxLife = kind.life;
    // Only melee kinds draw a random number here, and an even one turns the flag on, so about half
    // of them get 1.
    predictivePursuit = kind.isMelee && GameRand() % 2 == 0 ? 1.0f : 0.0f;
    previousPosition = position;
    GiveNewVehicle();
}

void AI_Entity::SetModel(const CPPtr<CPGameObject>& object)
{
    // The old body is released before the pointer is replaced, or it would keep pointing at this
    // enemy. Passing a null object stops after this, leaving the enemy without a model.
    if (model && model->Controller() == this)
        model->SetController(nullptr);
    model = object;
    if (!model)
        return;
    model->SetController(this);
    if (CPPhysicData* physics = PhysicDataOf(*model)) {
        // The mass is corrected before CreateBody below, so that the body is made from a positive
        // one.
        if (physics->MainRecord().mass <= 0.0f) {
            CPLog::Print(CPLog::Instance(), CPLog::kError, "AI: the model of %s has mass %f; %f used\n",
                         kindName.c_str(), static_cast<double>(physics->MainRecord().mass),
                         static_cast<double>(kFallbackMass));
            physics->MainRecord().mass = kFallbackMass;
        }
        physics->SetHasController(true);
        if (physics->HasBody())
            physics->SetHoldMotion(SPVector3::Zero, SPVector3::Zero);
        physics->CreateBody();
    }
    if (vehicle)
        vehicle->SetRadius(LargestExtent(*model));
    smokeSystem = MakeManaged<CPParticleSystem>(model.Get(), "smoke");
}

CPPtr<AI_Entity> AI_Entity::CloneFromKind(float x, float y) const
{
    CPPtr<AI_Entity> enemy = MakeManaged<AI_Entity>(kindName, position, forwardAxis);
    enemy->kind = kind;
    const float coefficient = CPGameData::Instance ? CPGameData::Instance->EnemyLifeCoefficient() : 1.0f;
    // Scales the prototype's life, not the kind's: life 40 with a coefficient of 1.5 gives 60,
    // which also becomes the maximum. Without game data the life is unchanged.
    enemy->life = coefficient * life;
    enemy->maxLife = enemy->life;
    enemy->GiveNewVehicle();
    if (!model)
        return enemy;

    CPPtr<CPGameObject> body = MakeManaged<CPGameObject>(kindName);
    body->CopyFrom(*model);
    // The caller chooses only x and y; the kind's height is used directly as z.
    body->SetPosition({x, y, kind.height});
    body->UpdateTransform();
    if (CPPhysics* physics = CPPhysics::Instance) {
        physics->TrackObject(*body);
        physics->AddObject(*body);
    }
    if (CPLevel::Instance)
        CPLevel::Instance->AddEnemyObject(body);
    // Comes after GiveNewVehicle, because the radius is set only on a vehicle that already exists.
    enemy->SetModel(body);
    return enemy;
}

void AI_Entity::Step(float seconds)
{
    // The toggle starts false, so the first call does the work and the second returns early.
    stepToggle = !stepToggle;
    if (!stepToggle)
        return;
    AI_StateMachine::Step(seconds);
}

const char* AI_Entity::StateName(std::uint32_t id)
{
    switch (id) {
    case kWander: return "wander";
    case kPursuit: return "pursuit";
    case kFire: return "fire";
    case kMelee: return "melee";
    case kDeath: return "death";
    case kEvasion: return "evasion";
    default: return "";
    }
}

void AI_Entity::Dump() const
{
    CPLog* log = CPLog::Instance();
    CPLog::Print(log, CPLog::kProgress, "name: %s\nposition: %f, %f, %f\nlife: %f\ndead: %s\nfalling: %s\n",
                 kindName.c_str(), static_cast<double>(position.x), static_cast<double>(position.y),
                 static_cast<double>(position.z), static_cast<double>(life), dead ? "yes" : "no",
                 falling ? "yes" : "no");
    // An enemy that has not entered a state has no current one, and prints an empty name.
    CPLog::Print(log, CPLog::kProgress, "state: %s\n", CurrentState() ? StateName(CurrentState()->id) : "");
}

std::string AI_Entity::DeathReportText() const
{
    // The model's own position is fresher than `position`, which stands in only when there is no
    // model.
    const SPVector3 at = model ? model->GetPosition() : position;
    char text[96];
    std::snprintf(text, sizeof text, ",%f,%f,%f", static_cast<double>(at.x), static_cast<double>(at.y),
                  static_cast<double>(at.z));
    return kindName + text;
}

void AI_Entity::ReportDeath()
{
    if (reportedDeath || reportedInvisible)
        return;
    // The text is the second argument's payload, such as `name,1.000000,2.000000,0.500000`.
    SendByCategory("level", "enemy_death", DeathReportText());
    reportedDeath = true;
}
