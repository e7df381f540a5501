// The three binary mesh formats as the loader reads them: plain parts with their boxes, p3d parts
// with placements, physics records and collision shapes, morph parts with their animations and
// the further anim entries of a model; and the refusal of files whose bytes do not hold together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DescriptionFixture.h"
#include "Render/AnimatedObject.h"
#include "Render/RenderObject.h"
#include "Scene/GameObject.h"
#include "Scene/PhysicData.h"

namespace {

// Sine and cosine of 45 degrees, so the quaternion (0, 0, kHalfSqrt2, kHalfSqrt2) is a unit
// quarter turn about z.
constexpr float kHalfSqrt2 = 0.7071068f;

class MeshFilesTest : public DescriptionFixture {
protected:
    // This and the two accessors below dereference the cast at once, so the object must exist and
    // hold a body or physics data of that class; tests assert the loaded object first.
    static CPRenderObject& MeshBody(const CPPtr<CPGameObject>& object)
    {
        return *dynamic_cast<CPRenderObject*>(object->Body().Get());
    }
    static CPAnimatedObject& AnimatedBody(const CPPtr<CPGameObject>& object)
    {
        return *dynamic_cast<CPAnimatedObject*>(object->Body().Get());
    }
    static CPPhysicData& Physics(const CPPtr<CPGameObject>& object)
    {
        return *dynamic_cast<CPPhysicData*>(object->Physics().Get());
    }
};

// Compares by component with a small tolerance, and the text names the vector that failed.
void ExpectVector(const SPVector3& actual, const SPVector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

TEST_F(MeshFilesTest, APlainPartIsAMeshInTheManagersColourDrawnFromTheChunkOfItsFileAndName)
{
    // The colour is set before the load because the vertices get it while the part is read.
    Manager().SetVertexColour(0xFF404040u);
    // Each pair is a centre and half extents: the first box has its centre at y 2 and a half
    // extent of 1.5 along z.
    const std::vector<std::pair<SPVector3, SPVector3>> boxes = {{{1, 2, 3}, {0.5f, 1, 1.5f}}, {{0, 0, 0}, {1, 1, 1}}};
    PutMesh("Tri.MSH", MeshFile({PlainPart("Tri", Triangle(), boxes)}));
    PutDescription("tri.rdf", "mesh = Tri.MSH\n");
    const CPPtr<CPGameObject> root = Load("tri.rdf");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Name(), "tri") << "part names are lower-cased";
    EXPECT_EQ(root->GetKind(), CPGameObject::kStaticMesh);
    CPRenderObject& body = MeshBody(root);
    ASSERT_EQ(body.Vertices().size(), 3u);
    EXPECT_EQ(body.Indices(), (std::vector<std::uint16_t>{0, 1, 2}));
    for (const SPVertex& vertex : body.Vertices())
        EXPECT_EQ(vertex.diffuse, 0xFF404040u) << "whatever colour the file stores";
    EXPECT_EQ(Manager().MeshName(), "tri.msh");
    // The chunk name is the lower-cased file name with the part name directly behind it and no
    // separator: "tri.msh" and "tri" give "tri.mshtri".
    EXPECT_EQ(body.ChunkName(), "tri.mshtri");
    EXPECT_NE(body.Chunk(), nullptr);
    EXPECT_EQ(body.GetDrawMode(), CPRenderable::kDrawAlone);
    // An object drawn from its own chunk keeps no world-space copy of its vertices.
    EXPECT_TRUE(body.WorldVertices().empty());

    ASSERT_EQ(root->Boxes().size(), 2u);
    EXPECT_FLOAT_EQ(root->Boxes()[0].centre.y, 2.0f);
    EXPECT_FLOAT_EQ(root->Boxes()[0].halfExtents.z, 1.5f);
    EXPECT_EQ(root->Boxes()[1].localMatrix, MatrixIdentity());
    EXPECT_EQ(root->Physics(), nullptr) << "plain parts have no physics";

    // The first object is still held here, so its chunk is alive when the second load asks for it.
    const CPPtr<CPGameObject> again = Load("tri.rdf");
    EXPECT_EQ(MeshBody(again).Chunk(), body.Chunk()) << "two loads of one description share the chunk";
}

TEST_F(MeshFilesTest, ThePartCountMakesThePartTheRootOrHangsThePartsBelowAGroup)
{
    // One part becomes the root itself, so its only child is its own leaf. Two parts hang below a
    // group as two children, and a file with no parts still loads, as an empty group.
    struct Case {
        int parts;
        int kind;
        std::size_t children;
    } cases[] = {{1, CPGameObject::kStaticMesh, 1}, {2, CPGameObject::kOwnBody, 2}, {0, CPGameObject::kOwnBody, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parts);
        std::vector<MeshBytes> parts;
        // Every part carries a leaf, which tells the cases apart: for a single part the root's
        // child is the leaf, for two parts the leaves lie one level deeper.
        for (int i = 0; i < c.parts; ++i)
            parts.push_back(PlainPart("part" + std::to_string(i), Triangle(), {}, {PlainPart("leaf", Triangle())}));
        PutMesh("parts.msh", MeshFile(parts));
        PutDescription("Parts.rdf", "mesh = parts.msh\n");
        const CPPtr<CPGameObject> root = Load("Parts.rdf");
        ASSERT_TRUE(root);
        EXPECT_EQ(root->GetKind(), c.kind);
        EXPECT_EQ(root->Children().size(), c.children);
        if (c.parts != 1) {
            EXPECT_EQ(root->Name(), "Parts.rdf") << "a group is named after the description as asked for";
        }
    }
}

TEST_F(MeshFilesTest, AP3dPartIsPlacedByItsTransformAndCarriesItsPhysicsAndShapes)
{
    // The box's three sizes run along x, z and y: 4, 2 and 6 become the half extents 2, 1 and 3
    // checked below.
    const SPTestShape box = BoxShape(4, 2, 6, 200);
    SPTestShape cylinder = CylinderShape(0.5f, 3, 50);
    cylinder.position = {1, 1, 1};
    cylinder.rotation = {0, 0, kHalfSqrt2, kHalfSqrt2};
    SPTestShape unknown;
    // A kind that is neither box nor cylinder. It must not stop the load or take up a record.
    unknown.kind = 7;
    SPTestMesh mesh = Triangle();
    // Moving this corner stretches the triangle to x 0 to 4 and z -2 to 0, with y 0 to 1, which
    // gives the own box its centre (2, 0.5, -1).
    mesh.vertices[1].position = {4, 0, -2};
    PutMesh("car.P3D", MeshFile({P3dPart("Body", Placement({1, 2, 3}, {0, 0, kHalfSqrt2, kHalfSqrt2}), {2, 4, 6, 150},
                                         mesh, {box, cylinder, unknown})}));
    PutDescription("car.rdf", "mesh = car.P3D\n");
    const CPPtr<CPGameObject> root = Load("car.rdf");
    ASSERT_TRUE(root);
    ExpectVector(root->GetPosition(), {1, 2, 3}, "position");
    EXPECT_FLOAT_EQ(root->GetRotation().z, -kHalfSqrt2) << "the orientation is the stored quaternion's conjugate";
    EXPECT_FLOAT_EQ(root->GetRotation().w, kHalfSqrt2);

    const SPPhysicShape& main = Physics(root).MainRecord();
    EXPECT_EQ(main.shapeKind, SPPhysicShape::kBox);
    // The part was given 2, 4, 6 and 150: the first two sizes change places, so A is 4 and B is 2,
    // C stays 6, and the mass is divided by 100 to 1.5.
    EXPECT_FLOAT_EQ(main.sizeA, 4);
    EXPECT_FLOAT_EQ(main.sizeB, 2);
    EXPECT_FLOAT_EQ(main.sizeC, 6);
    EXPECT_FLOAT_EQ(main.mass, 1.5f);
    EXPECT_EQ(Physics(root).Owner(), root.Get());

    const std::vector<SPPhysicShape>& shapes = Physics(root).GeometryRecords();
    ASSERT_EQ(shapes.size(), 2u) << "a shape of another kind is skipped";
    // The box is 2 high and was placed at the origin, so its centre is lifted by half the height,
    // to z 1.
    ExpectVector(shapes[0].position, {0, 0, 1}, "a box stands on its bottom face");
    EXPECT_FLOAT_EQ(shapes[0].mass, 2.0f);
    EXPECT_EQ(shapes[1].shapeKind, SPPhysicShape::kCylinder);
    // Sizes A and C of a cylinder are ten times its given 0.5, while the diameter field keeps 0.5
    // and size B is the length 3.
    EXPECT_FLOAT_EQ(shapes[1].sizeA, 5.0f);
    EXPECT_FLOAT_EQ(shapes[1].sizeC, 5.0f);
    EXPECT_FLOAT_EQ(shapes[1].sizeB, 3.0f);
    EXPECT_FLOAT_EQ(shapes[1].diameter, 0.5f);
    // Shapes get the same conjugated orientation as the part.
    EXPECT_FLOAT_EQ(shapes[1].orientation.z, -kHalfSqrt2);
    ExpectVector(shapes[1].position, {1, 1, 1}, "a cylinder stays where it is");

    ASSERT_EQ(root->Boxes().size(), 1u) << "only boxes give boxes";
    EXPECT_FLOAT_EQ(root->Boxes()[0].halfExtents.x, 2.0f);
    EXPECT_FLOAT_EQ(root->Boxes()[0].halfExtents.y, 3.0f);
    EXPECT_FLOAT_EQ(root->Boxes()[0].halfExtents.z, 1.0f);
    // Row 3 of the matrix holds the translation, so this is the box's lift along z again.
    EXPECT_FLOAT_EQ(root->Boxes()[0].localMatrix[3][2], 1.0f);
    ExpectVector({root->OwnBox().centre.x, root->OwnBox().centre.y, root->OwnBox().centre.z}, {2, 0.5f, -1},
                 "the own box is the vertices' extent");
    ExpectVector({root->OwnBox().halfExtents.x, root->OwnBox().halfExtents.y, root->OwnBox().halfExtents.z},
                 {2, 0.5f, 1}, "half extents");
}

TEST_F(MeshFilesTest, AMorphPartIsAnimatedAtTheDescriptionsScaleAndTakesItsBoxFromTheRecordOrTheFrames)
{
    const SPTestShape noBox;
    const SPTestShape box = BoxShape(1, 2, 3, 1);
    const SPTestShape cylinder = CylinderShape(0.25f, 0, 100);
    const MeshBytes frames = AnimationRecord(240, {Triangle(0), Triangle(1)});
    PutMesh("beast_walk.anm",
            MorphFile(MorphPart("Beast", {1, 2, 3, 400}, noBox, frames, {cylinder},
                                {MorphPart("head", {}, box, frames)})));
    // The entry pairs the key "walk" with a file. The key finds the animation in the body, while
    // the animation's own name is built from the part and the file.
    PutDescription("beast.rdf", "model = anim;walk,beast_walk.anm\nscale = 2\n");
    const CPPtr<CPGameObject> root = Load("beast.rdf");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetKind(), CPGameObject::kAnimatedMesh);
    CPAnimatedObject& body = AnimatedBody(root);
    EXPECT_FLOAT_EQ(body.Scale(), 2.0f);
    ASSERT_EQ(body.Animations().count("walk"), 1u);
    const CPPtr<CPAnimation>& walk = body.Animations().at("walk");
    EXPECT_EQ(walk->Name(), "beast&beast_walk.anm");
    EXPECT_EQ(body.CurrentAnimation(), walk) << "the first animation is current";
    EXPECT_EQ(body.GetDrawMode(), CPRenderable::kDrawAnimated);
    EXPECT_FLOAT_EQ(walk->Frames()[1].vertices[1].position.x, 4.0f) << "frames are scaled";

