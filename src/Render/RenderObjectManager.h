// CPRenderObjectManager: turns render-object descriptions (.rdf files in Data\Meshes) into trees
// of game objects: one object per part of the binary mesh file the description names (a plain
// mesh, a "p3d" mesh with physics, or the morph animation files of an animated model), each with
// its render body, boxes, physics description and the properties of its section, then the
// description's sprites, point lights and particle systems hung below the parts they name. It
// keeps the vertex colour every loaded vertex takes and the name of the latest mesh file, from
// which the parts' chunk names are made, and it makes the free-standing particle-system nodes
// that shots carry.
//
// Rules:
// - A description that cannot be read is replaced by "wrong.rdf" with the same base order,
//   once: when that one cannot be read either, Load returns no object.
// - Binary files are checked as they are read: a count, size or name the bytes do not hold, an
//   index past its mesh's vertices, or a part tree deeper than kMaxPartDepth refuses the whole
//   file, and nothing of it is built; a refused mesh file is a missing one.
// - Properties are bound once the whole file has been read, part by part, children first.
// - Every Load reads its files again; trees loaded from one description share their materials,
//   chunks and animations through the caches.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/ManagedObject.h"
#include "Render/Description.h"

class CPAnimation;
class CPAnimatedObject;
class CPFileReader;
class CPGameObject;
class CPPartAnimation;

// Part animations read from one file, by the name of the part each moves.
using SPPartAnimationTable = std::unordered_map<std::string, CPPtr<CPPartAnimation>>;

class CPRenderObjectManager {
public:
    static CPRenderObjectManager* Instance;
    // The morph animation file of the anim entry being read; its name goes into the cache keys.
    static std::string AnimationFile;

    static constexpr const char* kMeshFolder = "Data\\Meshes";
    static constexpr const char* kAnimationFolder = "Data\\Animations";
    static constexpr const char* kFallbackDescription = "wrong.rdf";
    // The colour vertices take until a level sets its own: the grey every level sets, so that a
    // model looks the same loaded before the first level as after it.
    static constexpr std::uint32_t kDefaultVertexColour = 0xFF404040u;
    static constexpr int kMaxPartDepth = 64;

    // Sets Instance; no mesh name yet.
    CPRenderObjectManager();
    // Clears Instance.
    virtual ~CPRenderObjectManager();
    CPRenderObjectManager(const CPRenderObjectManager&) = delete;
    CPRenderObjectManager& operator=(const CPRenderObjectManager&) = delete;

    // The root of a new tree built from the description `name` in Data\Meshes, the base order
    // added to every section's "type"; empty when neither it nor "wrong.rdf" gives one.
    CPPtr<CPGameObject> Load(const std::string& name, int baseOrder);
    // A new object "psystem" whose body emits the named particle systems every `interval`
    // seconds once the object is activated; no position, no parent.
    CPPtr<CPGameObject> CreateParticleSystemNode(const std::vector<std::string>& systems, float interval);

    // Binds a section's material, shadow and fire materials, flags, script, vertex effects or
    // chunk, and part animations to an object built from the description.
    void ApplyProperties(const CPPtr<CPGameObject>& object, const SPSection& section, int baseOrder);
    // Files one new part animation per track of Data\Animations\<file> under the track's name,
    // replacing a track of that name; a file that cannot be read, or does not hold together,
    // changes nothing.
    void LoadPartAnimations(const std::string& file, SPPartAnimationTable& table);

    // The colour every vertex read from now on takes (the level sets its own).
    void SetVertexColour(std::uint32_t colour) { m_vertexColour = colour; }
    std::uint32_t VertexColour() const { return m_vertexColour; }
    // The latest mesh file named by a description, lower-cased.
    const std::string& MeshName() const { return m_meshName; }

private:
    // What one Load reads: the description, and the parts in the order their properties bind.
    struct SPLoad {
        const SPDescription& description;
        int baseOrder;
        std::vector<CPPtr<CPGameObject>> parts;
    };
    // A further anim entry's animations, added to their parts once the whole file is read.
    struct SPAddedAnimation {
        CPAnimatedObject* body;
        CPPtr<CPAnimation> animation;
        float scale;
    };

    CPPtr<CPGameObject> LoadDescription(const std::string& name, int baseOrder, bool mayFallBack);
    CPPtr<CPGameObject> LoadAnimated(const SPDescription& description, int baseOrder);
    CPPtr<CPGameObject> LoadMesh(const std::string& name, const SPDescription& description, int baseOrder);
    CPPtr<CPGameObject> ReadMeshParts(const std::string& name, CPFileReader& reader, SPLoad& load, bool p3d);
    bool AddMorphAnimations(const CPPtr<CPGameObject>& root, CPFileReader& reader, const std::string& animation,
                            float scale);
    void BindProperties(SPLoad& load);
    void AddEntries(const CPPtr<CPGameObject>& root, const SPDescription& description, int baseOrder);
    void AddSprite(const CPPtr<CPGameObject>& root, const SPDataFields& entry, const SPDescription& description,
                   int baseOrder);
    void AddLight(const CPPtr<CPGameObject>& root, const SPDataFields& entry);
    void AddParticleSystem(const CPPtr<CPGameObject>& root, const SPDataFields& entry);

    // The part readers: one part record and its children; empty when the record is refused.
    CPPtr<CPGameObject> ReadMeshPart(CPFileReader& reader, SPLoad& load, int depth);
    CPPtr<CPGameObject> ReadP3dPart(CPFileReader& reader, SPLoad& load, int depth);
    CPPtr<CPGameObject> ReadMorphPart(CPFileReader& reader, SPLoad& load, const std::string& animation, float scale,
                                      int depth);
    // Walks a further anim entry's part record below `node`, noting each part's animation; a
    // part that the tree does not have is stepped over. False when the record is refused.
    bool AddMorphAnimation(CPGameObject* node, CPFileReader& reader, const std::string& animation, float scale,
                           int depth, std::vector<SPAddedAnimation>& added);
    CPPtr<CPAnimation> GetAnimation(const std::string& key, CPFileReader& reader, float scale) const;

    void BindMaterials(CPGameObject& object, const SPSection& section, int baseOrder) const;
    void BindFlags(CPGameObject& object, const SPSection& section) const;
    void BindFireMaterial(CPGameObject& object, const SPSection& section);
    bool FireTextureExists(const std::string& fire);
    void BindDrawing(CPGameObject& object, const SPSection& section) const;
    void BindPartAnimations(CPGameObject& object, const std::string& value);

    std::uint32_t m_vertexColour = kDefaultVertexColour;
    std::string m_meshName;
    // Whether each fire texture asked for is in the data: a level's hundreds of ground tiles ask
    // for the same missing one, and each miss searches the texture folder.
    std::unordered_map<std::string, bool> m_fireTextures;
};
