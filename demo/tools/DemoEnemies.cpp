#include "DemoEnemies.h"

#include <cmath>
#include <vector>

#include "ModelFiles.h"

namespace {
// The front is -y, as for every model of the game; the fin stands at the back, the gun at the nose.
const SPVector3 kSledSize{1.0f, 1.6f, 0.5f};
constexpr float kSledMass = 30.0f;
constexpr float kFrameSeconds = 0.1f;
// A sled's gun fires as its recoil starts; the slow return spaces the shots 0.8 s apart.
constexpr float kFireFrameSeconds = 0.2f;

// One frame of the sled: the fin swayed aside, the gun pulled back by its recoil, the whole sled
// rolled over onto its side.
struct SPSledPose {
    float finSway = 0;
    float recoil = 0;
    float roll = 0;
};

SPModelMesh Sled(const SPSledPose& pose)
{
    SPModelMesh sled;
    sled.AddBox({0, 0, 0}, kSledSize);
    sled.AddBox({pose.finSway, 0.55f, 0.4f}, {0.1f, 0.5f, 0.3f});
    sled.AddBox({0, -0.85f + pose.recoil, 0.2f}, {0.12f, 0.4f, 0.12f});
    return sled.Transform(MatrixRotationY(pose.roll));
}

// The root holds the body and the animation's timing, and shows nothing: an enemy turns only
// its model's children toward its heading, so the sled the player sees is the root's child.
SPMorphPart Scout(const std::vector<SPSledPose>& poses)
{
    SPMorphPart sled;
    sled.name = "sled";
    for (const SPSledPose& pose : poses)
        sled.frames.push_back(Sled(pose));
    SPMorphPart scout;
    scout.name = "scout";
    scout.physics = {kSledSize, kSledMass};
    scout.shapes = {Box({0, 0, -kSledSize.z * 0.5f}, kSledSize, kSledMass)};
    scout.frames.resize(poses.size());
    scout.children = {sled};
    return scout;
}
}  // namespace

HResult WriteDemoEnemies()
{
    std::vector<SPSledPose> run, fire, die;
    for (int i = 0; i < 4; ++i)
        run.push_back({0.08f * std::sin(kPi * static_cast<float>(i) / 2), 0, 0});
    for (float recoil : {0.0f, 0.25f, 0.15f, 0.05f})
        fire.push_back({0, recoil, 0});
    for (int i = 0; i < 6; ++i)
        die.push_back({0, 0, 0.5f * kPi * static_cast<float>(i) / 5});
    const bool written =
        Succeeded(WriteMorphAnimation("Data\\Meshes\\scout_run.anm", Scout(run), kFrameSeconds)) &&
        Succeeded(WriteMorphAnimation("Data\\Meshes\\scout_fire.anm", Scout(fire), kFireFrameSeconds)) &&
        Succeeded(WriteMorphAnimation("Data\\Meshes\\scout_die.anm", Scout(die), 0.15f));
    return written ? HR_OK : HR_FAIL;
}
