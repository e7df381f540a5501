#include "Vehicles/Car.h"

#include <algorithm>
#include <cmath>

#include "Core/GlobalTimer.h"
#include "Core/Random.h"
#include "Render/ParticleDesc.h"
#include "Render/ParticlesManager.h"
#include "Scene/GameObject.h"
#include "Scene/PhysicData.h"
#include "Vehicles/Physics.h"

namespace {

constexpr float kFrontSpring = 280.0f;
constexpr float kRearSpring = 320.0f;
constexpr float kDamper = 280.3f;
constexpr float kDamperTurnShare = 0.2f;
constexpr float kFrontGrip = 960.0f;
constexpr float kRearGrip = 400.0f;
constexpr float kGripStillSquared = 0.000001f;
// The engine's force a wheel, per unit of the car's mass: the springs carry a car of about 23 at
// a depth of 0.5, which a plain force of 3.5 would move at a walking pace.
constexpr float kDrive = 3.5f;
constexpr float kDriveTurn = -0.1f;
constexpr float kMeshDrop = 0.5f;
// The rolling losses, per unit of the car's mass: a drag growing with the square of the speed,
// which holds full throttle near 30 and lets a hot engine's share of it still hold half that, and
// a braking while the engine does not drive the way the car rolls, which fades in below a walking
// pace so that the car comes to rest without rocking.
constexpr float kRollingDrag = 0.0143f;
constexpr float kCoastBraking = 10.0f;
constexpr float kBrakingFadeSpeed = 1.0f;
// The car is stuck off its wheels while fewer than three of them hold and either its up axis is
// more than 60 degrees from the world's (steeper than any ground a wheel holds on) and it neither
// rises nor falls, or it is driven and nearly still: shots may shove it about, but a car in flight
// is let be. Stuck for two simulated seconds in all, it is lifted by most of its weight, which
// frees it from the friction of what it lies on (its wheels neither grip nor drive meanwhile, or
// they would hold it against the wall it is rolled along), and rolled toward the world's up by a
// damped spring (per unit of its mass, per radian of tilt), until three wheels hold or it stands
// near upright. A righting that has not got there in three seconds stops, and the wait starts
// again.
constexpr int kHoldingWheels = 3;
constexpr float kTippedUp = 0.5f;
constexpr float kStillSpeed = 3.0f;
constexpr float kStuckSeconds = 2.0f;
constexpr float kRightingSeconds = 3.0f;
constexpr float kRightedUp = 0.95f;
constexpr float kLiftShare = 0.9f;
constexpr float kRightingStiffness = 20.0f;
constexpr float kRightingDamping = 8.0f;
// Below this sine of its tilt a car on its roof is balanced: it is rolled about its length.
constexpr float kBalancedSine = 0.01f;

bool IsFront(int wheel) { return wheel < 2; }

// The direction within the plane of that normal, of unit length (0 when it stands on the plane).
SPVector3 InPlane(const SPVector3& direction, const SPVector3& normal)
{
    const SPVector3 inPlane = direction - normal * Vec3Dot(normal, direction);
    const float length = Vec3Length(inPlane);
    return length > 0.0f ? inPlane / length : SPVector3{};
}

// A body-frame vector in the world, through the images of the body's axes.
SPVector3 ToWorld(const Platform::PhysicsTransform& frame, const SPVector3& v)
{
    return frame.axisX * v.x + frame.axisY * v.y + frame.axisZ * v.z;
}

void SpawnParticle(const char* name, const SPVector3& at, const SPVector3& velocity, float size, float growth, float life)
{
    if (!CPParticlesManager::Instance)
        return;
    SPParticleDesc desc;
    desc.name = name;
    desc.position = at;
    desc.velocity = velocity;
    desc.size = size;
    desc.growth = growth;
    desc.life = life;
    desc.fade = true;
    CPParticlesManager::Instance->Spawn(desc);
}

}  // namespace

CPCar* CarOf(const CPGameObject& object)
{
    return dynamic_cast<CPCar*>(object.GetCar().Get());
}

CPCar::CPCar(CPGameObject& car) : m_car(&car) {}

