// The part readers of the three binary mesh formats: plain parts, "p3d" parts with placements and
// physics, and morph parts whose meshes are animations.
#include "Core/FileReader.h"
#include "Render/AnimatedObject.h"
#include "Render/Material.h"
#include "Render/MeshRecords.h"
#include "Render/RenderObject.h"
#include "Render/RenderObjectManager.h"
#include "Scene/GameObject.h"
#include "Scene/PhysicData.h"

namespace {
// The least a part record takes with no vertices, indices, boxes, shapes or children: what a
// count of children is checked against.
constexpr int kMinMeshPartBytes = 4 + kPartNameBytes + 4 * 4;
// Adds up in reading order: an integer, the name, the placement, the physics record, then four
// counts, for vertices, indices, shapes and children. A change to what ReadP3dPart reads has to be
// followed here, or valid files may be refused.
constexpr int kMinP3dPartBytes = 4 + kPartNameBytes + kPlacementBytes + kShapeRecordBytes + 4 * 4;
// A morph record has no leading integer but holds two shape-sized records, the physics one and the
// box one. The last two counts are those of the shapes and the children.
constexpr int kMinMorphPartBytes = kPartNameBytes + kPlacementBytes + 2 * kShapeRecordBytes + 8 + 2 * 4;
constexpr int kBoxRecordBytes = 96;
// A physics record read as 13 floats; the first, an integer, is not used.
constexpr int kPhysicsRecordFloats = kShapeRecordBytes / 4;
// The sizes along x and y a cylinder's shape is given: the physics uses its radius instead.
constexpr float kCylinderSideSize = 5.0f;
constexpr float kHundredths = 0.01f;

// The main record of a part from its physics record: height at byte 4, sizes along x and y at
// 8 and 12, the mass in hundredths at 48.
void SetMainRecord(CPPhysicData& physics, const float (&record)[kPhysicsRecordFloats], float scale)
{
    // The height goes into the middle size: floats 1, 2 and 3 holding 2, 4 and 6 give sizeA 4,
    // sizeB 2 and sizeC 6 at scale 1. The scale applies to the sizes only; a stored mass of 250
    // becomes 2.5 at any scale.
    SPPhysicShape& main = physics.MainRecord();
    main.shapeKind = SPPhysicShape::kBox;
    main.sizeA = record[2] * scale;
    main.sizeB = record[1] * scale;
    main.sizeC = record[3] * scale;
    main.mass = record[12] * kHundredths;
}

// For a quaternion of length one this is the inverse, the same turn the other way round.
SPQuaternion Conjugate(const SPQuaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }

// A box shape's box: its bottom face's centre lifted by half its height, turned by its rotation.
CPObb ShapeBox(const SPShapeRecord& shape, float scale)
{
    // The box is made around the origin and its place goes into localMatrix. With height 2, z 3
    // and scale 0.5 the half height is 0.5 and the centre lies at (3 + 1) * 0.5 = 2, so the box
    // spans 1.5 to 2.5 and its bottom is still the stored 3 times the scale.
    CPObb box({0, 0, 0, 0}, {shape.sizeX * scale / 2, shape.sizeY * scale / 2, shape.height * scale / 2, 0});
    const SPVector3& p = shape.position;
    box.localMatrix = MatrixRotationQuaternion(Conjugate(shape.rotation)) *
                      MatrixTranslation(p.x * scale, p.y * scale, (p.z + shape.height / 2) * scale);
    return box;
}

// A part's collision shapes: each box also gives the part a box; cylinders only shapes.
bool ReadShapes(CPFileReader& reader, CPGameObject& part, CPPhysicData& physics, float scale)
{
    // A refused count is negative: the loop does not run and the result is false. A count of zero
    // is valid and adds nothing.
    const int count = reader.ReadCount(kShapeRecordBytes);
    for (int i = 0; i < count; ++i) {
        const SPShapeRecord record = ReadShapeRecord(reader);
        const SPVector3& p = record.position;
        SPPhysicShape shape;
        shape.shapeKind = record.kind;
        if (record.kind == SPShapeRecord::kBox) {
            // The same lifted centre as in ShapeBox, so the shape and the part's box lie in one
            // place.
            shape.position = {p.x * scale, p.y * scale, (p.z + record.height / 2) * scale};
            shape.orientation = record.rotation;
            shape.sizeA = record.sizeX * scale;
            shape.sizeB = record.height * scale;
            shape.sizeC = record.sizeY * scale;
            shape.mass = record.mass * kHundredths;
            part.Boxes().push_back(ShapeBox(record, scale));
        } else if (record.kind == SPShapeRecord::kCylinder) {
            shape.position = p * scale;
            shape.orientation = Conjugate(record.rotation);
            shape.sizeA = kCylinderSideSize;
            shape.sizeB = record.height * scale;
            shape.sizeC = kCylinderSideSize;
            shape.diameter = record.radius * scale;
            shape.mass = record.mass * scale * kHundredths;
        } else {
            // The record has been read already, so an unknown kind is passed over and the next
            // record still starts at the right byte.
            continue;
        }
        physics.GeometryRecords().push_back(shape);
    }
    return count >= 0;
}

// The box around a mesh's vertices.
CPObb VertexBox(const std::vector<SPVertex>& vertices)
{
    // Needs at least one vertex, which the caller checks. Starting from a real vertex rather than
    // from zero keeps the origin out of the box: x values from 2 to 6 give centre 4 and half
    // extent 2.
    SPVector3 low = vertices.front().position;
    SPVector3 high = low;
    for (const SPVertex& vertex : vertices) {
        low = Vec3Minimize(low, vertex.position);
        high = Vec3Maximize(high, vertex.position);
    }
    const SPVector3 centre = (low + high) * 0.5f;
    const SPVector3 half = (high - low) * 0.5f;
    return CPObb({centre.x, centre.y, centre.z, 0}, {half.x, half.y, half.z, 0});
}

// A static-mesh part with a render body of its own.
CPPtr<CPRenderObject> GiveMeshBody(CPGameObject& part)
{
    part.SetKind(CPGameObject::kStaticMesh);
    // The body keeps a plain pointer back to the part, while the part holds the body through a
    // counted one.
    CPPtr<CPRenderObject> body = MakeManaged<CPRenderObject>(&part);
    part.SetBody(body);
    return body;
}

// The mesh of a render body, every vertex in the manager's colour. Its world vertices wait for
// the binding: a part drawn from a chunk of its own never needs them.
bool ReadBodyMesh(CPFileReader& reader, CPRenderObject& body, std::uint32_t colour)
{
    if (!ReadMeshGeometry(reader, body.Vertices(), body.Indices()))
        return false;
    for (SPVertex& vertex : body.Vertices())
        vertex.diffuse = colour;
    return true;
}

// A count of child records, each read by `readChild` (depth) and attached to the parent.
template <class ReadChild>
bool ReadChildren(CPFileReader& reader, int minBytes, int depth, CPGameObject& parent, ReadChild readChild)
{
    const int count = reader.ReadCount(minBytes);
    // The first part read has depth 0, so with a limit of 64 the deepest one allowed has depth 63,
    // and it may only have no children. This bounds the recursion whatever the file says.
    if (count < 0 || (count > 0 && depth + 1 >= CPRenderObjectManager::kMaxPartDepth))
        return false;
    for (int i = 0; i < count; ++i) {
        CPPtr<CPGameObject> child = readChild(depth + 1);
        // One refused child refuses the parent too. Children attached so far go with the parent,
        // which the caller then drops.
        if (!child)
            return false;
        parent.AddChild(child);
    }
    return true;
}
}  // namespace

