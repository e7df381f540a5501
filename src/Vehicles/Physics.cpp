/*
 * Builds a level's simulated world, gives objects their bodies, steps the world and carries the
 * results back. Terrain sources must be added before Init, which turns them into the ground and
 * then drops them. A body goes from AddObject through BuildBody into its description, and the
 * description into m_withBodies; TrackObject makes the object follow that body. Remove moves the
 * body to m_removals, from where FreeParkedBodies gives it back to the world. Contacts come in
 * through the callback Init registers, which finds the objects by the user data on their bodies.
 */
#include "Vehicles/Physics.h"

#include <algorithm>
#include <cmath>

#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Render/RenderObject.h"
#include "Scene/GameObject.h"
#include "Vehicles/Car.h"

CPPhysics* CPPhysics::Instance = nullptr;

namespace {

// Parking depths run from -1000 down to -100000, and that whole range must fit within the distance
// the platform's physics allows.
static_assert(-CPPhysics::kDeepestParkingDepth <= Platform::kPhysicsMaxDistance,
              "every parked body keeps a depth of its own");
constexpr float kStillSpeedSquared = 0.000001f;
constexpr float kHardHitSpeed = 15.0f;
constexpr float kSoftHitSpeed = 5.0f;
constexpr float kSoftHitDamage = 6.0f;
constexpr int kHardHitKind = 0;
constexpr int kSoftHitKind = 1;

void Say(const char* message)
{
    CPLog::Print(CPLog::Instance(), CPLog::kError, "%s", message);
}

SPQuaternion ShapeRotation(const SPPhysicShape& shape)
{
    const SPQuaternion& q = shape.orientation;
    // Negating x, y and z of a unit quaternion gives the opposite rotation: a quarter turn about
    // Z, (0, 0, 0.707, 0.707), becomes (0, 0, -0.707, 0.707). The geometry is therefore turned the
    // other way from the record's value.
    return QuaternionNormalize({-q.x, -q.y, -q.z, q.w});
}

// Adds the record's shapes to a body; false once the world has no geometry left.
template <typename Body>
bool AddShapes(Body& body, const std::vector<SPPhysicShape>& shapes, bool groundMaterialOnBoxes)
{
    for (const SPPhysicShape& shape : shapes) {
        Platform::PhysicsGeometry* geometry = body.AddGeometry();
        if (!geometry) {
            // The shapes added so far stay on the body, and both callers go on building with them.
            Say("Run out of Geometries. Increase 'geometriesCount'.\n");
            return false;
        }
        if (shape.shapeKind == SPPhysicShape::kBox) {
            geometry->SetBoxSize(shape.BoxSize());
            geometry->SetTransform(shape.position, ShapeRotation(shape));
            if (groundMaterialOnBoxes)
                geometry->SetMaterialIndex(CPPhysics::kGroundMaterial);
        } else if (shape.shapeKind == SPPhysicShape::kCylinder) {
            geometry->SetCylinder(shape.diameter, shape.sizeB);
            geometry->SetTransform(shape.position, ShapeRotation(shape));
        }
    }
    return true;
}

}  // namespace

CPPhysicData* PhysicDataOf(const CPGameObject& object)
{
    return dynamic_cast<CPPhysicData*>(object.Physics().Get());
}

CPPhysics::CPPhysics()
{
    Instance = this;
    Install(this);
}

CPPhysics::~CPPhysics()
{
    Clear();
    // Another physics may have registered itself since, so this one withdraws only registrations
    // that are still its own.
    if (Current() == this)
        Install(nullptr);
    if (Instance == this)
        Instance = nullptr;
}

bool CPPhysics::TimerStopped()
{
    return CPGlobalTimer::Instance && CPGlobalTimer::Instance->IsStopped();
}

// ---- the world of a level ----

void CPPhysics::Init()
{
    // Clear would be wrong here: it also drops the terrain sources, which BuildTerrain still has
    // to read, and the player's car.
    ReleaseWorld();
    m_world = Platform::PhysicsWorld::Create(Platform::PhysicsSizes{}, {0.0f, 0.0f, -kGravity});
    m_world->SetMaterial(kGroundMaterial, 1.0f, 1.0f);
    m_world->SetCollisionCallback([this](const Platform::PhysicsCollision& collision) { OnCollision(collision); });
    // Only contacts between two bodies with this id are set up here to push and to report.
    // BuildRigidBody gives the id to rigid bodies; BuildAnimatedBody sets none.
    m_world->SetCollisionResponse(kRigidCollisionId, kRigidCollisionId,
                                  Platform::kPhysicsResponseImpulse | Platform::kPhysicsResponseCallback);
    BuildTerrain();
}

