#include "DemoModels.h"

#include <cmath>
#include <vector>

#include "ModelFiles.h"

namespace {
constexpr float kDegree = kPi / 180.0f;

// The scenery is written as p3d meshes, whose parts take their bounding boxes from their
// vertices: the level's tree of static objects finds what a shot or a ray can hit by those boxes.
// The crate stands higher than the car's guns, which fire level at scenery.
HResult WriteCrate()
{
    SPModelPart crate;
    crate.name = "crate";
    crate.mesh.AddBox({0, 0, 1.5f}, {1.2f, 1.2f, 3.0f});
    crate.shapes = {Box({0, 0, 0}, {1.2f, 1.2f, 3.0f}, 0)};
    return WriteP3dMesh("Data\\Meshes\\crate.p3d", {crate});
}

// The crown sways about the foot of the trunk, four degrees each way.
HResult WriteTree()
{
    SPModelPart crown;
    crown.name = "crown";
    crown.mesh.AddPyramid({0, 0, 1.5f}, 2.2f, 3);
    SPModelPart tree;
    tree.name = "tree";
    tree.mesh.AddBox({0, 0, 1}, {0.3f, 0.3f, 2});
    tree.shapes = {Box({0, 0, 0}, {0.3f, 0.3f, 2}, 0)};
    tree.children = {crown};
    const SPMatrix upright = MatrixIdentity();
    const SPModelTrack sway{"crown", {{1.5f, upright},
                                      {1.5f, MatrixRotationX(4 * kDegree)},
                                      {1.5f, upright},
                                      {1.5f, MatrixRotationX(-4 * kDegree)},
                                      {1.5f, upright}}};
    if (Failed(WriteP3dMesh("Data\\Meshes\\tree.p3d", {tree})))
        return HR_FAIL;
    return WritePartAnimation("Data\\Animations\\tree.pan", {sway});
}

HResult WriteLand()
{
    SPModelPart land;
    land.name = "land";
    // One cell of the level's grid: tiles that overlapped their neighbours would shade the
    // ground several times over.
    land.mesh.AddGrid(10, 2);
    // A slab under the tile, so that rays find the ground: enemies stand on it.
    land.shapes = {Box({0, 0, -1}, {10, 10, 1}, 0)};
    return WriteP3dMesh("Data\\Meshes\\land.p3d", {land});
}

HResult WriteWrong()
{
    SPModelPart wrong;
    wrong.name = "wrong";
    wrong.mesh.AddBox({0, 0, 0.5f}, {1, 1, 1});
    return WritePlainMesh("Data\\Meshes\\wrong.msh", {wrong});
}

// A chunk thrown by explosions and bursting enemies: a small box with a rigid body of its own.
HResult WriteGib()
{
    const SPVector3 size{0.3f, 0.3f, 0.3f};
    constexpr float kMass = 2.0f;
    SPModelPart gib;
    gib.name = "gib";
    gib.mesh.AddBox({0, 0, 0}, size);
    gib.physics = {size, kMass};
    SPModelShape shape;
    shape.size = size;
    shape.position = {0, 0, -size.z * 0.5f};
    shape.mass = kMass;
    gib.shapes = {shape};
    return WriteP3dMesh("Data\\Meshes\\gib.p3d", {gib});
}

// The wreck the destroyed car leaves where it stood: its burnt hull with the cabin crushed down
// and the stubs of its wheels, heavy enough that the blast that made it barely moves it.
HResult WriteWreck()
{
    constexpr float kMass = 20.0f;
    const SPVector3 hull{1.8f, 3.6f, 0.7f};
    SPModelPart wreck;
    wreck.name = "wreck";
    wreck.mesh.AddBox({0, 0, 0}, hull).AddBox({0, 0.3f, 0.5f}, {1.5f, 1.5f, 0.35f});
    for (const float x : {-0.95f, 0.95f})
        for (const float y : {-1.25f, 1.1f})
            wreck.mesh.AddBox({x, y, -0.2f}, {0.3f, 0.7f, 0.6f});
    wreck.physics = {hull, kMass};
    wreck.shapes = {Box({0, 0, -hull.z / 2}, hull, kMass)};
    return WriteP3dMesh("Data\\Meshes\\wreck.p3d", {wreck});
}

// A radio mast that a level raises in its south-west corner, with a lamp on its top: a landmark
// the mesh itself places, on its footing inside the wall of either level (beyond the wall there is
// no ground, and a mast there hangs in the dark) and so far south that the camera, which follows
// north of the car, never passes over it.
constexpr float kFootingHeight = 1.0f;

HResult WriteMast()
{
    constexpr float kHeight = 14.0f;
    SPModelPart mast;
    mast.name = "mast";
    mast.position = {kMastFoot.x, kMastFoot.y, kFootingHeight};
    mast.mesh.AddPyramid({0, 0, 0}, 2.0f, kHeight).AddBox({0, 0, kHeight * 0.35f}, {2.6f, 0.2f, 0.2f});
    SPModelPart lamp;
    lamp.name = "lamp";
    lamp.mesh.AddBox({0, 0, kHeight}, {0.5f, 0.5f, 0.5f});
    mast.children = {lamp};
    return WriteP3dMesh("Data\\Meshes\\mast.p3d", {mast});
}

// The mast's concrete footing, which the levels place where the mast stands: a block that stops
// the car, which the mast, a shot's mesh, does not.
HResult WriteFooting()
{
    const SPVector3 size{3, 3, kFootingHeight};
    SPModelPart footing;
    footing.name = "footing";
    footing.mesh.AddBox({0, 0, kFootingHeight / 2}, size);
    footing.shapes = {Box({0, 0, 0}, size, 0)};
    return WriteP3dMesh("Data\\Meshes\\footing.p3d", {footing});
}

// A pick-up: a small crate of light standing on the ground, without a body.
HResult WriteBonus()
{
    SPModelPart bonus;
    bonus.name = "bonus";
    bonus.mesh.AddBox({0, 0, 0.4f}, {0.8f, 0.8f, 0.8f});
    return WriteP3dMesh("Data\\Meshes\\bonus.p3d", {bonus});
}

// The car's mine: a flat disc of dark metal with a fuse cap on each face, where its description
// puts a lamp, so that it looks the same whichever way up it lands. It lies lower than the car's
// body stands above the ground and is light, so the car backs over it. Its body is two flat
// squares across each other, near enough a disc: boxes rather than a cylinder, which the ground
// does not always stop when it lands fast.
HResult WriteMine()
{
    constexpr float kDiameter = 0.8f, kHeight = 0.12f, kMass = 1.5f;
    constexpr float kSquare = 0.68f;  // its corners stand a little beyond the rim, its sides within it
    const SPMatrix upright = MatrixRotationY(-kPi / 2);  // the wheel's axis along x onto z
    SPModelPart mine;
    mine.name = "mine";
    mine.mesh.AddWheel({0, 0, 0}, kDiameter / 2, kHeight, 16).Transform(upright);
    for (const float face : {-1.0f, 1.0f})
        mine.mesh.Append(SPModelMesh().AddWheel({face * kHeight * 0.75f, 0, 0}, 0.12f, kHeight / 2, 8).Transform(upright));
    mine.physics = {{kDiameter, kDiameter, kHeight}, kMass};
    SPModelShape turned = Box({0, 0, -kHeight / 2}, {kSquare, kSquare, kHeight}, kMass);
    turned.rotation = QuaternionRotationAxis({0, 0, 1}, kPi / 4);
    mine.shapes = {Box({0, 0, -kHeight / 2}, {kSquare, kSquare, kHeight}, kMass), turned};
    return WriteP3dMesh("Data\\Meshes\\mine.p3d", {mine});
}

// The EMP's pulse: a flat disc of light that spreads from its centre, frame by frame.
HResult WriteEmp()
{
    SPMorphPart pulse;
    pulse.name = "emp";
    for (int i = 0; i < 6; ++i) {
        const float side = 1.0f + 2.0f * static_cast<float>(i);
        pulse.frames.push_back(SPModelMesh().AddBox({0, 0, 0.3f}, {side, side, 0.1f}));
    }
    return WriteMorphAnimation("Data\\Meshes\\emp_pulse.anm", pulse, 0.1f);
}

// The walker's pose: legs and arms swung about the hips and shoulders, the whole body tipped
// back about its feet (a negative fall), away from what it faces.
struct SPPose {
    float leftLeg = 0, rightLeg = 0;
    float rightArm = 0;
    float fall = 0;
};

SPModelMesh Limb(const SPVector3& joint, float length, float thickness, float swing)
{
    SPModelMesh limb;
    limb.AddBox({0, 0, -length / 2}, {thickness, thickness, length});
    return limb.Transform(MatrixRotationX(swing) * MatrixTranslation(joint.x, joint.y, joint.z));
}

SPModelMesh Body(const SPPose& pose)
{
    SPModelMesh body;
    body.AddBox({0, 0, 1.2f}, {0.7f, 0.4f, 0.8f});
    body.Append(Limb({-0.2f, 0, 0.8f}, 0.8f, 0.25f, pose.leftLeg));
    body.Append(Limb({0.2f, 0, 0.8f}, 0.8f, 0.25f, pose.rightLeg));
    body.Append(Limb({-0.45f, 0, 1.55f}, 0.7f, 0.2f, 0));
    body.Append(Limb({0.45f, 0, 1.55f}, 0.7f, 0.2f, pose.rightArm));
    return body.Transform(MatrixRotationX(pose.fall));
}

SPModelMesh Head(const SPPose& pose)
{
    SPModelMesh head;
    head.AddBox({0, 0, 1.8f}, {0.35f, 0.35f, 0.35f});
    return head.Transform(MatrixRotationX(pose.fall));
}

// The walker towers over the car, whose guns fire level from 2.4 above the ground.
constexpr float kWalkerScale = 1.4f;

// The body is the child of an empty root, which holds the physics and the animation's timing: an
// enemy turns only its model's children toward its heading. The head hangs below the body, so
// that the box of the whole is the body's grown by the head's, as a walker without root has it.
SPMorphPart Walker(const std::vector<SPPose>& poses)
{
    SPMorphPart body;
    body.name = "body";
    SPMorphPart head;
    head.name = "head";
    SPMorphPart walker;
    walker.name = "walker";
    const SPVector3 size{1.1f, 0.7f, 3.0f};
    walker.physics = {size, 80};
    // The body stands on a box reaching 0.2 below the feet, so that it rests with its origin at
    // its kind's height and never dips below the ground's level, which would count as a fall.
    walker.shapes = {Box({0, 0, -0.2f}, size, 80)};
    const SPMatrix grow = MatrixScaling(kWalkerScale, kWalkerScale, kWalkerScale);
    for (const SPPose& pose : poses) {
        body.frames.push_back(Body(pose).Transform(grow));
        head.frames.push_back(Head(pose).Transform(grow));
    }
    body.children = {head};
    walker.frames.resize(poses.size());
    walker.children = {body};
    return walker;
}

HResult WriteWalker()
{
    std::vector<SPPose> walk, attack, die;
    for (int i = 0; i < 8; ++i) {
        const float swing = 25 * kDegree * std::sin(2 * kPi * static_cast<float>(i) / 8);
        walk.push_back({swing, -swing, 0, 0});
    }
    for (int i = 0; i < 6; ++i)
        attack.push_back({0, 0, -90 * kDegree * std::sin(kPi * static_cast<float>(i) / 5), 0});
    for (int i = 0; i < 6; ++i)
        die.push_back({0, 0, 0, -90 * kDegree * static_cast<float>(i) / 5});
    const bool written =
        Succeeded(WriteMorphAnimation("Data\\Meshes\\walker_walk.anm", Walker(walk), 0.1f)) &&
        Succeeded(WriteMorphAnimation("Data\\Meshes\\walker_attack.anm", Walker(attack), 0.1f)) &&
        Succeeded(WriteMorphAnimation("Data\\Meshes\\walker_die.anm", Walker(die), 0.15f));
    return written ? HR_OK : HR_FAIL;
}
}  // namespace

HResult WriteDemoModels()
{
    for (HResult (*write)() :
         {WriteCrate, WriteTree, WriteLand, WriteWrong, WriteGib, WriteWreck, WriteMast, WriteFooting, WriteBonus,
          WriteMine, WriteEmp, WriteWalker})
        if (Failed(write()))
            return HR_FAIL;
    return HR_OK;
}