    // The part's 1, 2, 3 and 400 are read like a p3d part's and then doubled: A is 2 * 2 = 4 and B
    // is 1 * 2 = 2, but the mass stays 400 / 100 = 4.
    EXPECT_FLOAT_EQ(Physics(root).MainRecord().sizeA, 4.0f);
    EXPECT_FLOAT_EQ(Physics(root).MainRecord().sizeB, 2.0f);
    EXPECT_FLOAT_EQ(Physics(root).MainRecord().mass, 4.0f) << "the mass is not scaled";
    ASSERT_EQ(Physics(root).GeometryRecords().size(), 1u);
    // The diameter 0.25 doubles to 0.5. The mass is 100 / 100 = 1 before the scale and 2 after it,
    // unlike the main record's.
    EXPECT_FLOAT_EQ(Physics(root).GeometryRecords()[0].diameter, 0.5f);
    EXPECT_FLOAT_EQ(Physics(root).GeometryRecords()[0].mass, 2.0f) << "a cylinder's mass is scaled";
    EXPECT_FLOAT_EQ(root->OwnBox().halfExtents.x, walk->BoundingBox().halfExtents.x)
        << "without a box record's mass the frames give the box";

    const CPPtr<CPGameObject> head = root->FindChild("head");
    ASSERT_TRUE(head);
    // The head's box was given as 1, 2, 3: half of 3 is 1.5, doubled to 3 along y. Its height 2
    // becomes 4, so the centre below is lifted to z 2.
    EXPECT_FLOAT_EQ(head->OwnBox().halfExtents.y, 3.0f) << "the box record, doubled";
    EXPECT_FLOAT_EQ(head->OwnBox().localMatrix[3][2], 2.0f);
    // A child keeps the description's key "walk", but its animation is named after the child's own
    // part.
    EXPECT_EQ(AnimatedBody(head).Animations().at("walk")->Name(), "head&beast_walk.anm");
}