CPPtr<CPGameObject> CPRenderObjectManager::ReadMeshParts(const std::string& name, CPFileReader& reader,
                                                         SPLoad& load, bool p3d)
{
    reader.ReadInt();
    // The smallest record differs between the formats, so the count is checked against the right
    // one before any part is built.
    const int count = reader.ReadCount(p3d ? kMinP3dPartBytes : kMinMeshPartBytes);
    if (count < 0)
        return {};
    // The format is chosen once for the whole file; each reader calls itself for its children, so
    // the two kinds never mix in one tree.
    auto readPart = [&] { return p3d ? ReadP3dPart(reader, load, 0) : ReadMeshPart(reader, load, 0); };
    CPPtr<CPGameObject> root;
    // A single part becomes the root and keeps its own name. Otherwise a plain object named after
    // the description holds the parts: three parts give a root with three children, none gives an
    // empty root. Entries that name the root as their parent compare with whichever name results.
    if (count == 1) {
        root = readPart();
    } else {
        root = MakeManaged<CPGameObject>(name);
        for (int i = 0; root && i < count; ++i) {
            CPPtr<CPGameObject> part = readPart();
            if (part)
                root->AddChild(part);
            else
                root = nullptr;
        }
    }
    // The last check on the whole file: a read beyond its end may have gone unnoticed in the steps
    // above, and the tree is then given up.
    return root && !reader.ReadPastEnd() ? root : CPPtr<CPGameObject>();
}