bool CPCar::SetupWheels()
{
    CPPhysicData* data = PhysicDataOf(*m_car);
    Platform::RigidBody* body = data ? data->RigidBody() : nullptr;
    if (!body)
        return false;
    m_spin = {};
    for (int wheel = 0; wheel < kWheels; ++wheel) {
        const CPPtr<CPGameObject> node = m_car->FindChild(kWheelNames[wheel]);
        Platform::PhysicsSensor* sensor = body->AddSensor();
        if (!sensor)
            return false;
        const SPVector3 at = node ? node->GetPosition() : SPVector3{};
        m_sensorStart[wheel] = {at.x, at.y, kSensorHeight};
        sensor->SetLineSensor(m_sensorStart[wheel], {0.0f, 0.0f, -kSensorReach});
        m_lastMark[wheel] = {at.x, at.y, 0.0f};
    }
    if (!body->AddController([this](Platform::PhysicsController& controller, float step) { ControllerCallback(controller, step); }, 0))
        return false;
    data->CreateBody();
    return true;
}

void CPCar::SetInputs(float throttle, float steering)
{
    if (std::isfinite(throttle))
        m_throttle = throttle;
    if (std::isfinite(steering))
        m_steering = steering;
}

void CPCar::ControllerCallback(Platform::PhysicsController& controller, float step)
{
    CPPhysicData* data = PhysicDataOf(*m_car);
    Platform::RigidBody* body = data ? data->RigidBody() : nullptr;
    if (!body)
        return;
    const Platform::PhysicsTransform frame = body->GetTransform();
    m_touching = {};
    m_steerDirection = frame.axisX * std::sin(m_steering) + frame.axisY * std::cos(m_steering);
    m_steerDirection.z = 0.0f;

    SPWheelForces sum;
    const std::vector<Platform::PhysicsSensor*>& sensors = body->Sensors();
    const int wheels = std::min<int>(kWheels, static_cast<int>(sensors.size()));
    for (int wheel = 0; wheel < wheels; ++wheel)
        ApplyWheel(wheel, *sensors[wheel], *body, frame, step, sum);

    const SPVector3 velocity = body->GetVelocity();
    m_speed = Vec3Length(velocity);
    if (KeepRighting(velocity, frame, step))
        Right(*body, frame, sum);
    ThrowDust(step, sum.driveSum);
    PlaceWheelMeshes(step);
    controller.SetControllerForce(sum.force);
    controller.SetControllerTorque(sum.torque);
}

void CPCar::ApplyWheel(int wheel, const Platform::PhysicsSensor& sensor, const Platform::RigidBody& body,
                       const Platform::PhysicsTransform& frame, float step, SPWheelForces& sum)
{
    const float depth = sensor.DetectDepth();
    const SPVector3 normal = sensor.DetectNormal();
    if (!(depth > 0.0f) || !(normal.z >= kSteepestGround)) {
        m_airborne[wheel] = 1;
        return;
    }
    const SPVector3 contact = sensor.DetectContactPoint();
    m_touching[wheel] = true;
    m_contact[wheel] = contact;
    LaySkidMarks(wheel, contact);
    m_wheelHeight[wheel] = depth - kMeshDrop;
    m_airborne[wheel] = 0;

    // Suspension: the spring pushes up along the ray, the damper works against the motion along
    // the ground's normal; only a fifth of the damper turns the body.
    const SPVector3 bodyPosition = body.GetPos();
    const SPVector3 ray = ToWorld(frame, sensor.LineUnitVector());
    const SPVector3 start = ToWorld(frame, sensor.LinePosition()) + frame.position;
    const SPVector3 arm = start - bodyPosition;
    const SPVector3 spring = ray * (-(IsFront(wheel) ? kFrontSpring : kRearSpring) * depth);
    sum.force += spring;
    sum.torque += Vec3Cross(arm, spring);
    const SPVector3 damper = ray * (kDamper * Vec3Dot(normal, body.GetVelocityAtPoint(arm)));
    sum.force += damper;
    sum.torque += Vec3Cross(arm, damper * kDamperTurnShare);
    // A car being righted is lifted off its wheels: they neither hold it nor drive it.
    if (m_righting)
        return;

    // Grip against sliding sideways, turning the car about its vertical axis only.
    const SPVector3 contactArm = contact - bodyPosition;
    const SPVector3 contactVelocity = body.GetVelocityAtPoint(contactArm);
    const float forwardSpeed = Vec3Dot(contactVelocity, frame.axisY);
    const SPVector3 tangential = contactVelocity - normal * Vec3Dot(normal, contactVelocity);
    // Each wheel carries a quarter of the body's mass.
    const float wheelMass = body.Mass() * 0.25f;
    const SPVector3 grip = Grip(wheel, tangential, normal, frame, wheelMass / step);
    sum.force += grip;
    sum.torque.z += Vec3Cross(contactArm, grip).z;

    // Engine force along the body's flattened forward axis, and the wheel's rolling losses.
    const float factor = DriveFactor(forwardSpeed);
    sum.driveSum += factor;
    const SPVector3 forward{-frame.axisY.x, -frame.axisY.y, 0.0f};
    const SPVector3 drive = forward * (kDrive * body.Mass() * m_throttle * factor);
    sum.force += drive * (1.0f + 0.5f * std::fabs(m_steering));
    sum.torque += Vec3Cross(contactArm, drive * kDriveTurn);
    sum.force += forward * (wheelMass * RollingLoss(forwardSpeed));
}

