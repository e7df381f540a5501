// Short fuzz runs of the readers behind render-object descriptions: plain, p3d and morph mesh
// files, part animation files and the .rdf text. Whatever the bytes, a load gives a tree or
// nothing, and a tree it gives is drawn without a fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DescriptionFixture.h"
#include "Core/GlobalTimer.h"
#include "Scene/AnimationRequest.h"
#include "Scene/GameObject.h"
#include "Support/Fuzz.h"

namespace {

// Feeds varied bytes of one valid file to the description loader and uses whatever comes out, so a
// fault shows as a crash and not as a failed comparison. Each test writes the intact companion
// files first; FuzzReader then calls back with the bytes of one run, which replace the file under
// test before the load. Garbage is collected after each load, so that no tree is carried into the
// next one. Fragments are built with explicit lengths because some begin with zero bytes, where a
// C string would end.
const std::vector<std::string> kBinaryFragments = {
    std::string(4, '\xFF'),        std::string(4, '\0'),
    std::string("\xFF\xFF\xFF\x7F", 4), std::string("\x00\x00\x00\x80", 4),
    std::string("\x00\x00\xC0\x7F", 4), std::string(260, 'n')};

class DescriptionsFuzzTest : public DescriptionFixture {
protected:
    void SetUp() override
    {
        DescriptionFixture::SetUp();
        CPLog::SetSink([](int, const std::string&) {});
        // DeltaTime is global and the part animation test sets it to 0.7, so TearDown puts the
        // saved value back for the tests that follow.
        m_savedDelta = CPGlobalTimer::DeltaTime;
    }
    void TearDown() override
    {
        CPGlobalTimer::DeltaTime = m_savedDelta;
        DescriptionFixture::TearDown();
    }

