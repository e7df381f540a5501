// The running level: its tasks, the rules of a frame, the streaming of dynamic objects around the
// car, the check points, and stopping.
#include <cmath>
#include <cstdio>

#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Core/Log.h"
#include "Core/ObjUpdater.h"
#include "Core/Utilities.h"
#include "Level/AiHost.h"
#include "Level/Level.h"
#include "Render/Camera.h"
#include "Render/PRender.h"
#include "Render/ParticlesManager.h"
#include "Render/RenderBlock.h"
#include "Script/ScriptManager.h"
#include "Sound/Audio.h"
#include "Vehicles/Car.h"
#include "Vehicles/Physics.h"
#include "Vehicles/WeaponsSystem.h"
#include "World/GameData.h"
#include "World/LevelBranch.h"

namespace {

// Effects and bonuses go through the weapons system as shots; without that system nothing appears.
void Spawn(const char* key, const SPVector3& position)
{
    if (CPWeaponsSystem::Instance)
        CPWeaponsSystem::Instance->CreateShot(key, position, {0, 0, 1}, -1.0f, {}, 0);
}

// The format may use fewer than three values, since snprintf ignores surplus arguments. Text
// beyond 159 characters is cut off.
std::string Format(const char* format, double a, double b, double c)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

CPPtr<CPTask> AiTask() { return CPAiHost::Instance ? CPAiHost::Instance->Task() : CPPtr<CPTask>{}; }

bool BoxVisible(const CPPerspectiveCamera& camera, const CPGameObject& object)
{
    const SPAabb& box = object.BoundingBox();
    return camera.IsBoxVisible(box.minimum, box.maximum);
}

// The object tree is queued twice, once with its own materials and once with the shadow material
// in their place.
void QueueWithShadow(CPRenderBlock& block, const CPPtr<CPMaterial>& shadow, const CPPtr<CPGameObject>& object)
{
    block.AddObjectTree(object);
    block.AddObjectTreeWithMaterial(shadow, object);
}

}  // namespace

// Runs once in a level's life: m_stopped, set by Stop, bars a restart. The car and the camera must
// exist, while physics, renderer, AI, kernel and game data may each be absent. Every task gets its
// priority before it is handed to the kernel.
void CPLevel::Start()
{
    if (!m_car || m_running || m_stopped)
        return;
    m_running = true;
    // Drops the step left from before the start, so that it is not charged to the level.
    CPGlobalTimer::DeltaTime = 0;
    CPKernel* kernel = CPKernel::Instance;
    if (CPPhysics::Instance) {
        CPPhysics::Instance->SetPriority(kPhysicsPriority);
        if (kernel)
            kernel->AddTask(CPPtr<CPTask>(CPPhysics::Instance));
    }
    m_camera->AttachToLayer(kGroundLayer);
    m_camera->AttachToLayer(kShadowLayer);
    if (CPRender::Instance) {
        CPRender::Instance->SetLayerTransform(MatrixIdentity(), kIdentityLayer);
        CPRender::Instance->SetLayerTransform(g_LevelShadowMatrix, kShadowLayer);
    }
    // Both updaters call back into this level. They are kept in members because Stop must halt
    // them.
    m_lightUpdater = MakeManaged<CPObjUpdater>(this, &CPLevel::SubmitLight);
    m_lightUpdater->SetPriority(kLightPriority);
    m_rulesUpdater = MakeManaged<CPObjUpdater>(this, &CPLevel::UpdateRules);
    m_rulesUpdater->SetPriority(kRulesPriority);
    if (kernel) {
        kernel->AddTask(m_lightUpdater);
        kernel->AddTask(m_rulesUpdater);
        if (CPPtr<CPTask> ai = AiTask()) {
            ai->SetPriority(kAiPriority);
            kernel->AddTask(ai);
        }
    }
    m_car->Activate(kActivePriority);
    if (m_levelMesh)
        m_levelMesh->Activate(kActivePriority);

    m_currentCheckpoint = 0;
    CPLog::Print(CPLog::Instance(), CPLog::kProgress, "CHEECKPOINTS %d\n", static_cast<int>(m_checkpoints.size()));
    // With no check points the marker stays null, and UpdateRules then skips the marker's drawing
    // and reach test.
    m_marker = m_checkpoints.empty() ? CPPtr<CPGameObject>{} : m_checkpoints.front().marker;
    if (m_marker)
        m_marker->SetVisible(true);
    m_timer = kLevelSeconds;
    Spawn("time_bonus", m_car->GetPosition() + SPVector3{10, 10, 0});

    const CPGameData* data = CPGameData::Instance;
    SendByName("gamemenu", "set_money", Format("%f", data ? data->Money() : 0.0, 0, 0));
    SendByName("gamemenu", "init_game_interface");
    // Stays null without game data, without a configured engine or when the name is not found; the
    // car script then gets no parameters.
    const SPEngineInfo* engine = data && !data->ActiveConfig().engine.empty()
                                     ? data->Engines().Find(data->ActiveConfig().engine)
                                     : nullptr;
    if (engine)
        SendByName("jeep", "set_car_params",
                   Format("%f,%f,%f", engine->carParam1, engine->carParam2, engine->carParam3));
}