CPPtr<CPGameObject> CPRenderObjectManager::ReadMeshPart(CPFileReader& reader, SPLoad& load, int depth)
{
    reader.ReadInt();
    std::string name;
    if (!ReadPartName(reader, name))
        return {};
    CPPtr<CPGameObject> part = MakeManaged<CPGameObject>(name);
    CPPtr<CPRenderObject> body = GiveMeshBody(*part);
    if (!ReadBodyMesh(reader, *body, m_vertexColour))
        return {};
    const int boxCount = reader.ReadCount(kBoxRecordBytes);
    for (int i = 0; i < boxCount; ++i) {
        // Of each 96-byte box record the first 32 bytes are used, four floats for each of the
        // box's two vectors; the other 64 are stepped over to reach the next record.
        float values[8];
        ReadFloats(reader, values, 8);
        reader.Read(nullptr, kBoxRecordBytes - 32);
        part->Boxes().emplace_back(SPVector4{values[0], values[1], values[2], values[3]},
                                   SPVector4{values[4], values[5], values[6], values[7]});
    }
    const auto readChild = [&](int childDepth) { return ReadMeshPart(reader, load, childDepth); };
    // The box count is tested before the children are read, since after a refused count the
    // reader's position means nothing.
    if (boxCount < 0 || !ReadChildren(reader, kMinMeshPartBytes, depth, *part, readChild))
        return {};
    // Noted after its children, which have added themselves by now: a part A with children B and C
    // gives the order B, C, A. A refused part never gets this far.
    load.parts.push_back(part);
    return part;
}

CPPtr<CPGameObject> CPRenderObjectManager::ReadP3dPart(CPFileReader& reader, SPLoad& load, int depth)
{
    reader.ReadInt();
    std::string name;
    if (!ReadPartName(reader, name))
        return {};
    float placement[7];
    ReadFloats(reader, placement, 7);
    float physicsRecord[kPhysicsRecordFloats];
    ReadFloats(reader, physicsRecord, kPhysicsRecordFloats);

    CPPtr<CPGameObject> part = MakeManaged<CPGameObject>(name);
    CPPtr<CPPhysicData> physics = MakeManaged<CPPhysicData>(part.Get());
    SetMainRecord(*physics, physicsRecord, 1.0f);
    part->SetPhysics(physics);
    part->SetPosition({placement[0], placement[1], placement[2]});
    // The first three floats of the placement are the position, the last four the rotation, which
    // is stored the other way round from what the object takes.
    part->SetRotation(Conjugate({placement[3], placement[4], placement[5], placement[6]}));

    CPPtr<CPRenderObject> body = GiveMeshBody(*part);
    if (!ReadBodyMesh(reader, *body, m_vertexColour))
        return {};
    // VertexBox needs a vertex, so a part with an empty mesh keeps the bounding box it was created
    // with.
    if (!body->Vertices().empty())
        part->SetBoundingBox(VertexBox(body->Vertices()));
    const auto readChild = [&](int childDepth) { return ReadP3dPart(reader, load, childDepth); };
    if (!ReadShapes(reader, *part, *physics, 1.0f) || !ReadChildren(reader, kMinP3dPartBytes, depth, *part, readChild))
        return {};
    load.parts.push_back(part);
    return part;
}

CPPtr<CPGameObject> CPRenderObjectManager::ReadMorphPart(CPFileReader& reader, SPLoad& load,
                                                         const std::string& animation, float scale, int depth)
{
    std::string name;
    if (!ReadPartName(reader, name))
        return {};
    // The placement is stepped over, not applied: unlike a p3d part, a morph part gets no position
    // or rotation from its record.
    reader.Read(nullptr, kPlacementBytes);
    float physicsRecord[kPhysicsRecordFloats];
    ReadFloats(reader, physicsRecord, kPhysicsRecordFloats);
    const SPShapeRecord boxRecord = ReadShapeRecord(reader);

    CPPtr<CPGameObject> part = MakeManaged<CPGameObject>(name);
    CPPtr<CPPhysicData> physics = MakeManaged<CPPhysicData>(part.Get());
    SetMainRecord(*physics, physicsRecord, scale);
    part->SetPhysics(physics);
    part->SetKind(CPGameObject::kAnimatedMesh);
    CPPtr<CPAnimatedObject> body = MakeManaged<CPAnimatedObject>();
    body->SetScale(scale);
    part->SetBody(body);

    // The key joins part and file, so a part "arm" in "run.dat" gives "arm&run.dat", and parts of
    // one name in different files do not share frames. The animation's data comes next in the
    // record, so this call cannot be moved past the shapes.
    CPPtr<CPAnimation> frames = GetAnimation(name + "&" + AnimationFile, reader, scale);
    if (!frames)
        return {};
    body->AddAnimation(animation, frames);
    // The mass only serves as a switch here: above zero the record's own box is used, otherwise
    // the box of the animation.
    part->SetBoundingBox(boxRecord.mass > 0 ? ShapeBox(boxRecord, scale) : frames->BoundingBox());
    const auto readChild = [&](int childDepth) { return ReadMorphPart(reader, load, animation, scale, childDepth); };
    if (!ReadShapes(reader, *part, *physics, scale) ||
        !ReadChildren(reader, kMinMorphPartBytes, depth, *part, readChild))
        return {};
    load.parts.push_back(part);
    return part;
}

