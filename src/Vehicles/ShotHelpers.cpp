/*
 * Holds the arithmetic and quad handling that shot classes share. A quad shot calls FillShotQuad
 * once to create its four vertices; WriteStreak and SetStreakHeadU then rewrite only positions and
 * head coordinates, and do nothing on a quad without exactly four world vertices. The random
 * helpers draw from the game's generator, so each call advances its sequence.
 */
#include "Vehicles/ShotHelpers.h"

#include "Render/RenderObjectManager.h"
#include "Vehicles/Shot.h"

#include <cmath>
#include <iterator>

#include "Core/Log.h"
#include "Core/Random.h"
#include "Core/Utilities.h"
#include "Render/RenderObject.h"
#include "Vehicles/LevelHost.h"

namespace {
// Two triangles sharing the diagonal from 0 to 2, which needs the corners in order around the
// quad.
constexpr std::uint16_t kQuadIndices[] = {0, 1, 2, 0, 2, 3};
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;
}  // namespace

const std::string& ShotItem(const std::vector<std::string>& items, std::size_t number)
{
    static const std::string kNone;
    return number >= 1 && number <= items.size() ? items[number - 1] : kNone;
}

float RandomBetween(float low, float high) { return low + (high - low) * GameRandUnit(); }

SPVector3 RandomDirection()
{
    // The three draws are separate statements to fix their order; as arguments of one call they
    // could be evaluated in any order.
    const float roll = RandomBetween(0, 2 * kPi);
    const float pitch = RandomBetween(0, 2 * kPi);
    const float yaw = RandomBetween(0, 2 * kPi);
    return Vec3TransformCoord({0, 0, 1}, MatrixRotationYawPitchRoll(yaw, pitch, roll));
}

std::vector<SPTextureRect> SpriteSheet(int columns, int rows)
{
    std::vector<SPTextureRect> frames;
    if (columns <= 0 || rows <= 0)
        return frames;
    const float width = 1.0f / static_cast<float>(columns);
    const float height = 1.0f / static_cast<float>(rows);
    frames.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            frames.push_back({static_cast<float>(i) * width, static_cast<float>(j) * height,
                              static_cast<float>(i + 1) * width, static_cast<float>(j + 1) * height});
    return frames;
}

// The axis is the reverse of the cross product of +z and u, so the angle is negated. For u = (1,
// 0, 0) it is (0, -1, 0) with -90 degrees, which takes +z to +x.
SPQuaternion RotationUpOnto(const SPVector3& direction)
{
    const SPVector3 u = Vec3Normalize(direction);
    const SPVector3 axis{u.y, -u.x, 0};
    // Straight up or down the axis vanishes: no turn, or a half turn about x.
    if (Vec3Length(axis) < 1e-6f)
        return u.z < 0 ? SPQuaternion(1, 0, 0, 0) : SPQuaternion();
    return QuaternionRotationAxis(axis, -SafeAcos(u.z));
}

float ClampShotNumber(const std::string& key, const char* what, float value, float lowest, float highest)
{
    // Written as a test for being inside, so that a value that is not a number fails it, then
    // fails the comparison below too and ends at the lowest bound.
    if (value >= lowest && value <= highest)
        return value;
    const float taken = value > highest ? highest : lowest;
    CPLog::Print(CPLog::Instance(), CPLog::kError, "Shot %s: %s %f is out of bounds; %f taken\n", key.c_str(), what,
                 static_cast<double>(value), static_cast<double>(taken));
    return taken;
}

int ClampShotCount(const std::string& key, const char* what, int value, int lowest, int highest)
{
    if (value >= lowest && value <= highest)
        return value;
    const int taken = value > highest ? highest : lowest;
    CPLog::Print(CPLog::Instance(), CPLog::kError, "Shot %s: %s %d is out of bounds; %d taken\n", key.c_str(), what,
                 value, taken);
    return taken;
}

void FillShotQuad(CPRenderObject& quad, const std::array<SPVector2, 4>& corners)
{
    std::vector<SPVertex>& vertices = quad.Vertices();
    vertices.assign(4, SPVertex());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        vertices[i].diffuse = kOpaqueWhite;
        vertices[i].tex0 = corners[i];
    }
    // The copy gives the world array its four vertices; positions stay at their defaults until the
    // shot writes them.
    quad.WorldVertices() = vertices;
    quad.Indices().assign(std::begin(kQuadIndices), std::end(kQuadIndices));
}

void WriteStreak(CPRenderObject& quad, const SPVector3& tail, const SPVector3& head, float halfWidth)
{
    const CPLevelHost* level = CPLevelHost::Current();
    const SPVector3 eye = level ? level->EyePosition() : SPVector3();
    // Perpendicular to both the streak and the line to the eye, so the quad shows its full width
    // of twice halfWidth. With the tail at the origin, the head at (10, 0, 0), the eye at (0, 0,
    // 5) and a half width of 0.5, it is (0, -0.5, 0).
    const SPVector3 across = Vec3Normalize(Vec3Cross(head - tail, eye - tail)) * halfWidth;
    std::vector<SPVertex>& vertices = quad.WorldVertices();
    if (vertices.size() != 4)
        return;
    vertices[0].position = tail + across;
    vertices[1].position = head + across;
    vertices[2].position = head - across;
    vertices[3].position = tail - across;
}

void SetStreakHeadU(CPRenderObject& quad, float u)
{
    std::vector<SPVertex>& vertices = quad.WorldVertices();
    if (vertices.size() != 4)
        return;
    // The tail's u stays as it was, so a smaller u here stretches a shorter part of the texture
    // over the whole streak.
    vertices[1].tex0.x = u;
    vertices[2].tex0.x = u;
}

void CopyMeshInto(CPShot& shot, const std::string& description)
{
    // Without a manager, or when the load gives null, the shot keeps the body it had.
    if (CPRenderObjectManager* manager = CPRenderObjectManager::Instance)
        if (const CPPtr<CPGameObject> mesh = manager->Load(description, kShotMeshOrder))
            shot.CopyFrom(*mesh);
}