TEST_F(MeshFilesTest, FurtherAnimEntriesAddTheirAnimationsToThePartsTheTreeHas)
{
    const MeshBytes frames = AnimationRecord(2400, {Triangle()});
    PutMesh("walk.anm", MorphFile(MorphPart("beast", {}, {}, frames, {}, {MorphPart("head", {}, {}, frames)})));
    // The die file names a tail the tree does not have, before the head.
    PutMesh("die.anm", MorphFile(MorphPart("other", {}, {}, AnimationRecord(2400, {Triangle(), Triangle()}), {},
                                           {MorphPart("tail", {}, {}, frames), MorphPart("head", {}, {}, frames)})));
    // The entries are tried in order. The first one fails, the second builds the tree, and the
    // third can only add animations to parts that are already there.
    PutDescription("beast.rdf", "model = anim;idle,missing.anm;walk,walk.anm;die,die.anm\n");
    const CPPtr<CPGameObject> root = Load("beast.rdf");
    ASSERT_TRUE(root);
    EXPECT_TRUE(Logged("\xCD\xE5\xE2\xEE\xE7\xEC\xEE\xE6\xED\xEE")) << "the missing file is reported";
    EXPECT_EQ(root->Name(), "beast") << "the first file that reads builds the tree";
    CPAnimatedObject& body = AnimatedBody(root);
    // A file that cannot be read leaves no empty entry under its key.
    EXPECT_EQ(body.Animations().count("idle"), 0u);
    ASSERT_EQ(body.Animations().count("die"), 1u);
    // The root of the die file is called "other", yet its animation goes to the tree's root and
    // takes the name of that part.
    EXPECT_EQ(body.Animations().at("die")->Name(), "beast&die.anm") << "keyed by the tree's part and the file";
    // Two frames prove that this is the die file's own record, since the walk record has one.
    EXPECT_EQ(body.Animations().at("die")->FrameCount(), 2);
    const CPPtr<CPGameObject> head = root->FindChild("head");
    ASSERT_TRUE(head);
    EXPECT_EQ(AnimatedBody(head).Animations().count("die"), 1u) << "the unknown tail is stepped over";
    EXPECT_FALSE(root->FindChild("tail"));
}

