/*
 * Turns a level file into a playing field and takes it down again. Load checks the name and parses
 * the whole file before Build touches anything. Build sorts the records into a start place, check
 * points, sources and two local lists: static objects, which join the fog border and ground tiles
 * in the kd-tree, and dynamic ones, which are parked in the grid cells. The extents must be set
 * before the fog, grid and ground are made, and the physics must be initialised before the car is
 * added to it. One level at a time is owned here through NewLevel and DeleteLevel.
 */
#include "Level/Level.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Core/FileReader.h"
#include "Core/Log.h"
#include "Core/Aabb.h"
#include "Core/ObjUpdater.h"
#include "Core/Random.h"
#include "Core/Utilities.h"
#include "Level/AiHost.h"
#include "Level/LevelFile.h"
#include "Render/Camera.h"
#include "Render/Material.h"
#include "Render/RenderObject.h"
#include "Render/RenderObjectManager.h"
#include "Script/LuaScript.h"
#include "Sound/Audio.h"
#include "Vehicles/Physics.h"
#include "World/LevelBranch.h"

CPLevel* CPLevel::Instance = nullptr;

namespace {

std::unique_ptr<CPLevel> g_ownedLevel;

// For a unit quaternion this is the inverse rotation; scenery and check point markers are placed
// with it.
SPQuaternion Conjugated(const SPQuaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }

// Gives null when there is no render object manager, so callers test the result before they use
// the model.
CPPtr<CPGameObject> LoadModel(const std::string& name, int order)
{
    return CPRenderObjectManager::Instance ? CPRenderObjectManager::Instance->Load(name, order) : CPPtr<CPGameObject>{};
}

void Place(CPGameObject& object, const SPVector3& position, const SPQuaternion& rotation)
{
    object.SetPosition(position);
    object.SetRotation(rotation);
    object.UpdateTransform();
}

// Every mesh body of the tree, the root's first.
template <class Visit>
void ForEachMeshBody(const CPPtr<CPGameObject>& root, Visit visit)
{
    std::vector<CPPtr<CPGameObject>> parts;
    root->Collect(parts);
    // The cast gives null for a part without a body or with a body of another kind, so such parts
    // are skipped.
    for (const CPPtr<CPGameObject>& part : parts)
        if (auto* body = dynamic_cast<CPRenderObject*>(part->Body().Get()))
            visit(*part, *body);
}

// An object without physics data, or with a mass of zero, counts as static and goes into the
// kd-tree instead of the cells.
bool IsDynamic(const CPGameObject& object)
{
    const CPPhysicData* data = PhysicDataOf(object);
    return data && data->MainRecord().mass > 0.0f;
}

}  // namespace

// The level becomes current as soon as it is constructed, so Instance can point at one that has
// nothing loaded yet.
CPLevel::CPLevel()
{
    Instance = this;
    Install(this);
    m_light.type = Platform::GfxLightType::Directional;
    m_light.range = 10000.0f;
    // Without a light record the level is lit white from straight above.
    m_light.diffuse = m_light.specular = {1, 1, 1, 1};
    m_light.direction = {0, 0, -1};
}

CPLevel::~CPLevel()
{
    Stop();
    // A loaded level that never ran still has its bodies in the physics world.
    if (m_car && CPPhysics::Instance) {
        // The physics is given an empty car before the level drops its own reference below.
        CPPhysics::Instance->SetPlayerCar({});
        CPPhysics::Instance->Stop();
    }
    m_car = nullptr;
    m_camera = nullptr;
    m_dynamicObjects.clear();
    m_enemyObjects.clear();
    FreeCells();
    m_root = nullptr;
    m_levelMesh = nullptr;
    m_marker = nullptr;
    m_checkpoints.clear();
    m_sources.clear();
    // Instance is cleared only while it still names this level, so another level that has become
    // current keeps its place.
    if (Instance == this)
        Instance = nullptr;
    Uninstall(this);
}

void CPLevel::ResetListener()
{
    if (CNAudio::Instance)
        CNAudio::Instance->SetListenerPosition({0, 0, 5}, {0, 0, 0});
}

