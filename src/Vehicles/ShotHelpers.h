// What several shot classes share: reading their parameter items by number, the game's random
// draws in the shapes the shots use, sprite-sheet frame tables, turning toward the camera, and
// taking a number from weapons.dat only within the bounds that keep a shot from living for ever.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "Platform/Math.h"

class CPRenderObject;
class CPShot;

// The base render order of the meshes shots load.
constexpr int kShotMeshOrder = 20;
// Loads the mesh description (an ".rdf" name) and copies it into the shot; nothing without the
// render-object loader.
void CopyMeshInto(CPShot& shot, const std::string& description);

// The item of that number (from 1), or the empty text past the end.
const std::string& ShotItem(const std::vector<std::string>& items, std::size_t number);

// A value uniform in [low, high].
float RandomBetween(float low, float high);
// (0, 0, 1) turned by a yaw, a pitch and a roll each uniform in [0, 2 pi).
SPVector3 RandomDirection();

// One frame of a sprite sheet: the texture rectangle's first and opposite corners.
struct SPTextureRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};
// The frames of a sheet of that grid, row by row from the top left; none for an empty grid.
std::vector<SPTextureRect> SpriteSheet(int columns, int rows);

// The rotation that turns the local +z axis onto the direction (normalised first).
SPQuaternion RotationUpOnto(const SPVector3& direction);

// The value when it lies in [lowest, highest]; otherwise the nearer bound (the lowest for a value
// that is not a number), with a log line naming the shot's key and what the value is.
float ClampShotNumber(const std::string& key, const char* what, float value, float lowest, float highest);
int ClampShotCount(const std::string& key, const char* what, int value, int lowest, int highest);

// The texture corners of a streak's vertices: 0 and 3 lie at the tail, 1 and 2 at the head.
constexpr std::array<SPVector2, 4> kStreakCorners{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
// A quad of four opaque white vertices with these texture corners and two triangles, in the local
// and the world vertex arrays; its shot writes the world positions every frame.
void FillShotQuad(CPRenderObject& quad, const std::array<SPVector2, 4>& corners);
// The streak between the tail and the head, across the line of sight from the level's eye.
void WriteStreak(CPRenderObject& quad, const SPVector3& tail, const SPVector3& head, float halfWidth);
// The head's texture coordinate u, which fades the streak toward its tail.
void SetStreakHeadU(CPRenderObject& quad, float u);
