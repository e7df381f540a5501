// Binary mesh files, morph animation files and part animation files built field by field for the
// tests and benchmarks of the render-object loader: every field in file order, little-endian, so
// that a test writes exactly the bytes it means, well-formed or broken. The record helpers below
// put the usual fields together; a test cuts or patches their bytes to break them.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Math.h"
#include "Render/Vertex.h"
#include "TempWorkingFolder.h"

class MeshBytes {
public:
    MeshBytes& Int(std::int32_t value) { return Raw(&value, 4); }
    MeshBytes& Float(float value) { return Raw(&value, 4); }
    MeshBytes& Floats(std::initializer_list<float> values)
    {
        for (const float value : values)
            Float(value);
        return *this;
    }
    // A 260-byte name field: the text, then zeros; a text of 260 bytes or more fills it without
    // an end.
    MeshBytes& Name(const std::string& text)
    {
        std::string field = text.substr(0, 260);
        field.resize(260, '\0');
        return Text(field);
    }
    // A string as the file reader reads one: its length, then its bytes.
    MeshBytes& String(const std::string& text) { return Int(static_cast<std::int32_t>(text.size())).Text(text); }
    MeshBytes& Text(const std::string& bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    MeshBytes& Zeros(int count) { return Text(std::string(static_cast<std::size_t>(count), '\0')); }
    // The vertex count and vertices, the index count and indices.
    MeshBytes& Mesh(const std::vector<SPVertex>& vertices, const std::vector<std::uint16_t>& indices)
    {
        Int(static_cast<std::int32_t>(vertices.size()));
        Raw(vertices.data(), vertices.size() * sizeof(SPVertex));
        Int(static_cast<std::int32_t>(indices.size()));
        return Raw(indices.data(), indices.size() * 2);
    }
    MeshBytes& Append(const MeshBytes& other) { return Text(other.m_bytes); }

    const std::string& Bytes() const { return m_bytes; }
    int Size() const { return static_cast<int>(m_bytes.size()); }
    // Writes the bytes at a host path of the working folder.
    void Save(const std::string& hostPath) const { TempWorkingFolder::PutFile(hostPath, m_bytes); }

private:
    MeshBytes& Raw(const void* data, std::size_t size)
    {
        m_bytes.append(static_cast<const char*>(data), size);
        return *this;
    }

    std::string m_bytes;
};

// A triangle mesh of test geometry.
struct SPTestMesh {
    std::vector<SPVertex> vertices;
    std::vector<std::uint16_t> indices;
};

// One triangle in the z = 0 plane from (x, 0) to (x + 1, 1), facing -z, in a colour the loader
// is to replace.
inline SPTestMesh Triangle(float x = 0)
{
    SPTestMesh mesh;
    for (const auto& [px, py] : {std::pair{x, 0.0f}, std::pair{x + 1, 0.0f}, std::pair{x, 1.0f}}) {
        SPVertex vertex;
        vertex.position = {px, py, 0};
        vertex.normal = {0, 0, -1};
        vertex.diffuse = 0xFF123456u;
        vertex.tex0 = {px, py};
        mesh.vertices.push_back(vertex);
    }
    mesh.indices = {0, 1, 2};
    return mesh;
}

// A plain part record: boxes are (centre, half extents) pairs.
inline MeshBytes PlainPart(const std::string& name, const SPTestMesh& mesh,
                           const std::vector<std::pair<SPVector3, SPVector3>>& boxes = {},
                           const std::vector<MeshBytes>& children = {})
{
    MeshBytes part;
    part.Int(0).Name(name).Mesh(mesh.vertices, mesh.indices).Int(static_cast<std::int32_t>(boxes.size()));
    for (const auto& [centre, half] : boxes)
        part.Floats({centre.x, centre.y, centre.z, 1, half.x, half.y, half.z, 0}).Zeros(64);
    part.Int(static_cast<std::int32_t>(children.size()));
    for (const MeshBytes& child : children)
        part.Append(child);
    return part;
}

// A physics record: height, size along x and y, mass in hundredths.
struct SPTestPhysics {
    float height = 0, sizeX = 0, sizeY = 0, mass = 0;
};
inline MeshBytes PhysicsRecord(const SPTestPhysics& physics)
{
    MeshBytes record;
    record.Int(0).Floats({physics.height, physics.sizeX, physics.sizeY}).Zeros(32).Float(physics.mass);
    return record;
}

// A 52-byte shape record (kind 0 box, 1 cylinder).
struct SPTestShape {
    int kind = 0;
    float sizeX = 0, height = 0, sizeY = 0;
    SPVector3 position;
    SPQuaternion rotation;
    float radius = 0, mass = 0;
};
inline SPTestShape BoxShape(float sizeX, float height, float sizeY, float mass)
{
    SPTestShape shape;
    shape.sizeX = sizeX;
    shape.height = height;
    shape.sizeY = sizeY;
    shape.mass = mass;
    return shape;
}
inline SPTestShape CylinderShape(float radius, float height, float mass)
{
    SPTestShape shape;
    shape.kind = 1;
    shape.radius = radius;
    shape.height = height;
    shape.mass = mass;
    return shape;
}
inline MeshBytes ShapeRecord(const SPTestShape& shape)
{
    MeshBytes record;
    record.Int(shape.kind).Floats({shape.sizeX, shape.height, shape.sizeY});
    record.Floats({shape.position.x, shape.position.y, shape.position.z});
    record.Floats({shape.rotation.x, shape.rotation.y, shape.rotation.z, shape.rotation.w});
    return record.Floats({shape.radius, shape.mass});
}

inline MeshBytes Placement(const SPVector3& position, const SPQuaternion& rotation)
{
    MeshBytes placement;
    return placement.Floats({position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w});
}

// The tail of p3d and morph part records: the shapes, then the children.
inline void AppendShapesAndChildren(MeshBytes& part, const std::vector<SPTestShape>& shapes,
                                    const std::vector<MeshBytes>& children)
{
    part.Int(static_cast<std::int32_t>(shapes.size()));
    for (const SPTestShape& shape : shapes)
        part.Append(ShapeRecord(shape));
    part.Int(static_cast<std::int32_t>(children.size()));
    for (const MeshBytes& child : children)
        part.Append(child);
}

inline MeshBytes P3dPart(const std::string& name, const MeshBytes& placement, const SPTestPhysics& physics,
                         const SPTestMesh& mesh, const std::vector<SPTestShape>& shapes = {},
                         const std::vector<MeshBytes>& children = {})
{
    MeshBytes part;
    part.Int(0).Name(name).Append(placement).Append(PhysicsRecord(physics)).Mesh(mesh.vertices, mesh.indices);
    AppendShapesAndChildren(part, shapes, children);
    return part;
}

// A morph animation record: the stored frame time (in 1/2400 s) and the frames.
inline MeshBytes AnimationRecord(float storedFrameTime, const std::vector<SPTestMesh>& frames)
{
    MeshBytes record;
    record.Int(static_cast<std::int32_t>(frames.size())).Float(storedFrameTime);
    for (const SPTestMesh& frame : frames)
        record.Mesh(frame.vertices, frame.indices);
    return record;
}

inline MeshBytes MorphPart(const std::string& name, const SPTestPhysics& physics, const SPTestShape& box,
                           const MeshBytes& animation, const std::vector<SPTestShape>& shapes = {},
                           const std::vector<MeshBytes>& children = {})
{
    MeshBytes part;
    part.Name(name).Append(Placement({}, {})).Append(PhysicsRecord(physics)).Append(ShapeRecord(box));
    AppendShapesAndChildren(part.Append(animation), shapes, children);
    return part;
}

// A plain or p3d mesh file of its parts.
inline MeshBytes MeshFile(const std::vector<MeshBytes>& parts)
{
    MeshBytes file;
    file.Int(0).Int(static_cast<std::int32_t>(parts.size()));
    for (const MeshBytes& part : parts)
        file.Append(part);
    return file;
}

inline MeshBytes MorphFile(const MeshBytes& root)
{
    MeshBytes file;
    return file.Int(0).Int(0).Append(root);
}

// A part animation track: its part's name and (duration, placement) keys.
struct SPTestTrack {
    std::string part;
    std::vector<std::pair<float, SPMatrix>> keys;
};
inline MeshBytes PartAnimationFile(const std::vector<SPTestTrack>& tracks)
{
    MeshBytes file;
    file.Int(static_cast<std::int32_t>(tracks.size()));
    for (const SPTestTrack& track : tracks) {
        file.String(track.part).Int(static_cast<std::int32_t>(track.keys.size()));
        for (const auto& [duration, matrix] : track.keys) {
            file.Float(duration);
            for (int column = 0; column < 3; ++column)
                for (int row = 0; row < 4; ++row)
                    file.Float(matrix[row][column]);
        }
    }
    return file;
}
