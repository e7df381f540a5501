// CPLevel: the playing field of a mission, built from its level file in Data\Levels: the car's
// place and the car, check points with their markers, enemy sources, the scenery in the kd-tree
// of static objects, dynamic objects waiting in a 10 x 10 grid of cells until the car comes near,
// one directional light, the fog border, the ground tiles, the physics ground and the follow
// camera. Start puts the physics, the AI and the level's own light and rules tasks into the
// kernel; the rules count the level time down, move dynamic objects between the cells and the
// active list, follow the car with the camera and the sound listener, report reached check points
// and queue what the camera sees. The queries answer what a segment hits and what touches a
// sphere.
//
// Rules:
// - At most one level is current (Instance). NewLevel and DeleteLevel own it: a new level
//   releases the old one, and a level deleted while running is stopped first, so nothing of it
//   is updated or drawn afterwards.
// - A level whose file is refused stays empty: no car, nothing to start and nothing to query.
// - A dynamic object wakes within kActiveDistance of the car along both axes and is parked only
//   beyond kActiveDistance + kParkMargin, so one at the border does not flicker; one that leaves
//   the grid is parked in the nearest border cell rather than lost.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Core/ManagedObject.h"
#include "Platform/GfxTypes.h"
#include "Render/DeviceListener.h"
#include "Scene/GameObject.h"
#include "Scene/RayQuery.h"
#include "Vehicles/LevelHost.h"
#include "Vehicles/PlayerCar.h"

class CPCamera;
class CPLevelBranch;
class CPObjUpdater;
class CPRenderBlock;
struct SPLevelFile;
struct SPLevelRecord;

struct SPCheckpoint {
    std::string numberText;
    int number = 0;
    CPPtr<CPGameObject> marker;
};

class CPLevel : public CPDeviceListener, public CPLevelHost {
public:
    static CPLevel* Instance;

    static constexpr const char* kFolder = "Data\\Levels";
    static constexpr float kCellSize = 10.0f;
    static constexpr float kActiveDistance = 80.0f;
    static constexpr float kParkMargin = 5.0f;
    static constexpr float kReachSquared = 8.0f;
    static constexpr float kLevelSeconds = 600.0f;
    static constexpr int kObjectOrder = 20;
    static constexpr int kActivePriority = 200;
    static constexpr int kLightPriority = 30;
    static constexpr int kRulesPriority = 500;
    static constexpr int kAiPriority = 100;
    static constexpr int kPhysicsPriority = 400;
    // The ground is drawn before the shadows that fall on it, in a layer that sees the follow
    // camera as the shadow layer does.
    static constexpr int kGroundLayer = 15;
    static constexpr int kShadowLayer = 16;
    static constexpr int kIdentityLayer = 17;
    // The colour every vertex read while the level loads takes.
    static constexpr std::uint32_t kVertexColour = 0xFF404040u;

    CPLevel();
    ~CPLevel() override;
    CPLevel(const CPLevel&) = delete;
    CPLevel& operator=(const CPLevel&) = delete;

    void OnLostDevice() override {}
    void OnResetDevice() override { SubmitLight(); }
    const char* ClassName() const { return "CPLevel"; }
    void ResetListener();

    // Builds the level from Data\Levels\<name>.lvl; false, with nothing built, when the name
    // leaves the folder or the file cannot be read or is refused.
    bool Load(const std::string& name);
    void AddCheckpoint(const SPLevelRecord& record);
    // Parks a dynamic object in the cell of its position, the nearest cell for one off the grid.
    void AddToCell(const CPPtr<CPGameObject>& object);

    // ---- the run ----
    // Starts a loaded level once; a level without a car, a running one and a stopped one (whose
    // bodies and cells are gone) do not start.
    void Start();
    // Undoes Start; nothing happens for a level that is not running.
    void Stop();
    void SubmitLight();
    void UpdateRules();
    void StreamDynamicObjects();
    void ShowCheckPoint();
    // Moves the shown marker to (x, y, 0); nothing without one.
    void MoveMarker(float x, float y);
    // The car aims at the point, and at the target when there is one; nothing without a car.
    void SetWeaponPos(const SPVector3& aim, const CPPtr<CPGameObject>& target);

    // ---- queries (callers test that the level has a car) ----
    bool CrossRay(SPRayQuery& query) override;
    bool CrossRayWithPlayer(SPRayQuery& query, bool withEnemies) override;
    void QuerySphere(const SPVector3& centre, float radius, std::vector<CPPtr<CPGameObject>>& result) const override;
    void QueryBetweenLines(const SPVector3& a, const SPVector3& b, std::vector<CPPtr<CPGameObject>>& result) const override;