// Counts the time stuck off the wheels and starts, keeps or ends a righting; true while one is
// under way.
bool CPCar::KeepRighting(const SPVector3& velocity, const Platform::PhysicsTransform& frame, float step)
{
    const bool onWheels = std::ranges::count(m_touching, true) >= kHoldingWheels;
    if (m_righting) {
        m_rightingSeconds += step;
        if (onWheels || frame.axisZ.z >= kRightedUp || m_rightingSeconds > kRightingSeconds) {
            m_righting = false;
            m_stuckSeconds = 0.0f;
        }
        return m_righting;
    }
    if (onWheels) {
        m_stuckSeconds = 0.0f;
        return false;
    }
    const bool tipped = frame.axisZ.z < kTippedUp && std::fabs(velocity.z) < kStillSpeed;
    const bool drivenInPlace = (m_throttle != 0.0f || m_steering != 0.0f) && m_speed < kStillSpeed;
    if (tipped || drivenInPlace)
        m_stuckSeconds += step;
    if (m_stuckSeconds < kStuckSeconds)
        return false;
    m_righting = true;
    m_rightingSeconds = 0.0f;
    return true;
}

// The lift, and a spring turning the up axis toward the world's about the axis across both, damped
// against every turn of the body.
void CPCar::Right(const Platform::RigidBody& body, const Platform::PhysicsTransform& frame, SPWheelForces& sum) const
{
    const SPVector3 across = Vec3Cross(frame.axisZ, {0.0f, 0.0f, 1.0f});
    const float sine = Vec3Length(across);
    const float tilt = std::atan2(sine, frame.axisZ.z);
    const SPVector3 axis = sine > kBalancedSine ? across / sine : frame.axisY;
    sum.torque += axis * (body.Mass() * kRightingStiffness * tilt) - body.GetAngularMomentum() * kRightingDamping;
    sum.force.z += body.Mass() * CPPhysics::kGravity * kLiftShare;
}

// The grips act in the ground's plane: the wheel's rolling line (the steered direction at the
// front, the body's axis at the rear) is laid into that plane, so a pitched body or a slope does
// not turn part of the grip against the rolling. The front grip is a friction of constant size,
// never more than stops the wheel's sideways slip within the step (`stopping` per unit of slip);
// the rear grip grows with the slip.
SPVector3 CPCar::Grip(int wheel, const SPVector3& tangential, const SPVector3& normal,
                      const Platform::PhysicsTransform& frame, float stopping) const
{
    const SPVector3 line = InPlane(IsFront(wheel) ? m_steerDirection : frame.axisY, normal);
    const SPVector3 side = tangential - line * Vec3Dot(line, tangential);
    if (!IsFront(wheel))
        return side * -kRearGrip;
    const float squared = Vec3Dot(side, side);
    if (squared < kGripStillSquared)
        return {};
    const float slip = std::sqrt(squared);
    return side * -(std::min(kFrontGrip, stopping * slip) / slip);
}