// Does nothing unless the level is running, so a second call returns at once. The flags change
// before anything is torn down, which makes a nested call harmless as well.
void CPLevel::Stop()
{
    if (!m_running)
        return;
    m_running = false;
    m_stopped = true;
    if (CPParticlesManager::Instance)
        CPParticlesManager::Instance->ClearAll();
    if (CPWeaponsSystem::Instance) {
        CPWeaponsSystem::Instance->ClearShots();
        CPWeaponsSystem::Instance->ClearShots();
    }
    if (m_levelMesh)
        m_levelMesh->Deactivate();
    m_dynamicObjects.clear();
    m_car->Deactivate();
    if (CPAiHost::Instance)
        CPAiHost::Instance->ClearEntities();
    if (CPPtr<CPTask> ai = AiTask())
        ai->Stop();
    if (CPPhysics::Instance) {
        CPPhysics::Instance->SetPlayerCar({});
        CPPhysics::Instance->Stop();
    }
    m_root->DeactivateAll();
    // The loop runs over the addresses of the members, so the assignment empties the members
    // themselves and not copies.
    for (CPPtr<CPObjUpdater>* updater : {&m_rulesUpdater, &m_lightUpdater}) {
        (*updater)->Stop();
        *updater = nullptr;
    }
    FreeCells();
    if (CPParticlesManager::Instance)
        CPParticlesManager::Instance->ClearAll();
}

// Called through m_lightUpdater. When the renderer already holds kMaxLights lights, the level's
// own is left out.
void CPLevel::SubmitLight()
{
    if (CPRender::Instance && CPRender::Instance->LightCount() < CPRender::kMaxLights)
        CPRender::Instance->AddLight(m_light);
}

// One frame of the level, called through m_rulesUpdater. Objects are streamed around the car's
// position before its update; the tree, the listener and the check point use the position after
// it. FollowCar updates the camera and therefore comes before QueueVisible, which culls with it.
void CPLevel::UpdateRules()
{
    m_timer -= CPGlobalTimer::DeltaTime;
    // The flag makes the message go out once. A timer of 0.01 and a step of 0.03 give -0.02: the
    // timer returns to 0 and the message is sent. The next step makes it negative again, but the
    // flag holds.
    if (m_timer < 0 && !m_failedSent) {
        m_timer = 0;
        SendByCategory("main", "level_failed");
        m_failedSent = true;
    }
    StreamDynamicObjects();
    m_car->Update();
    const SPVector3 carPosition = m_car->GetPosition();
    m_root->Activate(carPosition.x, carPosition.y, kActiveDistance);
    m_camera->SetLookAt({carPosition.x, carPosition.y, 0.1f});

    const SPMatrix rotation = MatrixRotationQuaternion(m_car->GetRotation());
    // The car's model faces -y with z up; FollowCar uses the same axis.
    const SPVector3 front = Vec3TransformNormal({0, -1, 0}, rotation);
    if (CNAudio::Instance) {
        CNAudio::Instance->SetListenerOrientation(Vec3TransformNormal({0, 0, 1}, rotation), front);
        CNAudio::Instance->SetListenerPosition(carPosition, {0, 0, 0});
    }
    // The block may be null. Only the drawing depends on it, so check points are still reached
    // without a renderer.
    CPPtr<CPRenderBlock> block = CPRender::Instance ? CPRender::Instance->GetDynamicBlock() : CPPtr<CPRenderBlock>{};
    if (m_marker) {
        if (block)
            QueueMarker(*block);
        ReachCheckpoint();
    }
    FollowCar();
    if (block)
        QueueVisible(*block);
}