void CPPhysics::AddTerrainSource(const CPPtr<CPRenderObject>& source)
{
    if (source)
        m_terrainSources.push_back(source);
}

// Triangles whose indices lie beyond their source's vertices are left out of the ground.
void CPPhysics::BuildTerrain()
{
    std::size_t vertexCount = 0;
    std::size_t indexCount = 0;
    for (const CPPtr<CPRenderObject>& source : m_terrainSources) {
        vertexCount += source->Vertices().size();
        indexCount += source->Indices().size();
    }
    std::vector<SPVector3> vertices;
    std::vector<Platform::PhysicsTriangle> triangles;
    vertices.reserve(vertexCount);
    triangles.reserve(indexCount / 3);
    for (const CPPtr<CPRenderObject>& source : m_terrainSources) {
        // Indices count from 0 within each source, so they are shifted by the vertices already
        // gathered: after a source of 100 vertices, index 3 of the next becomes 103.
        const int base = static_cast<int>(vertices.size());
        // A source without an owner is taken as already standing in world coordinates.
        const SPMatrix world = source->Owner() ? source->Owner()->WorldMatrix() : MatrixIdentity();
        for (const SPVertex& vertex : source->Vertices()) {
            const SPVector4 placed = Vec3Transform(vertex.position, world);
            vertices.push_back({placed.x, placed.y, placed.z});
        }
        const std::vector<std::uint16_t>& indices = source->Indices();
        const std::size_t sourceVertices = source->Vertices().size();
        // The bound leaves out an incomplete last triangle: 7 indices give two triangles, and the
        // seventh is ignored.
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            if (indices[i] >= sourceVertices || indices[i + 1] >= sourceVertices || indices[i + 2] >= sourceVertices)
                continue;
            Platform::PhysicsTriangle triangle;
            for (int corner = 0; corner < 3; ++corner)
                triangle.indices[corner] = base + indices[i + corner];
            triangle.material = kGroundMaterial;
            triangles.push_back(triangle);
        }
    }
    m_world->SetTerrainMesh(vertices, triangles);
    m_terrainSources.clear();
}

void CPPhysics::Stop()
{
    Clear();
    CPTask::Stop();
}

void CPPhysics::Clear()
{
    ReleaseWorld();
    m_terrainSources.clear();
    m_playerCar = nullptr;
}

void CPPhysics::ReleaseWorld()
{
    // The descriptions must let go of their bodies while the world still exists, since destroying
    // it destroys the bodies they point to.
    for (CPPhysicData* data : m_withBodies)
        data->LoseBody();
    m_withBodies.clear();
    m_world.reset();
    m_tracked.clear();
    // Parked bodies went with the world, so their entries must go too, or dead pointers would be
    // handed to the next world to free.
    m_removals.clear();
}

// ---- bodies ----

void CPPhysics::AddObject(CPGameObject& object)
{
    CPPhysicData* data = PhysicDataOf(object);
    if (!data)
        return;
    BuildBody(*data, object.GetPosition(), object.GetRotation());
    if (data->AnimatedBody())
        data->AnimatedBody()->SetUserData(&object);
    else if (data->RigidBody())
        data->RigidBody()->SetUserData(&object);
}

// A description that already has a body gets a new one: the old one is parked, not left behind.
void CPPhysics::BuildBody(CPPhysicData& data, const SPVector3& position, const SPQuaternion& rotation)
{
    // Checked before the old body is parked, so a call that can build nothing leaves the existing
    // body in place.
    if (TimerStopped() || !m_world)
        return;
    if (data.HasBody())
        Remove(data);
    // The sign of the mass picks the kind of body: -1 makes an animated one, while 0 or more makes
    // a rigid one.
    if (data.MainRecord().mass < 0.0f)
        BuildAnimatedBody(data, position, rotation);
    else
        BuildRigidBody(data);
    if (data.HasBody())
        m_withBodies.insert(&data);
}