    // Loads the description, draws what it gave and lets it go.
    void LoadAndDraw(const std::string& description)
    {
        // An empty pointer is a valid outcome: refused bytes skip the drawing and go straight to
        // the collection.
        if (CPPtr<CPGameObject> root = Load(description)) {
            SPAnimationRequest die;
            die.name = "die";
            die.plays = 2;
            // Asked of each tree, also of plain meshes whose description names no animation. In
            // the morph test "die" is the entry that points at the fuzzed file.
            root->PlayAnimation(die, true);
            root->UpdateTransform();
            Block().AddObjectTree(root);
            Frame();
        }
        // Stands outside the if, where root has already given up its reference, so the tree can be
        // collected now.
        CPManagedObject::CollectGarbage();
    }
    void Fuzz(const std::string& hostPath, const MeshBytes& valid, const std::string& description)
    {
        const SPFuzzInput input{valid.Bytes(), kBinaryFragments};
        const int runs = FuzzReader(input, [&](const std::vector<char>& bytes) {
            // The path stays the same for all runs, so the description can keep naming one file
            // while its content changes.
            TempWorkingFolder::PutFile(hostPath, std::string(bytes.begin(), bytes.end()));
            LoadAndDraw(description);
        });
        // Guards against a test that passes because the callback hardly ran.
        EXPECT_GT(runs, 20);
    }

private:
    float m_savedDelta = 0;
};

TEST_F(DescriptionsFuzzTest, PlainMeshFilesLoadOrAreRefused)
{
    PutDescription("fuzz.rdf", "mesh = fuzz.msh\n");
    // The valid file has a child below its first part and a second part beside it, so both nesting
    // and sequence lie within the bytes that get varied.
    Fuzz("Data/Meshes/fuzz.msh",
         MeshFile({PlainPart("a", Triangle(), {{{0, 0, 0}, {1, 1, 1}}}, {PlainPart("b", Triangle(1))}),
                   PlainPart("c", Triangle(2))}),
         "fuzz.rdf");
}

TEST_F(DescriptionsFuzzTest, P3dMeshFilesLoadOrAreRefused)
{
    PutDescription("fuzz.rdf", "mesh = fuzz.p3d\n");
    // Two collision shapes of different kinds and a child part put their records within reach of
    // the fuzzing too.
    Fuzz("Data/Meshes/fuzz.p3d",
         MeshFile({P3dPart("a", Placement({1, 2, 3}, {0, 0, 0, 1}), {1, 2, 3, 100}, Triangle(),
                           {BoxShape(1, 1, 1, 1), CylinderShape(1, 1, 1)},
                           {P3dPart("b", Placement({}, {}), {}, Triangle(1))})}),
         "fuzz.rdf");
}

TEST_F(DescriptionsFuzzTest, MorphFilesLoadOrAreRefusedInTheFirstEntryAndInLaterOnes)
{
    const MeshBytes frames = AnimationRecord(240, {Triangle(), Triangle(1)});
    const MeshBytes valid =
        MorphFile(MorphPart("beast", {1, 1, 1, 1}, {}, frames, {CylinderShape(1, 1, 1)},
                            {MorphPart("head", {}, {}, frames)}));
    PutMesh("walk.anm", valid);
    // The fuzzed file stands first in one description and behind the intact walk.anm in the other.
    // Each run loads both, so the same bytes are met once as the opening entry and once as an
    // addition to it.
    PutDescription("first.rdf", "model = anim;die,fuzz.anm;walk,walk.anm\n");
    PutDescription("later.rdf", "model = anim;walk,walk.anm;die,fuzz.anm\n");
    const SPFuzzInput input{valid.Bytes(), kBinaryFragments};
    const int runs = FuzzReader(input, [&](const std::vector<char>& bytes) {
        TempWorkingFolder::PutFile("Data/Meshes/fuzz.anm", std::string(bytes.begin(), bytes.end()));
        LoadAndDraw("first.rdf");
        LoadAndDraw("later.rdf");
    });
    EXPECT_GT(runs, 20);
}

TEST_F(DescriptionsFuzzTest, PartAnimationFilesLoadOrAddNothing)
{
    PutMesh("car.msh", MeshFile({PlainPart("car", Triangle(), {}, {PlainPart("turret", Triangle())})}));
    PutDescription("fuzz.rdf", "mesh = car.msh\n[car]\nanimation = idle,fuzz.pan\n");
    // One track has two keys and the other has none, so an empty track is already part of the
    // valid input.
    const MeshBytes valid =
        PartAnimationFile({{"turret", {{1, MatrixIdentity()}, {1, MatrixTranslation(0, 0, 1)}}}, {"car", {}}});
    const SPFuzzInput input{valid.Bytes(), kBinaryFragments};
    const int runs = FuzzReader(input, [&](const std::vector<char>& bytes) {
        TempWorkingFolder::PutFile("Data/Animations/fuzz.pan", std::string(bytes.begin(), bytes.end()));
        if (CPPtr<CPGameObject> root = Load("fuzz.rdf")) {
            root->Activate(100);
            CPGlobalTimer::DeltaTime = 0.7f;
            // Steps the tasks by hand in place of a kernel frame, passing over those already
            // killed.
            for (const CPPtr<CPTask>& task : m_kernel->RunningTasks())
                if (!task->IsKilled())
                    task->Update();
            // Has to come while root still holds the tree, before the collection below.
            root->Deactivate();
        }
        CPManagedObject::CollectGarbage();
    });
    EXPECT_GT(runs, 20);
}

TEST_F(DescriptionsFuzzTest, DescriptionTextsLoadOrGiveNothing)
{
    // The mesh and the part animation stay intact in this test. Just the text varies, so its names
    // may or may not still match a part or a file.
    PutMesh("car.msh", MeshFile({PlainPart("car", Triangle(), {}, {PlainPart("turret", Triangle())})}));
    PutPartAnimations("swing.pan", PartAnimationFile({{"turret", {{1, MatrixIdentity()}}}}));
    const std::string valid =
        "mesh = car.msh\n"
        "sprite = glow,1,2,3,0.5,turret\n"
        "light = lamp,car,-,0,0,1,1,1,1,0.1,8\n"
        "psystem = smoke,car,0,0,1,0.25,smoke_trail\n"
        "scale = 2\n"
        "[car]\n"
        "texturefile1 = a.b.tga\n"
        "type = 3\n"
        "vertexeffect = fade 1;anim 2,2,4;movingtex 1,1;flick 1,2,3\n"
        "animation = idle,swing.pan\n"
        "[turret]\n"
        "script = crate\n"
        "visible = 1\n";
    // Text needs fragments of its own: separators, comment marks, entry keys and numbers out of
    // range. For example 1e39 is above the largest float, about 3.4e38, and -99999999999 is below
    // the smallest 32-bit integer, about -2.1e9.
    const SPFuzzInput input{valid,
                            {"[", "]", "=", ",", ";", "\"", "//", "/*", "*/", "anim;", "sprite=", "light=",
                             "psystem=", "vertexeffect=", "animation=", "-99999999999", "1e39", "nan"},
                            "\n=,;[] \""};
    const int runs = FuzzReader(input, [&](const std::vector<char>& bytes) {
        TempWorkingFolder::PutFile("Data/Meshes/fuzz.rdf", std::string(bytes.begin(), bytes.end()));
        LoadAndDraw("fuzz.rdf");
    });
    EXPECT_GT(runs, 20);
}

}  // namespace