TEST_F(MeshFilesTest, ManyObjectsOfOneModelShareItsAnimations)
{
    PutMesh("walk.anm", MorphFile(MorphPart("beast", {}, {}, AnimationRecord(240, {Triangle(), Triangle(1)}))));
    PutDescription("beast.rdf", "model = anim;walk,walk.anm\n");
    // All fifty objects are held at once, so a count of one means that they share the animation
    // and not that earlier ones were freed.
    std::vector<CPPtr<CPGameObject>> herd;
    for (int i = 0; i < 50; ++i)
        herd.push_back(Load("beast.rdf"));
    EXPECT_EQ(Animations().Count(), 1);
    for (const CPPtr<CPGameObject>& beast : herd)
        EXPECT_EQ(AnimatedBody(beast).CurrentAnimation(), AnimatedBody(herd[0]).CurrentAnimation());
}

// Valid files and the ways to break them. Each broken file is refused whole: no object, and the
// message that it could not be loaded.
struct BrokenCase {
    const char* what;
    std::string bytes;
};

// The child count is the last number written and no child follows it, so any count but zero
// promises parts that the file does not hold.
std::string PlainFileWithChildCount(std::int32_t children)
{
    MeshBytes part;
    part.Int(0).Name("root").Mesh(Triangle().vertices, Triangle().indices).Int(0).Int(children);
    return MeshFile({part}).Bytes();
}

// Builds the tree from the inside out, because a part's bytes contain those of its children. The
// leaf comes on top of the wrappers, so a depth of 3 gives four levels.
std::string NestedParts(int depth)
{
    MeshBytes part = PlainPart("leaf", {});
    for (int i = 0; i < depth; ++i)
        part = PlainPart("level", {}, {}, {part});
    return MeshFile({part}).Bytes();
}