// The root record's name is not compared: the tree is the first entry's.
bool CPRenderObjectManager::AddMorphAnimations(const CPPtr<CPGameObject>& root, CPFileReader& reader,
                                               const std::string& animation, float scale)
{
    std::string name;
    std::vector<SPAddedAnimation> added;
    // The root's name still has to be read, as AddMorphAnimation expects the reader just behind
    // the name.
    if (!ReadPartName(reader, name) || !AddMorphAnimation(root.Get(), reader, animation, scale, 0, added))
        return false;
    // Reached only when every record was accepted, so a file refused halfway leaves no part with a
    // new scale or animation.
    for (const SPAddedAnimation& entry : added) {
        entry.body->SetScale(entry.scale);
        entry.body->AddAnimation(animation, entry.animation);
    }
    return true;
}

bool CPRenderObjectManager::AddMorphAnimation(CPGameObject* node, CPFileReader& reader, const std::string& animation,
                                              float scale, int depth, std::vector<SPAddedAnimation>& added)
{
    // The physics and the box of a further entry are stepped over: the tree keeps those of the
    // file that built it.
    reader.Read(nullptr, kPlacementBytes + 2 * kShapeRecordBytes);
    // A null node stands for a part the tree lacks. Its record is still walked to the end, so that
    // the records after it are read from the right place.
    auto* body = node != nullptr && node->GetKind() == CPGameObject::kAnimatedMesh
                     ? dynamic_cast<CPAnimatedObject*>(node->Body().Get())
                     : nullptr;
    if (body != nullptr) {
        CPPtr<CPAnimation> frames = GetAnimation(node->Name() + "&" + AnimationFile, reader, scale);
        if (!frames)
            return false;
        // The plain pointer to the body holds as long as the tree does, and the caller keeps the
        // root until the list has been used.
        added.push_back({body, frames, scale});
    } else if (!CPAnimation::Skip(reader)) {
        return false;
    }
    const int shapeCount = reader.ReadCount(kShapeRecordBytes);
    reader.Read(nullptr, shapeCount * kShapeRecordBytes);
    const int childCount = reader.ReadCount(kMinMorphPartBytes);
    if (shapeCount < 0 || childCount < 0 || (childCount > 0 && depth + 1 >= kMaxPartDepth))
        return false;
    for (int i = 0; i < childCount; ++i) {
        std::string name;
        if (!ReadPartName(reader, name))
            return false;
        // Looks among the node's direct children only, so a part matches just where the nesting is
        // the same as in the first file. Below a missing part every child is null as well, and
        // that whole branch is only stepped over.
        const CPPtr<CPGameObject> child = node != nullptr ? node->OwnChild(name) : CPPtr<CPGameObject>();
        if (!AddMorphAnimation(child.Get(), reader, animation, scale, depth + 1, added))
            return false;
    }
    return !reader.ReadPastEnd();
}

CPPtr<CPAnimation> CPRenderObjectManager::GetAnimation(const std::string& key, CPFileReader& reader,
                                                       float scale) const
{
    // The callers go on reading right behind the animation, so both ways have to leave the reader
    // past its bytes, even when the cache already holds the key.
    if (CPAnimationCache::Instance != nullptr)
        return CPAnimationCache::Instance->Get(key, reader, scale, m_vertexColour);
    // Without a cache the animation is this part's alone.
    CPPtr<CPAnimation> animation = MakeManaged<CPAnimation>(key);
    // An animation that fails to load is returned as empty, which makes the caller refuse the part
    // and, through it, the whole file.
    return animation->Load(reader, scale, m_vertexColour) ? animation : CPPtr<CPAnimation>();
}