void CPLevel::QueueMarker(CPRenderBlock& block)
{
    if (!BoxVisible(*m_camera->GetCamera(), *m_marker))
        return;
    block.AddObjectTree(m_marker);
    if (m_marker->CastsShadow() && CPRender::Instance)
        block.AddObjectTreeWithMaterial(CPRender::Instance->GetShadowMaterial(), m_marker);
}

// Needs a marker, and m_currentCheckpoint must be the index it belongs to. The distance is squared
// and ignores height, so no root is taken and a raised marker is still reached.
void CPLevel::ReachCheckpoint()
{
    const SPVector3 d = m_car->GetPosition() - m_marker->GetPosition();
    if (d.x * d.x + d.y * d.y >= kReachSquared)
        return;
    const SPVector3 at = m_marker->GetPosition();
    Spawn("check_sparks", at);
    m_marker->SetVisible(false);
    char xy[96];
    std::snprintf(xy, sizeof xy, ",%f,%f", static_cast<double>(at.x), static_cast<double>(at.y));
    // Number text "3" at (12.5, -4) gives "3,12.500000,-4.000000".
    const std::string parameters = m_checkpoints[m_currentCheckpoint].numberText + xy;
    SendByCategory("level", "check_point", parameters);
    SendByName("gamemenu", "check_point", parameters);
    SendByCategory("main", "say_point");
    // The index already names the next check point, but with the marker null the reach test rests
    // until ShowCheckPoint puts one up.
    ++m_currentCheckpoint;
    m_marker = nullptr;
}

void CPLevel::FollowCar()
{
    SPVector3 front = Vec3TransformNormal({0, -1, 0}, MatrixRotationQuaternion(m_car->GetRotation()));
    front.z = 0;
    front = Vec3Normalize(front);
    // The arc cosine covers only 0 to pi, so the sign of y picks the half: an unrotated car faces
    // (0, -1), which gives pi/2 and then -pi/2. Flattening and normalising come first, or a car on
    // a slope would get a wrong angle.
    float angle = SafeAcos(front.x);
    if (front.y < 0)
        angle = -angle;
    m_heading = angle;
    const CPCar* physicsCar = CarOf(*m_car);
    m_carSpeed = physicsCar ? physicsCar->Speed() : 0.0f;
    // The speed is signed along the car's front: backwards only while the car is driven in reverse.
    const float signedSpeed = m_car->Throttle() >= 0 ? m_carSpeed : -m_carSpeed;
    if (CPAiHost::Instance)
        CPAiHost::Instance->SetPlayerVehicle(m_car, front, signedSpeed);
    // Uses the unsigned speed, so 30 in reverse gives the same -0.3 as 30 forwards.
    m_camera->SetZoomTarget(-0.01f * m_carSpeed);
    m_camera->Update();
}

// Dynamic objects and enemies are culled one by one against the camera; the car is queued without
// a test, and the tree gets the camera to do its own.
void CPLevel::QueueVisible(CPRenderBlock& block)
{
    const CPPtr<CPMaterial> shadow = CPRender::Instance ? CPRender::Instance->GetShadowMaterial() : CPPtr<CPMaterial>{};
    const CPPerspectiveCamera& camera = *m_camera->GetCamera();
    for (const std::vector<CPPtr<CPGameObject>>* list : {&m_dynamicObjects, &m_enemyObjects})
        for (const CPPtr<CPGameObject>& object : *list)
            if (BoxVisible(camera, *object))
                QueueWithShadow(block, shadow, object);
    QueueWithShadow(block, shadow, m_car);
    m_root->View(camera);
}