bool CPLevel::Load(const std::string& name)
{
    // "Невозможно открыть файл - %s." ("cannot open the file") in code page 1251.
    constexpr const char* kCannotOpen =
        "\xCD\xE5\xE2\xEE\xE7\xEC\xEE\xE6\xED\xEE \xEE\xF2\xEA\xF0\xFB\xF2\xFC \xF4\xE0\xE9\xEB - %s.";
    m_failedSent = false;
    const std::string path = std::string(kFolder) + "\\" + name + ".lvl";
    CPFileReader reader(path, false);
    // The name is tested first, so Load is never called for a refused one; the path is already
    // built because the log message needs it.
    if (!IsPlainFileName(name) || Failed(reader.Load())) {
        CPLog::Print(CPLog::Instance(), CPLog::kError, kCannotOpen, path.c_str());
        return false;
    }
    SPLevelFile file;
    std::string error;
    if (!ReadLevelFile(reader, file, error)) {
        CPLog::Print(CPLog::Instance(), CPLog::kError, "%s: %s", path.c_str(), error.c_str());
        return false;
    }
    Build(name, file);
    return true;
}

void CPLevel::Build(const std::string& name, const SPLevelFile& file)
{
    // Must come before the first model is loaded, because the colour applies to vertices as they
    // are read.
    if (CPRenderObjectManager::Instance)
        CPRenderObjectManager::Instance->SetVertexColour(kVertexColour);
    m_sources.clear();
    m_camera = MakeManaged<CPCamera>();
    m_camera->SetDistance(30.0f);
    // The file stores half sizes: a halfX of 100 gives an extent of 200, running from -100 to 100.
    m_extentX = 2.0f * file.halfX;
    m_extentY = 2.0f * file.halfY;
    ReadLight(file);

    std::vector<CPPtr<CPGameObject>> statics, dynamics;
    // A fallback that PlaceRecords overwrites when the file has a player record.
    SPVector3 start = DefaultStart(name);
    SPQuaternion carRotation{0, 0, 0, 1};
    PlaceRecords(file, statics, dynamics, start, carRotation);
    AddFogBorder(statics);
    // One cell per 10 units, with any fraction dropped: an extent of 205 gives 20 cells. The
    // reader's smallest half size of 5 still gives one, so the grid of a loaded level is never
    // empty.
    m_cellsX = static_cast<int>(m_extentX * 0.1f);
    m_cellsY = static_cast<int>(m_extentY * 0.1f);
    m_cells.assign(static_cast<std::size_t>(m_cellsX) * m_cellsY, {});
    m_levelMesh = LoadModel(name + ".rdf", 0);
    BuildTerrain();
    m_root = MakeManaged<CPLevelBranch>();
    m_camera->Update();
    if (CPPhysics::Instance)
        CPPhysics::Instance->Init();
    AddGroundTiles(name, statics);
    // The list of statics must be complete here: records, fog border and ground tiles have all
    // been added, and nothing joins it later.
    m_root->Build(statics);
    m_root->Split(0);
    if (CPAiHost::Instance)
        CPAiHost::Instance->LoadKinds();
    PlaceCar(start, carRotation);
    // Every dynamic object starts parked; none is put on the active list while the level is built.
    for (const CPPtr<CPGameObject>& object : dynamics)
        AddToCell(object);
}

void CPLevel::ReadLight(const SPLevelFile& file)
{
    if (file.hasLight) {
        // The colour holds red, green and blue from the third byte down, and the top byte is
        // ignored. Dividing by 256 makes 0x80 exactly 0.5 and 0xFF just under 1.
        const std::uint32_t c = file.lightColour;
        const float red = static_cast<float>((c >> 16) & 0xFF) / 256.0f;
        const float green = static_cast<float>((c >> 8) & 0xFF) / 256.0f;
        const float blue = static_cast<float>(c & 0xFF) / 256.0f;
        m_light.diffuse = m_light.specular = {red, green, blue, 1.0f};
        const float* e = file.lightMatrix;
        // The stored matrix acts on column vectors; transposed, its third column is where -z goes.
        m_light.direction = {e[2], -e[6], -e[10]};
    }
    const SPVector3& d = m_light.direction;
    // The light's fourth component of 0 makes it a direction instead of a point, and the plane is
    // the ground at z = 0. This runs without a light record too, using the constructor's
    // direction.
    g_LevelShadowMatrix = MatrixShadow({d.x, d.y, d.z, 0.0f}, {0, 0, -1, 0});
}

