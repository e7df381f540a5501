// Figures of the demo jeep's driving (its description from the demo data, on a flat ground of
// 4000 x 4000): its top speed under full throttle, forward and in reverse, and under a hot
// engine's share of the throttle, the time from rest to 20, the coast from its top speed to rest, a turn at full lock at speed, a run into a wall, and
// how far a standing car is carried by the pushes of the demo's weapons: an enemy plasma hit (an
// impulse of 150 where it strikes) and the rocket's or mine's explosion 3 units away (3 x its
// push of 40 x its depth inside the blast's 6 units). Speeds are the body's, in units per
// simulated second; the game's clock sees two thirds of a simulated second a second.
//   bench_car_figures
#include <cmath>
#include <cstdio>

#include "../LevelBed.h"
#include "../../tests/Support/CarScene.h"
#include "Core/GlobalTimer.h"
#include "Render/RenderObjectManager.h"
#include "Vehicles/Car.h"
#include "Vehicles/PlayerCar.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kSimulatedFrame = kFrame * CPPhysics::kTimeFactor;
constexpr float kPlasmaPush = 150.0f;
constexpr float kExplosionPush = 40.0f;
constexpr float kExplosionRadius = 4.0f;
constexpr float kBlastDistance = 3.0f;

SPVector3 Up(const CPGameObject& object) { return Vec3TransformNormal({0, 0, 1}, MatrixRotationQuaternion(object.GetRotation())); }
float Flat(const SPVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The jeep settled on the ground at the origin, facing -y.
class Drive {
public:
    explicit Drive(CPPhysics& physics) : m_physics(physics)
    {
        m_ground->UpdateTransform();
        physics.AddTerrainSource(GroundQuad(*m_ground, 2000));
        physics.Init();
        m_car = CPRenderObjectManager::Instance->Load("jeep.rdf", 0);
        if (!m_car)
            return;
        m_car->SetPosition({0, 0, 2.5f});
        m_car->UpdateTransform();
        physics.TrackObject(*m_car);
        physics.AddObject(*m_car);
        physics.CreateCar(*m_car);
        physics.SetPlayerCar(m_car);
        For(0, 0, 3);
    }
    ~Drive()
    {
        m_car = nullptr;
        m_wall = nullptr;
        m_physics.Stop();
    }
    bool Ready() const { return m_car && CarOf(*m_car); }

    CPGameObject& Car() { return *m_car; }
    Platform::RigidBody& Body() { return *PhysicDataOf(*m_car)->RigidBody(); }
    SPVector3 Forward() const { return Vec3TransformNormal({0, -1, 0}, MatrixRotationQuaternion(m_car->GetRotation())); }
    float ForwardSpeed() { return Vec3Dot(Body().GetVelocity(), Forward()); }

    void Inputs(float throttle, float steering) { m_physics.SetCarParams(*m_car, throttle, steering); }
    void Frame()
    {
        CPGlobalTimer::DeltaTime = kFrame;
        m_physics.Update();
        m_seconds += kSimulatedFrame;
    }
    float Seconds() const { return m_seconds; }
    void For(float throttle, float steering, float seconds)
    {
        Inputs(throttle, steering);
        for (const float end = m_seconds + seconds; m_seconds < end;)
            Frame();
    }
    // Coasts until the body has stood still for half a second, or for a minute at most.
    float ToRest()
    {
        Inputs(0, 0);
        const float start = m_seconds;
        for (float still = 0; still < 0.5f && m_seconds - start < 60;) {
            Frame();
            still = Vec3Length(Body().GetVelocity()) < 0.05f ? still + kSimulatedFrame : 0;
        }
        return m_seconds - start;
    }
    // A static box of that size across the way at `y` (an animated body, as the level's walls are).
    void Wall(float y, float thickness)
    {
        m_wall = MakeManaged<CPGameObject>("wall");
        m_wall->SetPosition({0, y, 0});
        CPPtr<CPPhysicData> data = MakeManaged<CPPhysicData>(m_wall.Get());
        SPPhysicShape shape;
        shape.sizeA = 60;
        shape.sizeB = 4;  // the height, as the mesh files store it
        shape.sizeC = thickness;
        shape.mass = -1;
        data->MainRecord() = shape;
        data->GeometryRecords().push_back(shape);
        m_wall->SetPhysics(data);
        m_wall->UpdateTransform();
        m_physics.AddObject(*m_wall);
    }

private:
    CPPhysics& m_physics;
    CPPtr<CPGameObject> m_ground = MakeManaged<CPGameObject>("terrain");
    CPPtr<CPGameObject> m_car;
    CPPtr<CPGameObject> m_wall;
    float m_seconds = 0;
};

void DriveFigures(CPPhysics& physics)
{
    Drive drive(physics);
    std::printf("mass %.2f, resting with its origin %.2f above the ground\n", drive.Body().Mass(), drive.Car().GetPosition().z);
    float top = 0, to20 = -1;
    drive.Inputs(1, 0);
    while (drive.Seconds() < 33) {
        drive.Frame();
        top = std::max(top, drive.ForwardSpeed());
        if (to20 < 0 && drive.ForwardSpeed() >= 20)
            to20 = drive.Seconds() - 3;
    }
    if (to20 < 0)
        std::printf("full throttle: top speed %.1f, never 20\n", top);
    else
        std::printf("full throttle: top speed %.1f, from rest to 20 in %.2f s\n", top, to20);
    const SPVector3 from = drive.Car().GetPosition();
    const float coast = drive.ToRest();
    std::printf("coasting from %.1f: at rest after %.1f units in %.1f s\n", top, Flat(drive.Car().GetPosition() - from), coast);
    drive.For(-1, 0, 20);
    std::printf("full reverse: top speed %.1f\n", -drive.ForwardSpeed());
    drive.For(CPPlayerCar::kHotEnginePower, 0, 30);
    std::printf("a hot engine's share of full throttle (%.1f): top speed %.1f\n", CPPlayerCar::kHotEnginePower, drive.ForwardSpeed());
}

void TurnFigures(CPPhysics& physics)
{
    Drive drive(physics);
    drive.For(1, 0, 25);
    const float speed = drive.ForwardSpeed();
    const SPVector3 before = drive.Forward();
    float lowestUp = 1, turned = 0;
    SPVector3 last = before;
    drive.Inputs(1, 0.45f);
    for (const float end = drive.Seconds() + 1; drive.Seconds() < end;) {
        drive.Frame();
        const SPVector3 now = drive.Forward();
        turned -= std::atan2(Vec3Cross(last, now).z, Vec3Dot(last, now));  // to the car's left
        last = now;
        lowestUp = std::min(lowestUp, Up(drive.Car()).z);
    }
    std::printf("full lock (0.45) at %.1f: turned %.2f rad to the left in 1 s, its up axis at least %.3f upward\n", speed, turned, lowestUp);
}

void WallFigures(CPPhysics& physics)
{
    constexpr float kWallY = -400, kThickness = 0.3f;
    Drive drive(physics);
    drive.Wall(kWallY, kThickness);
    drive.Inputs(1, 0);
    float hit = 0, deepest = 0, highest = 0, lowestUp = 1, back = 0;
    for (const float end = drive.Seconds() + 40; drive.Seconds() < end;) {
        drive.Frame();
        const SPVector3 at = drive.Car().GetPosition();
        if (hit == 0 && at.y < kWallY + 6)
            hit = drive.ForwardSpeed();
        if (hit == 0)
            continue;
        deepest = std::max(deepest, kWallY + kThickness / 2 - (at.y - 1.8f));
        highest = std::max(highest, at.z);
        lowestUp = std::min(lowestUp, Up(drive.Car()).z);
        back = std::max(back, -drive.ForwardSpeed());
    }
    if (hit == 0) {
        std::printf("never reached the wall\n");
        return;
    }
    std::printf("into a wall %.1f thick at %.1f: the nose %.2f into it, the origin at most %.2f high, its up axis at least "
                "%.3f upward, thrown back at %.1f\n",
                kThickness, hit, deepest, highest, lowestUp, back);
}

// The standing car takes the impulse at a point and coasts to rest.
void PushFigure(CPPhysics& physics, const char* what, const SPVector3& impulse, const SPVector3& offset)
{
    Drive drive(physics);
    const SPVector3 from = drive.Car().GetPosition();
    drive.Body().ApplyImpulse(impulse, from + offset);
    float highest = from.z;
    drive.Inputs(0, 0);
    const float start = drive.Seconds();
    for (float still = 0; still < 0.5f && drive.Seconds() - start < 60;) {
        drive.Frame();
        highest = std::max(highest, drive.Car().GetPosition().z);
        still = Vec3Length(drive.Body().GetVelocity()) < 0.05f ? still + kSimulatedFrame : 0;
    }
    std::printf("%-38s carried %5.1f units in %4.1f s, lifted %.2f, its up axis %.3f upward after\n", what,
                Flat(drive.Car().GetPosition() - from), drive.Seconds() - start, highest - from.z, Up(drive.Car()).z);
}

// The blast's centre on the ground that far from the car's origin, along `toward` (flat, unit).
SPVector3 BlastImpulse(const CPGameObject& car, const SPVector3& toward)
{
    const SPVector3 at = car.GetPosition();
    const SPVector3 centre{at.x + toward.x * kBlastDistance, at.y + toward.y * kBlastDistance, 0};
    const SPVector3 apart = at - centre;
    const float distance = Vec3Length(apart);
    return apart / distance * (3 * kExplosionPush * (1.5f * kExplosionRadius - distance));
}

void PushFigures(CPPhysics& physics)
{
    struct Side {
        const char* name;
        SPVector3 toward;  // from the car toward the shot or blast
        SPVector3 face;    // where a plasma charge strikes the body
    };
    const Side sides[] = {{"ahead", {0, -1, 0}, {0, -1.8f, 0.15f}},
                          {"beside", {1, 0, 0}, {0.9f, 0, 0.15f}},
                          {"behind", {0, 1, 0}, {0, 1.8f, 0.15f}}};
    char what[64];
    for (const Side& side : sides) {
        std::snprintf(what, sizeof what, "plasma hit from %s:", side.name);
        PushFigure(physics, what, side.toward * -kPlasmaPush, side.face);
    }
    for (const Side& side : sides) {
        SPVector3 impulse;
        {
            Drive drive(physics);
            impulse = BlastImpulse(drive.Car(), side.toward);
        }
        std::snprintf(what, sizeof what, "explosion 3 units %s:", side.name);
        PushFigure(physics, what, impulse, {});
    }
}

}  // namespace

int main()
{
    LevelBed bed;
    CPPhysics* physics = CPPhysics::Instance;
    {
        Drive probe(*physics);
        if (!bed.Started() || !probe.Ready()) {
            std::fprintf(stderr, "no demo jeep\n");
            return 1;
        }
    }
    DriveFigures(*physics);
    TurnFigures(*physics);
    WallFigures(*physics);
    PushFigures(*physics);
    CPGlobalTimer::DeltaTime = 0;
    return 0;
}