// The rolling losses of a wheel on the ground per unit of the car's mass, as a force along the
// car's forward axis; `forwardSpeed` is along the body's +y, its back.
float CPCar::RollingLoss(float forwardSpeed) const
{
    const bool driven = m_throttle * -forwardSpeed > 0.0f;
    const float braking = driven ? 0.0f : kCoastBraking * std::clamp(forwardSpeed / kBrakingFadeSpeed, -1.0f, 1.0f);
    return kRollingDrag * forwardSpeed * std::fabs(forwardSpeed) + braking;
}

// Full throttle drives at every speed; otherwise the force fades toward the top speed of each
// direction (15 backward, 30 forward; the car moves forward when the speed is negative).
float CPCar::DriveFactor(float forwardSpeed) const
{
    float factor;
    if (forwardSpeed >= 0.0f)
        factor = forwardSpeed > 15.0f ? -1.0f : (15.0f - forwardSpeed) / 15.0f;
    else
        factor = -forwardSpeed > 30.0f ? -1.0f : (30.0f + forwardSpeed) / 30.0f;
    if (m_throttle == 1.0f)
        return 1.0f;
    return std::max(factor, 0.1f);
}

// Marks lie on the ground plane every kMarkSpacing of wheel travel; what is left over waits for
// the next step. A wheel that just landed starts afresh without a mark.
void CPCar::LaySkidMarks(int wheel, const SPVector3& contact)
{
    const SPVector3 flat{contact.x, contact.y, 0.0f};
    if (m_airborne[wheel]) {
        m_lastMark[wheel] = flat;
        return;
    }
    const SPVector3 travel = flat - m_lastMark[wheel];
    const float length = Vec3Length(travel);
    if (!(length >= kMarkSpacing))
        return;
    const SPVector3 along = travel * (kMarkSpacing / length);
    for (float done = kMarkSpacing; done <= length; done += kMarkSpacing) {
        m_lastMark[wheel] += along;
        SpawnParticle("trace", m_lastMark[wheel], {}, 0.2f, 0.0f, 2.0f);
    }
}

void CPCar::ThrowDust(float step, float driveSum)
{
    for (float& timer : m_dustTimers)
        timer += step + GameRandUnit() * 0.1f;
    float scale = m_throttle != 0.0f ? (1.0f - 0.5f * driveSum) * 0.5f : 1.0f;
    if (!((m_speed > 0.5f && m_speed < 10.0f) || m_throttle != 0.0f))
        return;
    scale = std::max(scale, 0.2f);
    const float threshold = 15.0f * scale;
    for (int wheel = 0; wheel < kWheels; ++wheel) {
        if (m_dustTimers[wheel] <= threshold)
            continue;
        m_dustTimers[wheel] = 0.0f;
        if (m_touching[wheel])
            SpawnParticle("pil", m_contact[wheel], {0.0f, 0.0f, 1.5f}, 0.5f, 2.0f, 1.5f);
    }
}

void CPCar::PlaceWheelMeshes(float step)
{
    static constexpr float kYaw[kWheels] = {-kPi / 2, kPi / 2, -kPi / 2, kPi / 2};
    static constexpr float kSide[kWheels] = {1.0f, -1.0f, 1.0f, -1.0f};
    for (int wheel = 0; wheel < kWheels; ++wheel) {
        if (m_touching[wheel])
            m_spin[wheel] += (m_throttle < 0.0f ? 1.0f : -1.0f) * m_speed * step / 3.0f;
        else
            m_spin[wheel] -= step * m_throttle;
        const CPPtr<CPGameObject> node = m_car->FindChild(kWheelNames[wheel]);
        if (!node)
            continue;
        const float pitch = IsFront(wheel) ? -kSide[wheel] * m_steering : 0.0f;
        node->SetRotation(QuaternionRotationYawPitchRoll(kYaw[wheel], pitch, kSide[wheel] * m_spin[wheel]));
        node->SetPosition({m_sensorStart[wheel].x, m_sensorStart[wheel].y, m_wheelHeight[wheel]});
    }
}