SPVector3 CPLevel::DefaultStart(const std::string& name) const
{
    if (name == "level2" || name == "level4" || name == "level6")
        return {-100, -100, 0};
    if (name == "level7" || name == "level8" || name == "level9")
        return {100, -100, 0};
    return {100, 100, 0};
}

void CPLevel::PlaceRecords(const SPLevelFile& file, std::vector<CPPtr<CPGameObject>>& statics,
                           std::vector<CPPtr<CPGameObject>>& dynamics, SPVector3& start, SPQuaternion& carRotation)
{
    // Names arrive without trailing digits, so player1 matches "player", and the last such record
    // wins. The prefix tests come before the model branch, so a name that starts with chk or src
    // is never loaded as scenery.
    for (const SPLevelRecord& record : file.records) {
        if (record.name == "player") {
            start = {record.position.x, record.position.y, 0};
            // The car takes the rotation as stored, unlike scenery and markers, which take its
            // conjugate.
            carRotation = record.rotation;
        } else if (record.name.starts_with("chk")) {
            AddCheckpoint(record);
            CPLog::Print(CPLog::Instance(), CPLog::kProgress, "CHEECKPOINTS2 %d\n", static_cast<int>(m_checkpoints.size()));
        } else if (record.name.starts_with("src")) {
            // The key starts at the fifth character: src_gate2 arrives as src_gate and is filed
            // under gate. A later record with the same key replaces the earlier position.
            m_sources[record.name.size() > 4 ? record.name.substr(4) : std::string()] = record.position;
        } else {
            PlaceObject(record, statics, dynamics);
        }
    }
}

void CPLevel::PlaceObject(const SPLevelRecord& record, std::vector<CPPtr<CPGameObject>>& statics,
                          std::vector<CPPtr<CPGameObject>>& dynamics)
{
    CPPtr<CPGameObject> object = LoadModel(record.name + ".rdf", kObjectOrder);
    if (!object)
        return;
    Place(*object, record.position, Conjugated(record.rotation));
    if (object->GetKind() == CPGameObject::kAnimatedMesh) {
        SPAnimationRequest idle;
        idle.name = "idle";
        // A random start time and a speed around 1 (a draw of 0.5 gives exactly 1.0) keep copies
        // of one model from moving in step.
        idle.timeOffset = GameRandUnit();
        idle.speed = 0.8f + 0.4f * GameRandUnit();
        object->PlayAnimation(idle, false);
    }
    (IsDynamic(*object) ? dynamics : statics).push_back(object);
}

void CPLevel::AddCheckpoint(const SPLevelRecord& record)
{
    const std::string text = CheckpointNumberText(record.name);
    CPPtr<CPGameObject> marker = LoadModel("checkpoint.rdf", kObjectOrder);
    // Without its marker model the check point is not added at all, so every entry in the list has
    // a marker.
    if (!marker)
        return;
    marker->SetVisible(false);
    Place(*marker, record.position, Conjugated(record.rotation));
    // Entries stay in file order; the number is stored but not used to sort them here.
    m_checkpoints.push_back({text, CheckpointNumber(text), marker});
}