    // ---- access ----
    bool IsRunning() const { return m_running; }
    const CPPtr<CPGameObject>& GetLevelMesh() const { return m_levelMesh; }
    const CPPtr<CPCamera>& GetCamera() const { return m_camera; }
    const CPPtr<CPPlayerCar>& Car() const { return m_car; }
    const CPPtr<CPLevelBranch>& Root() const { return m_root; }
    const std::unordered_map<std::string, SPVector3>& Sources() const { return m_sources; }
    const std::vector<SPCheckpoint>& Checkpoints() const { return m_checkpoints; }
    std::size_t CurrentCheckpoint() const { return m_currentCheckpoint; }
    const CPPtr<CPGameObject>& Marker() const { return m_marker; }
    const std::vector<CPPtr<CPGameObject>>& DynamicObjects() const { return m_dynamicObjects; }
    const std::vector<CPPtr<CPGameObject>>& Cell(int ix, int iy) const { return m_cells[CellIndex(ix, iy)]; }
    std::vector<CPPtr<CPGameObject>>& EnemyObjects() { return m_enemyObjects; }
    // The live enemies' bodies: drawn with the level and found by its queries.
    void AddEnemyObject(const CPPtr<CPGameObject>& object) { m_enemyObjects.push_back(object); }
    // Every entry of the object leaves the list.
    void RemoveEnemyObject(const CPGameObject* object);
    const Platform::GfxLight& Light() const { return m_light; }
    float ExtentX() const { return m_extentX; }
    float ExtentY() const { return m_extentY; }
    int CellsX() const { return m_cellsX; }
    int CellsY() const { return m_cellsY; }
    float Timer() const { return m_timer; }
    void SetTimer(float seconds) { m_timer = seconds; }
    bool FailedSent() const { return m_failedSent; }
    float CarSpeed() const override { return m_carSpeed; }
    CPGameObject* PlayerCar() const override { return m_car.Get(); }
    SPVector3 EyePosition() const override;
    float Heading() const { return m_heading; }

private:
    struct SPCellWindow {
        int x0, x1, y0, y1;
    };

    void Build(const std::string& name, const SPLevelFile& file);
    void ReadLight(const SPLevelFile& file);
    SPVector3 DefaultStart(const std::string& name) const;
    void PlaceRecords(const SPLevelFile& file, std::vector<CPPtr<CPGameObject>>& statics,
                      std::vector<CPPtr<CPGameObject>>& dynamics, SPVector3& start, SPQuaternion& carRotation);
    void PlaceObject(const SPLevelRecord& record, std::vector<CPPtr<CPGameObject>>& statics,
                     std::vector<CPPtr<CPGameObject>>& dynamics);
    void AddFogBorder(std::vector<CPPtr<CPGameObject>>& statics);
    void AddFogPiece(const char* model, float x, float y, float angle, std::vector<CPPtr<CPGameObject>>& statics);
    void BuildTerrain();
    void AddGroundTiles(const std::string& name, std::vector<CPPtr<CPGameObject>>& statics);
    void PlaceCar(const SPVector3& start, const SPQuaternion& rotation);
    void AddCarToPhysics();

    int CellIndex(int ix, int iy) const { return ix * m_cellsY + iy; }
    // The cell along one axis, held within the grid.
    static int ClampedCell(float at, float extent, int cells);
    SPCellWindow WindowAroundCar() const;
    bool NearCar(const SPVector3& position, float distance) const;
    void ParkFarObjects();
    void Park(const CPPtr<CPGameObject>& object);
    void WakeNearObjects();
    void WakeObject(const CPPtr<CPGameObject>& object);
    void ReachCheckpoint();
    void QueueMarker(CPRenderBlock& block);
    void FollowCar();
    void QueueVisible(CPRenderBlock& block);
    bool SegmentNearCar(const SPRayQuery& query) const;
    void FreeCells();

    bool m_failedSent = false;
    bool m_running = false;
    bool m_stopped = false;
    std::unordered_map<std::string, SPVector3> m_sources{100};
    std::vector<SPCheckpoint> m_checkpoints;
    std::size_t m_currentCheckpoint = 0;
    CPPtr<CPGameObject> m_marker;
    CPPtr<CPObjUpdater> m_rulesUpdater;
    CPPtr<CPObjUpdater> m_lightUpdater;
    CPPtr<CPGameObject> m_levelMesh;
    CPPtr<CPLevelBranch> m_root;
    std::vector<CPPtr<CPGameObject>> m_dynamicObjects;
    std::vector<std::vector<CPPtr<CPGameObject>>> m_cells;
    std::vector<CPPtr<CPGameObject>> m_enemyObjects;
    CPPtr<CPCamera> m_camera;
    Platform::GfxLight m_light;
    float m_extentX = 10.0f;
    float m_extentY = 10.0f;
    float m_timer = 0.0f;
    float m_carSpeed = 0.0f;
    int m_cellsX = 0;
    int m_cellsY = 0;
    CPPtr<CPPlayerCar> m_car;
    float m_heading = 0.0f;
};

// The current level goes (stopped first when running) and a new empty one, owned here, becomes
// current.
CPLevel& NewLevel();
// Deletes the current level, stopping it first; nothing without one.
void DeleteLevel();
// Whether the object is one of the level's ground tiles ("land"), which lie under every point:
// never an obstacle, never in the way of a spawn point. Asked of every obstacle an enemy looks
// at, so the lengths are compared before the letters.
inline bool IsGroundTile(const CPGameObject& object) { return object.Name() == std::string_view("land"); }