// Both ends are inclusive, so callers loop with <=. The ends are clamped by the grid's extent and
// cell count, as callers index m_cells with them directly.
CPLevel::SPCellWindow CPLevel::WindowAroundCar() const
{
    const SPVector3& car = m_car->GetPosition();
    return {ClampedCell(car.x - kActiveDistance, m_extentX, m_cellsX), ClampedCell(car.x + kActiveDistance, m_extentX, m_cellsX),
            ClampedCell(car.y - kActiveDistance, m_extentY, m_cellsY), ClampedCell(car.y + kActiveDistance, m_extentY, m_cellsY)};
}

// A square test without height, not a circle: at distance 10 an offset of (9, 9) counts as near
// although it is about 12.7 away.
bool CPLevel::NearCar(const SPVector3& position, float distance) const
{
    const SPVector3& car = m_car->GetPosition();
    return std::fabs(position.x - car.x) <= distance && std::fabs(position.y - car.y) <= distance;
}

// Objects are parked beyond kActiveDistance + kParkMargin but woken only within kActiveDistance.
// One in the band between keeps its state, so it doesn't flip each frame while the car hovers at
// the border.
void CPLevel::StreamDynamicObjects()
{
    ParkFarObjects();
    WakeNearObjects();
}

void CPLevel::ParkFarObjects()
{
    std::size_t kept = 0;
    for (CPPtr<CPGameObject>& object : m_dynamicObjects) {
        // Compacts in place and keeps the order: of A, B, C, D with B far, C and D move down one
        // and the size becomes 3. Until one is parked, each kept pointer is moved onto itself,
        // which CPPtr has to allow.
        if (NearCar(object->GetPosition(), kActiveDistance + kParkMargin))
            m_dynamicObjects[kept++] = std::move(object);
        else
            Park(object);
    }
    m_dynamicObjects.resize(kept);
}

// Undoes WakeObject in reverse order. The caller drops the object from m_dynamicObjects; the cell
// then keeps it until it is woken.
void CPLevel::Park(const CPPtr<CPGameObject>& object)
{
    object->Deactivate();
    if (CPPhysics::Instance)
        CPPhysics::Instance->DeactivateObject(*object);
    if (object->Physics())
        object->Physics()->Disable();
    AddToCell(object);
}

void CPLevel::WakeNearObjects()
{
    const SPCellWindow window = WindowAroundCar();
    for (int ix = window.x0; ix <= window.x1; ++ix) {
        for (int iy = window.y0; iy <= window.y1; ++iy) {
            // Objects of the window's cells beyond the reach wait, so that the border is stable.
            std::vector<CPPtr<CPGameObject>>& cell = m_cells[CellIndex(ix, iy)];
            std::size_t kept = 0;
            for (CPPtr<CPGameObject>& object : cell) {
                // WakeObject stores its own pointer in m_dynamicObjects before the resize below
                // drops the cell's, so the object is held throughout.
                if (NearCar(object->GetPosition(), kActiveDistance))
                    WakeObject(object);
                else
                    cell[kept++] = std::move(object);
            }
            cell.resize(kept);
        }
    }
}

void CPLevel::WakeObject(const CPPtr<CPGameObject>& object)
{
    m_dynamicObjects.push_back(object);
    if (object->Physics())
        object->Physics()->Enable();
    if (CPPhysics::Instance)
        CPPhysics::Instance->TrackObject(*object);
    object->Activate(kActivePriority);
}

// Shows the check point at the current index without advancing it; ReachCheckpoint does that. With
// three check points, index 3 means all are done and the marker stays null.
void CPLevel::ShowCheckPoint()
{
    if (m_currentCheckpoint >= m_checkpoints.size()) {
        m_marker = nullptr;
        return;
    }
    m_marker = m_checkpoints[m_currentCheckpoint].marker;
    m_marker->SetVisible(true);
    SendByCategory("main", "say_show");
    Spawn("check_sparks", m_marker->GetPosition());
}

void CPLevel::SetWeaponPos(const SPVector3& aim, const CPPtr<CPGameObject>& target)
{
    if (m_car)
        m_car->AimAndFire(aim, target);
}

// Moves the check point itself, not just its picture, as ReachCheckpoint measures to the marker's
// position. Height is reset to 0, and without a marker the call is ignored.
void CPLevel::MoveMarker(float x, float y)
{
    if (!m_marker)
        return;
    m_marker->SetPosition({x, y, 0});
    m_marker->UpdateTransform();
}
