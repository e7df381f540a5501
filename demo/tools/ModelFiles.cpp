/*
 * Lays models out as the binary records of four kinds of file. The public functions each create an
 * SPRecordWriter, write a short head and then the parts, and save at the end. A part is written
 * before its children, each list behind its count, so the order of the calls is itself the file
 * format: moving, adding or dropping one shifts everything after it.
 */
#include "ModelFiles.h"

#include "Core/FileWriter.h"

SPModelShape Box(const SPVector3& bottomCentre, const SPVector3& size, float mass)
{
    SPModelShape shape;
    shape.size = size;
    shape.position = bottomCentre;
    shape.mass = mass;
    return shape;
}

SPModelShape Cylinder(const SPVector3& centre, float diameter, float length, float mass)
{
    SPModelShape shape;
    shape.kind = SPModelShape::kCylinder;
    // The length goes into z although the axis is the local y, as z is the height in a shape's
    // size.
    shape.size = {diameter, diameter, length};
    shape.position = centre;
    shape.diameter = diameter;
    shape.mass = mass;
    return shape;
}

namespace {
constexpr int kNameBytes = 260;
constexpr float kFrameTimeUnits = 2400.0f;  // stored frame times count 1/2400 s
constexpr float kHundredths = 100.0f;       // masses are stored in hundredths

// CPFileWriter with the fields of the model files.
class SPRecordWriter {
public:
    // The fields return the writer so that a record reads as one chain; results of single writes
    // are not passed on, only that of Save.
    explicit SPRecordWriter(const std::string& path) : m_writer(path, false) {}

    SPRecordWriter& Int(std::int32_t value)
    {
        m_writer.WriteInt(value);
        return *this;
    }
    SPRecordWriter& Float(float value)
    {
        m_writer.Write(&value, 4);
        return *this;
    }
    // `count` is in bytes but written as 4-byte ints, so it should be a multiple of 4: 32 gives 8
    // ints.
    SPRecordWriter& Zeros(int count)
    {
        for (int i = 0; i < count; i += 4)
            Int(0);
        return *this;
    }
    SPRecordWriter& Name(const std::string& name)
    {
        // Cut to 259 characters and then padded to 260 bytes, so at least one zero ends the name.
        std::string field = name.substr(0, kNameBytes - 1);
        field.resize(kNameBytes, '\0');
        m_writer.Write(field.data(), kNameBytes);
        return *this;
    }
    SPRecordWriter& String(const std::string& text)
    {
        m_writer.WriteString(text);
        return *this;
    }
    SPRecordWriter& Mesh(const SPModelMesh& mesh)
    {
        Int(static_cast<std::int32_t>(mesh.vertices.size()));
        // The vertices go out as they lie in memory, so a change to SPVertex changes the files
        // too. Indices take 2 bytes each.
        m_writer.Write(mesh.vertices.data(), static_cast<int>(mesh.vertices.size() * sizeof(SPVertex)));
        Int(static_cast<std::int32_t>(mesh.indices.size()));
        m_writer.Write(mesh.indices.data(), static_cast<int>(mesh.indices.size() * 2));
        return *this;
    }
    // Position and rotation: no turn.
    SPRecordWriter& Placement(const SPVector3& position)
    {
        return Float(position.x).Float(position.y).Float(position.z).Float(0).Float(0).Float(0).Float(1);
    }
    // Height, size along x and along y, 32 bytes not used, mass in hundredths.
    SPRecordWriter& Physics(const SPModelPhysics& physics)
    {
        // The height comes first here, while Shape puts it between x and y. Both records take 52
        // bytes, and a mass of 12.5 is stored as 1250 in both.
        Int(0).Float(physics.size.z).Float(physics.size.x).Float(physics.size.y);
        return Zeros(32).Float(physics.mass * kHundredths);
    }
    SPRecordWriter& Shape(const SPModelShape& shape)
    {
        Int(shape.kind).Float(shape.size.x).Float(shape.size.z).Float(shape.size.y);
        Float(shape.position.x).Float(shape.position.y).Float(shape.position.z);
        const SPQuaternion& q = shape.rotation;
        return Float(q.x).Float(q.y).Float(q.z).Float(q.w).Float(shape.diameter).Float(shape.mass * kHundredths);
    }
    HResult Save() { return m_writer.Save(); }

private:
    CPFileWriter m_writer;
};

// Centre and half extents (each with a fourth value), then 64 bytes not used.
void WriteBoxRecord(SPRecordWriter& out, const SPModelShape& box)
{
    // A shape stands on its position, but the record wants the middle: a box 2 high at z = 0 gets
    // centre z 1 and half height 1. Rotation and mass are not stored.
    const SPVector3 half = box.size * 0.5f;
    out.Float(box.position.x).Float(box.position.y).Float(box.position.z + half.z).Float(1);
    out.Float(half.x).Float(half.y).Float(half.z).Float(0).Zeros(64);
}

// Writes the part and, by calling itself, its whole subtree. Position and physics have no place in
// this record, so values set there are lost.
void WritePlainPart(SPRecordWriter& out, const SPModelPart& part)
{
    out.Int(0).Name(part.name).Mesh(part.mesh).Int(static_cast<std::int32_t>(part.shapes.size()));
    for (const SPModelShape& box : part.shapes)
        WriteBoxRecord(out, box);
    out.Int(static_cast<std::int32_t>(part.children.size()));
    for (const SPModelPart& child : part.children)
        WritePlainPart(out, child);
}

void WriteShapes(SPRecordWriter& out, const std::vector<SPModelShape>& shapes)
{
    out.Int(static_cast<std::int32_t>(shapes.size()));
    for (const SPModelShape& shape : shapes)
        out.Shape(shape);
}

// Unlike the plain record, this one has the placement and physics ahead of the mesh, and full
// shapes, with rotation and mass, in place of the boxes.
void WriteP3dPart(SPRecordWriter& out, const SPModelPart& part)
{
    out.Int(0).Name(part.name).Placement(part.position).Physics(part.physics).Mesh(part.mesh);
    WriteShapes(out, part.shapes);
    out.Int(static_cast<std::int32_t>(part.children.size()));
    for (const SPModelPart& child : part.children)
        WriteP3dPart(out, child);
}

// The box record is left without mass: the frames give the part its box.
void WriteMorphPart(SPRecordWriter& out, const SPMorphPart& part, float frameSeconds)
{
    out.Name(part.name).Placement({}).Physics(part.physics).Shape({});
    // 0.1 seconds are stored as 240. Each part repeats the time beside its own frame count, and
    // the same time is handed down to the children.
    out.Int(static_cast<std::int32_t>(part.frames.size())).Float(frameSeconds * kFrameTimeUnits);
    for (const SPModelMesh& frame : part.frames)
        out.Mesh(frame);
    WriteShapes(out, part.shapes);
    out.Int(static_cast<std::int32_t>(part.children.size()));
    for (const SPMorphPart& child : part.children)
        WriteMorphPart(out, child, frameSeconds);
}

// The head and the loop that both mesh formats share; `writePart` supplies the record and sees to
// the children, so only the top parts are counted here.
template <class WritePart>
HResult WriteMeshFile(const std::string& path, const std::vector<SPModelPart>& parts, WritePart writePart)
{
    SPRecordWriter out(path);
    out.Int(0).Int(static_cast<std::int32_t>(parts.size()));
    for (const SPModelPart& part : parts)
        writePart(out, part);
    return out.Save();
}
}  // namespace