void CPPhysics::BuildAnimatedBody(CPPhysicData& data, const SPVector3& position, const SPQuaternion& rotation)
{
    Platform::AnimatedBody* body = m_world->CreateAnimatedBody();
    if (!body)
        return;
    AddShapes(*body, data.GeometryRecords(), true);
    // Has to follow AddShapes, as the bounds depend on the shapes the body carries.
    body->UpdateBoundingInfo();
    body->SetPos(position);
    body->SetRotation(QuaternionNormalize(rotation));
    data.SetAnimatedBody(body);
}

void CPPhysics::BuildRigidBody(CPPhysicData& data)
{
    Platform::RigidBody* body = data.IsRigidParticle() ? m_world->CreateRigidParticle() : m_world->CreateRigidBody();
    if (!body) {
        Say(data.IsRigidParticle() ? "Run out of RigidBodies. Increase 'rigidParticleCount'.\n"
                                   : "Run out of RigidBodies. Increase 'rigidBodiesCount'.\n");
        return;
    }
    AddShapes(*body, data.GeometryRecords(), false);
    body->SetCollisionID(kRigidCollisionId);
    body->UpdateBoundingInfo();
    data.SetRigidBody(body);
}

void CPPhysics::CreateCar(CPGameObject& car)
{
    // The slot is emptied before any check, so an object that has lost its rigid body does not
    // keep a physics car made for the old one.
    car.SetCar({});
    CPPhysicData* data = PhysicDataOf(car);
    if (!data || !data->RigidBody())
        return;
    CPPtr<CPCar> physicsCar = MakeManaged<CPCar>(car);
    // The car stays in its slot even if the sensors run out while its wheels are set up.
    car.SetCar(physicsCar);
    if (!physicsCar->SetupWheels())
        Say("Run out of Sensors. Increase 'sensorsCount'.\n");
}

void CPPhysics::SetCarParams(CPGameObject& car, float throttle, float steering)
{
    if (CPCar* physicsCar = CarOf(car))
        physicsCar->SetInputs(throttle, steering);
}

void CPPhysics::TrackObject(CPGameObject& object)
{
    CPPhysicData* data = PhysicDataOf(object);
    if (TimerStopped() || !data)
        return;
    m_tracked.insert(&object);
}

void CPPhysics::DeactivateObject(CPGameObject& object)
{
    CPPhysicData* data = PhysicDataOf(object);
    if (!data)
        return;
    m_tracked.erase(&object);
    // The body remains in the description and in m_withBodies; only Remove or the end of the world
    // takes it away.
    if (Platform::RigidBody* body = data->RigidBody()) {
        if (body->IsActive())
            body->SetActive(false);
    } else if (Platform::AnimatedBody* animated = data->AnimatedBody()) {
        if (animated->IsActive())
            animated->SetActive(false);
    }
}

// The parked body no longer names its object, so nothing it might still report reaches it.
void CPPhysics::Remove(CPPhysicData& data)
{
    const SPVector3 parking{0.0f, 0.0f, m_removalDepth};
    if (Platform::RigidBody* body = data.RigidBody()) {
        m_removals.push_back({body, nullptr, kParkedUpdates});
        body->SetPos(parking);
        body->SetActive(false);
        body->SetUserData(nullptr);
    } else if (Platform::AnimatedBody* animated = data.AnimatedBody()) {
        m_removals.push_back({nullptr, animated, kParkedUpdates});
        animated->SetPos(parking);
        animated->SetUserData(nullptr);
    } else {
        return;
    }
    // Comes after the pointer has been stored in m_removals, because the description forgets it
    // here.
    data.LoseBody();
    m_withBodies.erase(&data);
    // Gives 199 depths, -1000, -1500 and so on to -100000, before the first is used again. A call
    // without a body returned earlier and uses up none.
    m_removalDepth -= kParkingDepthStep;
    if (m_removalDepth < kDeepestParkingDepth)
        m_removalDepth = kFirstParkingDepth;
}

void CPPhysics::Forget(CPPhysicData& data)
{
    Remove(data);
    // Tracking keeps plain pointers, so an entry that outlived its object would be followed at the
    // next sync.
    if (data.Owner())
        m_tracked.erase(data.Owner());
}