void CPLevel::AddFogBorder(std::vector<CPPtr<CPGameObject>>& statics)
{
    const float X = m_extentX, Y = m_extentY;
    AddFogPiece("fogu.rdf", 5 - X / 2, 5 - Y / 2, 0, statics);
    AddFogPiece("fogu.rdf", X / 2 - 5, 5 - Y / 2, kPi / 2, statics);
    AddFogPiece("fogu.rdf", X / 2 - 5, Y / 2 - 5, kPi, statics);
    AddFogPiece("fogu.rdf", 5 - X / 2, Y / 2 - 5, 3 * kPi / 2, statics);
    // An extent of 200 gives 15.9, so i runs from 0 to 15 and places 16 pieces from x = -75 to 75,
    // between corners at -95 and 95. The 0.1 taken off keeps rounding from adding a seventeenth.
    // An extent of 40 or less gets corners only.
    const float alongX = (X - 40) * 0.1f - 0.1f;
    for (int i = 0; static_cast<float>(i) < alongX; ++i) {
        const float x = 25 - X / 2 + 10.0f * static_cast<float>(i);
        AddFogPiece("fog.rdf", x, Y / 2 - 5, 3 * kPi / 2, statics);
        AddFogPiece("fog.rdf", x, 5 - Y / 2, kPi / 2, statics);
    }
    const float alongY = (Y - 40) * 0.1f - 0.1f;
    for (int i = 0; static_cast<float>(i) < alongY; ++i) {
        const float y = 25 - Y / 2 + 10.0f * static_cast<float>(i);
        AddFogPiece("fog.rdf", X / 2 - 5, y, 0, statics);
        AddFogPiece("fog.rdf", 5 - X / 2, y, kPi, statics);
    }
}

void CPLevel::AddFogPiece(const char* model, float x, float y, float angle, std::vector<CPPtr<CPGameObject>>& statics)
{
    CPPtr<CPGameObject> piece = LoadModel(model, kObjectOrder);
    if (!piece)
        return;
    // Each piece is turned about the vertical axis and lifted 0.2 above the ground plane.
    Place(*piece, {x, y, 0.2f}, QuaternionRotationAxis({0, 0, 1}, angle));
    statics.push_back(piece);
}

// Makes one flat quad over the whole extent at z = 0, wound counterclockwise seen from above, and
// hands it to the physics. It never joins the statics: the ground that is drawn comes from the
// tiles.
void CPLevel::BuildTerrain()
{
    CPPtr<CPGameObject> terrain = MakeManaged<CPGameObject>("terrain");
    terrain->SetKind(CPGameObject::kStaticMesh);
    CPPtr<CPRenderObject> quad = MakeManaged<CPRenderObject>(terrain.Get());
    const float hx = m_extentX / 2, hy = m_extentY / 2;
    for (const SPVector3 corner : {SPVector3{-hx, -hy, 0}, {hx, -hy, 0}, {hx, hy, 0}, {-hx, hy, 0}}) {
        SPVertex vertex;
        vertex.position = corner;
        quad->Vertices().push_back(vertex);
    }
    quad->Indices() = {0, 1, 2, 0, 2, 3};
    terrain->SetBody(quad);
    terrain->UpdateTransform();
    if (CPPhysics::Instance)
        CPPhysics::Instance->AddTerrainSource(quad);
}

void CPLevel::AddGroundTiles(const std::string& name, std::vector<CPPtr<CPGameObject>>& statics)
{
    CPPtr<CPMaterial> material;
    if (CPMaterialCache::Instance)
        material = CPMaterialCache::Instance->GetMaterial(
            kGroundLayer, "land.fx", {name + "\\color.dds", name + "\\detail1.dds", name + "\\detail2.dds"});
    const float X = m_extentX, Y = m_extentY;
    for (int ix = 0; ix < m_cellsX; ++ix) {
        for (int iy = 0; iy < m_cellsY; ++iy) {
            CPPtr<CPGameObject> tile = LoadModel("land.rdf", kObjectOrder);
            if (!tile)
                continue;
            // Tiles sit at the cell centres: with an extent of 200 the first is at -95, the middle
            // of the cell from -100 to -90.
            const float tx = 5 - X / 2 + kCellSize * static_cast<float>(ix);
            const float ty = 5 - Y / 2 + kCellSize * static_cast<float>(iy);
            // Drawn once per tile, so all its parts shift together; a half step in either
            // direction breaks up the repetition between neighbouring tiles.
            const float du = GameRandUnit() > 0.5f ? 0.5f : 0.0f;
            const float dv = GameRandUnit() > 0.5f ? 0.5f : 0.0f;
            ForEachMeshBody(tile, [&](CPGameObject& part, CPRenderObject& body) {
                body.SetMaterial(material);
                body.SetDrawMode(CPRenderable::kDrawMerged);
                // Tiles carry no physics of their own, since the terrain quad already covers the
                // same ground.
                part.SetPhysics({});
                for (SPVertex& v : body.Vertices()) {
                    // The model's own coordinates must be copied to tex1 before the next line
                    // overwrites tex0.
                    v.tex1 = {v.tex0.x + du, v.tex0.y + dv};
                    // Stretches one texture over the whole level, with v running against y. With
                    // extents of 200, a vertex at the centre of the first tile gets (100 - 95) /
                    // 200 = 0.025 and 1 - 0.025 = 0.975.
                    v.tex0 = {(X / 2 + tx + v.position.x) / X, 1 - (Y / 2 + ty + v.position.y) / Y};
                }
                // A merged body writes its world vertices, which a part drawn alone never got.
                body.WorldVertices() = body.Vertices();
            });
            tile->SetScript({});
            tile->SetParentMatrix(MatrixTranslation(tx, ty, 0));
            tile->UpdateTransform();
            statics.push_back(tile);
        }
    }
}