HResult WritePlainMesh(const std::string& path, const std::vector<SPModelPart>& parts)
{
    return WriteMeshFile(path, parts, WritePlainPart);
}

HResult WriteP3dMesh(const std::string& path, const std::vector<SPModelPart>& parts)
{
    return WriteMeshFile(path, parts, WriteP3dPart);
}

HResult WriteMorphAnimation(const std::string& path, const SPMorphPart& root, float frameSeconds)
{
    SPRecordWriter out(path);
    // No part count follows, unlike in the mesh files: there is exactly one root.
    out.Int(0).Int(0);
    WriteMorphPart(out, root, frameSeconds);
    return out.Save();
}

// Each key: its duration, then the matrix by columns (m11, m21, m31, m41, m12, ...).
HResult WritePartAnimation(const std::string& path, const std::vector<SPModelTrack>& tracks)
{
    SPRecordWriter out(path);
    out.Int(static_cast<std::int32_t>(tracks.size()));
    for (const SPModelTrack& track : tracks) {
        // The part's name goes through WriteString here, not into the 260-byte field of the mesh
        // records.
        out.String(track.part).Int(static_cast<std::int32_t>(track.keys.size()));
        for (const auto& [seconds, placement] : track.keys) {
            out.Float(seconds);
            // Only three of the four columns are stored, 12 floats, so a key takes 52 bytes with
            // its duration. Anything but the usual 0, 0, 0, 1 in the fourth column would be lost.
            for (int column = 0; column < 3; ++column)
                for (int row = 0; row < 4; ++row)
                    out.Float(placement[row][column]);
        }
    }
    return out.Save();
}