// ---- the frame ----

void CPPhysics::Update()
{
    if (TimerStopped())
        return;
    // A frame of 0.02 s gives 0.03 simulated seconds: four steps of 1/150 s, with about 0.0033 s
    // carried over to the next update.
    float accumulated = CPGlobalTimer::DeltaTime * kTimeFactor + m_accumulator;
    // Written as a negation so that a frame time that is not a number also stops here and never
    // reaches the accumulator.
    if (!(accumulated > 0.0f))
        return;
    int steps = 0;
    while (accumulated >= kStepSeconds && steps < kMostStepsPerUpdate) {
        Step();
        accumulated -= kStepSeconds;
        ++steps;
    }
    // After a stall the time beyond the bound is dropped: catching it up would make the next
    // frames longer still, and the game would never come back.
    m_accumulator = std::min(accumulated, kStepSeconds);
    // Runs after the last step, so no body is freed while the world advances; the sync follows so
    // that objects take the final poses.
    FreeParkedBodies();
    SyncTrackedObjects();
}

void CPPhysics::Step()
{
    if (m_world)
        m_world->Advance(kStepSeconds);
}

void CPPhysics::FreeParkedBodies()
{
    auto freed = [this](SPRemoval& removal) {
        // The counter starts at 4: four updates bring it to 0 and keep the body, and the fifth
        // makes it -1 and frees it. An entry implies a world, because ReleaseWorld empties this
        // list along with it.
        if (--removal.counter >= 0)
            return false;
        if (removal.rigidBody)
            m_world->FreeRigidBody(removal.rigidBody);
        else
            m_world->FreeAnimatedBody(removal.animatedBody);
        return true;
    };
    m_removals.erase(std::remove_if(m_removals.begin(), m_removals.end(), freed), m_removals.end());
}

// Objects whose body is not a rigid one have nothing to copy back.
void CPPhysics::SyncTrackedObjects()
{
    for (CPGameObject* object : m_tracked) {
        CPPhysicData* data = PhysicDataOf(*object);
        Platform::RigidBody* body = data ? data->RigidBody() : nullptr;
        if (!body)
            continue;
        const SPQuaternion rotation = body->GetRotationQ();
        object->SetPosition(body->GetTransform().position);
        object->SetRotation(rotation);
        object->UpdateTransform();
    }
}

void CPPhysics::OnCollision(const Platform::PhysicsCollision& collision)
{
    CPGameObject* car = m_playerCar.Get();
    // The cast relies on AddObject storing nothing but game object pointers as user data. Parked
    // bodies carry null and are turned away below.
    auto* objectA = static_cast<CPGameObject*>(collision.bodyA->UserData());
    auto* objectB = static_cast<CPGameObject*>(collision.bodyB->UserData());
    if (!car || !objectA || !objectB)
        return;
    CPGameObject* other = nullptr;
    if (objectA == car)
        other = objectB;
    else if (objectB == car)
        other = objectA;
    if (!other)
        return;
    // Happens at any contact with the car, however slow, since the speed is looked at only
    // afterwards.
    if (CPPhysicData* otherData = PhysicDataOf(*other))
        otherData->SetHasController(false);
    CPPhysicData* carData = PhysicDataOf(*car);
    if (!carData || !carData->RigidBody())
        return;
    const SPVector3 velocity = carData->RigidBody()->GetVelocity();
    const float squared = Vec3Dot(velocity, velocity);
    const float speed = squared < kStillSpeedSquared ? 0.0f : std::sqrt(squared);
    const SPVector3 hit = other->GetPosition();
    const SPVector3 direction = car->GetPosition() - hit;
    // At speed 30 the damage is 30 / 15 = 2 of the hard kind; at 10 it is a flat 6 of the soft
    // kind. Exactly 15 still counts as soft, and 5 or less does no damage.
    if (speed > kHardHitSpeed)
        other->Damage(hit, direction, speed * (1.0f / kHardHitSpeed), 0.0f, false, kHardHitKind);
    else if (speed > kSoftHitSpeed)
        other->Damage(hit, direction, kSoftHitDamage, 0.0f, false, kSoftHitKind);
}
