// The binary files the game reads its models from, written with the engine's own file writer:
// plain meshes, "p3d" meshes with placements, physics and collision shapes, morph animation files
// and part animation files. The demo's models describe themselves with the records below.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ModelMesh.h"
#include "Platform/Math.h"
#include "Platform/Result.h"

// A collision shape: a box standing on the centre of its bottom face, or a cylinder around its
// centre, whose axis is its local y.
struct SPModelShape {
    enum Kind : int {
        kBox = 0,
        kCylinder = 1,
    };
    int kind = kBox;
    SPVector3 size;  // x, y and the height along z; a cylinder's length is its height
    SPVector3 position;
    SPQuaternion rotation;  // as stored: a box is placed turned by its conjugate
    float diameter = 0;     // a cylinder's
    float mass = 0;         // kilograms
};

// A box shape standing on `bottomCentre`.
SPModelShape Box(const SPVector3& bottomCentre, const SPVector3& size, float mass);
// A cylinder shape around `centre`, its axis along y.
SPModelShape Cylinder(const SPVector3& centre, float diameter, float length, float mass);

// A part's main shape: its box and mass.
struct SPModelPhysics {
    SPVector3 size;
    float mass = 0;
};

struct SPModelPart {
    std::string name;
    SPVector3 position;  // relative to the parent (p3d meshes only)
    SPModelMesh mesh;
    SPModelPhysics physics;             // p3d meshes only
    std::vector<SPModelShape> shapes;   // boxes of plain meshes, shapes of p3d meshes
    std::vector<SPModelPart> children;
};

// A part of an animated model: its mesh once per frame.
struct SPMorphPart {
    std::string name;
    std::vector<SPModelMesh> frames;
    SPModelPhysics physics;
    std::vector<SPModelShape> shapes;
    std::vector<SPMorphPart> children;
};

// A part animation track: the part it moves and its (seconds to the next key, placement) keys.
struct SPModelTrack {
    std::string part;
    std::vector<std::pair<float, SPMatrix>> keys;
};

// Each writes one file at a game path ("Data\Meshes\crate.msh"); HR_FAIL when it cannot.
HResult WritePlainMesh(const std::string& path, const std::vector<SPModelPart>& parts);
HResult WriteP3dMesh(const std::string& path, const std::vector<SPModelPart>& parts);
// One animation of a morph model, every frame shown for `frameSeconds`.
HResult WriteMorphAnimation(const std::string& path, const SPMorphPart& root, float frameSeconds);
HResult WritePartAnimation(const std::string& path, const std::vector<SPModelTrack>& tracks);