void CPLevel::PlaceCar(const SPVector3& start, const SPQuaternion& rotation)
{
    const CPPtr<CPGameObject> model = LoadModel("jeep.rdf", kObjectOrder);
    // Without the model m_car stays null, and a level without a car does not start.
    if (!model)
        return;
    m_car = MakeManaged<CPPlayerCar>();
    m_car->CopyFrom(*model);
    m_car->SetName("PLAYER");
    // The height is fixed at 2.5 above the ground, whatever height the player record had.
    Place(*m_car, {start.x, start.y, 2.5f}, rotation);
    const SPVector3 front = Vec3TransformNormal({0, -1, 0}, MatrixRotationQuaternion(rotation));
    // The arc cosine covers only 0 to pi, so the sign of front.y picks the side. An unrotated car
    // faces (0, -1, 0), which gives pi / 2 and then a camera angle of -pi / 2.
    const float heading = SafeAcos(front.x);
    m_camera->SetAngle(front.y < 0 ? -heading : heading);
    AddCarToPhysics();
    m_car->SetWeaponSlot(CPPlayerCar::FirstFittedSlot());
    m_car->SelectWeapon();
    m_car->ApplyEquipment();
}

void CPLevel::AddCarToPhysics()
{
    CPPhysics* physics = CPPhysics::Instance;
    if (!physics)
        return;
    physics->TrackObject(*m_car);
    physics->AddObject(*m_car);
    physics->CreateCar(*m_car);
    physics->SetPlayerCar(m_car);
}

// With an extent of 200 and 20 cells, 37 gives 13.7 and so cell 13, while 500 gives 60 and is held
// at 19.
int CPLevel::ClampedCell(float at, float extent, int cells)
{
    // Clamped as a float first: a far-flung object's index must not overflow the cast, and one
    // without a place (NaN) goes to the first cell.
    const float index = (at + extent / 2) * 0.1f;
    // Written as a negated test because every comparison with NaN is false.
    if (!(index > 0.0f))
        return 0;
    return static_cast<int>(std::min(index, static_cast<float>(cells - 1)));
}

void CPLevel::AddToCell(const CPPtr<CPGameObject>& object)
{
    if (!object || m_cells.empty())
        return;
    const SPVector3& p = object->GetPosition();
    // The cell is chosen from the position at this moment; an object that moves while parked is
    // not refiled.
    m_cells[CellIndex(ClampedCell(p.x, m_extentX, m_cellsX), ClampedCell(p.y, m_extentY, m_cellsY))].push_back(object);
}

// Empties the cells but keeps the grid itself, so cell indices stay valid afterwards.
void CPLevel::FreeCells()
{
    for (std::vector<CPPtr<CPGameObject>>& cell : m_cells)
        cell.clear();
}

CPLevel& NewLevel()
{
    // The old level must be gone before the new one is constructed, because its destructor can
    // stop the physics that both share. References from an earlier NewLevel end here.
    g_ownedLevel.reset();
    g_ownedLevel = std::make_unique<CPLevel>();
    return *g_ownedLevel;
}

void DeleteLevel() { g_ownedLevel.reset(); }

void CPLevel::RemoveEnemyObject(const CPGameObject* object)
{
    // Compares addresses only, so the object itself is not read.
    std::erase_if(m_enemyObjects, [object](const CPPtr<CPGameObject>& entry) { return entry.Get() == object; });
}