TEST_F(MeshFilesTest, MeshFilesWhoseBytesDoNotHoldTogetherAreRefusedWhole)
{
    // The base for the cuts has a box and a child, so shortening it by different lengths ends the
    // file in different sections.
    const std::string valid =
        MeshFile({PlainPart("a", Triangle(), {{{0, 0, 0}, {1, 1, 1}}}, {PlainPart("b", Triangle())})}).Bytes();
    SPTestMesh pastTheVertices = Triangle();
    // With three vertices the valid indices are 0 to 2, so 3 is the first one out of range.
    pastTheVertices.indices[2] = 3;
    MeshBytes noNameEnd;
    // The text runs to the end of the file without the end mark that a name needs.
    noNameEnd.Int(0).Int(1).Int(0).Text(std::string(260, 'n'));
    MeshBytes hugeVertexCount;
    // The largest 32-bit int. A size computed from it in that type would overflow, so the count
    // has to be checked against the bytes left before it is used.
    hugeVertexCount.Int(0).Int(1).Int(0).Name("a").Int(0x7FFFFFFF);
    MeshBytes negativeIndexCount;
    // The vertex count 0 is valid here, so the reader gets as far as the negative index count.
    negativeIndexCount.Int(0).Int(1).Int(0).Name("a").Int(0).Int(-3);
    const BrokenCase cases[] = {
        {"cut inside the vertices", valid.substr(0, 300)},
        {"cut inside the child", valid.substr(0, valid.size() - 300)},
        {"cut before the last child count", valid.substr(0, valid.size() - 2)},
        {"a name without its end", noNameEnd.Bytes()},
        {"a vertex count beyond the file", hugeVertexCount.Bytes()},
        {"a negative index count", negativeIndexCount.Bytes()},
        {"a huge child count", PlainFileWithChildCount(0x40000000)},
        {"a negative child count", PlainFileWithChildCount(-1)},
        {"a negative part count", MeshBytes().Int(0).Int(-2).Bytes()},
        {"an index past the vertices", MeshFile({PlainPart("a", pastTheVertices)}).Bytes()},
        {"a tree deeper than the loader goes", NestedParts(CPRenderObjectManager::kMaxPartDepth)},
    };
    PutDescription("broken.rdf", "mesh = broken.msh\n");
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that a message from an earlier one cannot satisfy the check.
        m_log.clear();
        TempWorkingFolder::PutFile("Data/Meshes/broken.msh", c.bytes);
        EXPECT_FALSE(Load("broken.rdf"));
        EXPECT_TRUE(Logged("\xCD\xE5\xE2\xEE\xE7\xEC\xEE\xE6\xED\xEE \xE7\xE0\xE3\xF0\xF3\xE7\xE8\xF2\xFC "
                           "\xF4\xE0\xE9\xEB - Data\\Meshes\\broken.msh"));
    }
    // Two fewer than the limit, plus the leaf, is one level below the limit, while the refused
    // tree above had one level more than it.
    TempWorkingFolder::PutFile("Data/Meshes/broken.msh", NestedParts(CPRenderObjectManager::kMaxPartDepth - 2));
    EXPECT_TRUE(Load("broken.rdf")) << "a deep tree within the limit loads";
    // The uncut file loads under the same name, which shows that the cuts caused the refusals and
    // that a refused file does not block a later load.
    TempWorkingFolder::PutFile("Data/Meshes/broken.msh", valid);
    EXPECT_TRUE(Load("broken.rdf"));
}

TEST_F(MeshFilesTest, AMorphFileThatDoesNotHoldTogetherLeavesNoAnimationBehind)
{
    const MeshBytes frames = AnimationRecord(240, {Triangle(), Triangle()});
    const std::string valid =
        MorphFile(MorphPart("beast", {}, {}, frames, {}, {MorphPart("head", {}, {}, frames)})).Bytes();
    MeshBytes hugeFrames;
    // A frame count with no frame behind it.
    hugeFrames.Int(0x7FFFFFFF).Float(240);
    // In both cuts the beast's own animation comes before the damage and can be read whole, so the
    // loader must also give up what it had already finished.
    const BrokenCase cases[] = {
        {"cut in the last frame", valid.substr(0, valid.size() - 20)},
        {"a huge frame count", MorphFile(MorphPart("beast", {}, {}, hugeFrames)).Bytes()},
        {"cut in the head's name", valid.substr(0, valid.size() - frames.Size() - 200)},
    };
    PutDescription("beast.rdf", "model = anim;walk,walk.anm\n");
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkingFolder::PutFile("Data/Meshes/walk.anm", c.bytes);
        EXPECT_FALSE(Load("beast.rdf"));
        // Dropped objects may wait for a collection, so the count is taken after one and shows
        // only animations that something still holds.
        CPManagedObject::CollectGarbage();
        EXPECT_EQ(Animations().Count(), 0);
    }
}

}  // namespace
