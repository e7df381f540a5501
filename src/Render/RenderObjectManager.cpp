/*
 * Builds a tree of game objects from a description in two stages: the model's parts first, then
 * the sprites, lights and particle systems that hang on them. LoadDescription reads the
 * description and picks the animated or the plain path. Both paths collect the parts while reading
 * and bind their properties only after the file has been accepted. The extra entries are added on
 * the plain path alone, and they find their parents by name in the finished tree. The static
 * AnimationFile and the member m_meshName carry the current file's name to later steps, so each is
 * set before its file is read.
 */
#include "Render/RenderObjectManager.h"

#include "Core/FileReader.h"
#include "Core/Log.h"
#include "Core/Obb.h"
#include "Core/Utilities.h"
#include "Render/Light.h"
#include "Render/ParticleSystem.h"
#include "Render/Sprite.h"
#include "Scene/GameObject.h"

CPRenderObjectManager* CPRenderObjectManager::Instance = nullptr;
std::string CPRenderObjectManager::AnimationFile;

namespace {
// "Невозможно загрузить файл - %s" in code page 1251.
constexpr const char* kCannotLoad =
    "\xCD\xE5\xE2\xEE\xE7\xEC\xEE\xE6\xED\xEE \xE7\xE0\xE3\xF0\xF3\xE7\xE8\xF2\xFC \xF4\xE0\xE9\xEB - %s";

void LogCannotLoad(const std::string& path)
{
    // The path goes in as an argument of the format, so a percent sign in a file name is printed
    // as it is.
    CPLog::Print(CPLog::Instance(), CPLog::kError, kCannotLoad, path.c_str());
}

std::string LowerCase(std::string text) { return ToLower(text); }

// The path of a file of the meshes folder as the game names it; the reader lower-cases its copy.
std::string MeshPath(const std::string& file)
{
    return std::string(CPRenderObjectManager::kMeshFolder) + "\\" + file;
}

bool EndsWithP3d(const std::string& value)
{
    // The size test comes first because a shorter name would make the subtraction wrap round. The
    // case does not matter: "rock.P3D" gives "p3d" and is read as a p3d mesh.
    return value.size() >= 3 && LowerCase(value.substr(value.size() - 3)) == "p3d";
}

SPVector3 PositionFields(const SPDataFields& entry, std::size_t first)
{
    // Takes three fields in a row: with first = 3, as for lights, x, y and z are fields 3, 4 and
    // 5.
    return {entry.Float(first), entry.Float(first + 1), entry.Float(first + 2)};
}

// The object of a sprite, light or particle-system entry: named, of its kind, without a shadow.
CPPtr<CPGameObject> EntryObject(const std::string& name, int kind)
{
    CPPtr<CPGameObject> object = MakeManaged<CPGameObject>(name);
    object->SetKind(kind);
    object->SetOwnShadow(false);
    return object;
}

CPObb CubeBox(float halfExtent) { return CPObb({0, 0, 0, 0}, {halfExtent, halfExtent, halfExtent, 0}); }

CPPtr<CPGameObject> ParticleSystemObject(const std::string& name, std::vector<std::string> systems, float interval)
{
    CPPtr<CPGameObject> object = EntryObject(name, CPGameObject::kParticleSystem);
    // The object has to exist before its body, which is given a plain pointer to it.
    CPPtr<CPParticleSystem> system = MakeManaged<CPParticleSystem>(object.Get(), std::move(systems));
    system->SetDTime(interval);
    object->SetBody(system);
    object->SetBoundingBox(CubeBox(0.5f));
    return object;
}
}  // namespace

CPRenderObjectManager::CPRenderObjectManager() { Instance = this; }

CPRenderObjectManager::~CPRenderObjectManager()
{
    // A manager created later has taken over Instance, and destroying the older one must not clear
    // it.
    if (Instance == this)
        Instance = nullptr;
}

CPPtr<CPGameObject> CPRenderObjectManager::Load(const std::string& name, int baseOrder)
{
    // Asking for the fallback itself, in any case such as "Wrong.RDF", turns the fallback off, so
    // it is not tried a second time.
    return LoadDescription(name, baseOrder, LowerCase(name) != kFallbackDescription);
}

CPPtr<CPGameObject> CPRenderObjectManager::LoadDescription(const std::string& name, int baseOrder, bool mayFallBack)
{
    const std::string path = MeshPath(name);
    CPFileReader reader(path, false);
    if (Failed(reader.Load())) {
        LogCannotLoad(path);
        // The retry passes false, which ends the recursion after one step. Only an unreadable
        // description gets here; a mesh file that fails later gives an empty result without a
        // fallback.
        return mayFallBack ? LoadDescription(kFallbackDescription, baseOrder, false) : CPPtr<CPGameObject>();
    }
    const SPDescription description(reader.Data(), reader.Size());
    if (description.IsAnimated())
        return LoadAnimated(description, baseOrder);
    CPPtr<CPGameObject> root = LoadMesh(name, description, baseOrder);
    if (root)
        AddEntries(root, description, baseOrder);
    return root;
}

// The first anim entry that reads builds the tree; the later ones add their animations to it.
CPPtr<CPGameObject> CPRenderObjectManager::LoadAnimated(const SPDescription& description, int baseOrder)
{
    CPPtr<CPGameObject> root;
    for (const SPAnimEntry& entry : description.AnimEntries()) {
        // Set before any part is read, because GetAnimation's callers build their keys from it.
        AnimationFile = entry.file;
        const std::string path = MeshPath(entry.file);
        CPFileReader reader(path, false);
        if (Failed(reader.Load())) {
            LogCannotLoad(path);
            continue;
        }
        reader.ReadInt();
        reader.ReadInt();
        bool read = false;
        if (!root) {
            // Made anew for each attempt, so the parts noted from a refused file are dropped with
            // it and the next entry starts with an empty list.
            SPLoad load{description, baseOrder, {}};
            root = ReadMorphPart(reader, load, entry.name, description.Scale(), 0);
            // A tree may come out whole although the file ended early; the reader's flag tells,
            // and such a tree is discarded before any property is bound.
            read = root && !reader.ReadPastEnd();
            if (read)
                BindProperties(load);
            else
                root = nullptr;
        } else {
            // A failure here leaves the tree as it was, since the animations are attached only
            // after the whole file has been walked.
            read = AddMorphAnimations(root, reader, entry.name, description.Scale());
        }
        if (!read)
            LogCannotLoad(path);
        if (root)
            root->UpdateTransform();
    }
    return root;
}

CPPtr<CPGameObject> CPRenderObjectManager::LoadMesh(const std::string& name, const SPDescription& description,
                                                    int baseOrder)
{
    const std::string& value = description.Value();
    // Kept even when the file then fails to load. It has to be set before BindProperties runs, as
    // the chunk names come from it.
    m_meshName = LowerCase(value);
    const std::string path = MeshPath(value);
    CPFileReader reader(path, false);
    // An empty value would make the path the bare folder, so it is refused without trying to read.
    if (value.empty() || Failed(reader.Load())) {
        LogCannotLoad(path);
        return {};
    }
    SPLoad load{description, baseOrder, {}};
    CPPtr<CPGameObject> root = ReadMeshParts(name, reader, load, EndsWithP3d(value));
    if (!root) {
        LogCannotLoad(path);
        return {};
    }
    BindProperties(load);
    root->UpdateTransform();
    return root;
}

void CPRenderObjectManager::BindProperties(SPLoad& load)
{
    // Each part finds its section by its own name, so parts that share a name get the same
    // section.
    for (const CPPtr<CPGameObject>& part : load.parts)
        ApplyProperties(part, load.description.Section(part->Name()), load.baseOrder);
}

// ---------------------------------------------------------------------------------------------
// Sprites, lights and particle systems

void CPRenderObjectManager::AddEntries(const CPPtr<CPGameObject>& root, const SPDescription& description,
                                       int baseOrder)
{
    for (const SPDataFields& entry : description.Sprites())
        AddSprite(root, entry, description, baseOrder);
    for (const SPDataFields& entry : description.Lights())
        AddLight(root, entry);
    for (const SPDataFields& entry : description.ParticleSystems())
        AddParticleSystem(root, entry);
}

// Fields: name, x, y, z, size, parent. An empty parent is the root.
void CPRenderObjectManager::AddSprite(const CPPtr<CPGameObject>& root, const SPDataFields& entry,
                                      const SPDescription& description, int baseOrder)
{
    const std::string& name = entry.Text(0);
    CPPtr<CPGameObject> object = EntryObject(name, CPGameObject::kSprite);
    CPPtr<CPSprite> sprite = MakeManaged<CPSprite>(entry.Float(4));
    object->SetBody(sprite);
    object->SetPosition(PositionFields(entry, 1));
    // The properties are bound before the sprite has a parent, so nothing bound here can rely on
    // its place in the tree.
    ApplyProperties(object, description.Section(name), baseOrder);
    const std::string& parent = entry.Text(5);
    CPPtr<CPGameObject> holder = parent.empty() || parent == root->Name() ? root : root->FindChild(parent);
    // With no such parent the sprite stays unattached and is released when this function returns.
    if (holder)
        holder->AddChild(object);
}

// Fields: name, parent, (not used), x, y, z, r, g, b, attenuation, range.
void CPRenderObjectManager::AddLight(const CPPtr<CPGameObject>& root, const SPDataFields& entry)
{
    CPPtr<CPGameObject> object = EntryObject(entry.Text(0), CPGameObject::kLight);
    CPPtr<CPLight> light = MakeManaged<CPLight>();
    object->SetBody(light);
    Platform::GfxLight& record = light->Record();
    record.type = Platform::GfxLightType::Point;
    // One colour serves all three terms, with its fourth component at zero.
    const Platform::GfxColorValue colour{entry.Float(6), entry.Float(7), entry.Float(8), 0};
    record.diffuse = colour;
    record.specular = colour;
    record.ambient = colour;
    record.range = entry.Float(10);
    record.attenuation0 = 0;
    record.attenuation1 = entry.Float(9);
    record.attenuation2 = 0;
    // The range is the half extent of the box: a light of range 10 gets a cube 20 units wide,
    // centred on it.
    object->SetBoundingBox(CubeBox(record.range));
    object->SetPosition(PositionFields(entry, 3));
    const std::string& parent = entry.Text(1);
    // Unlike for a sprite, an empty parent is not taken as the root here; it is looked up like any
    // other name.
    CPPtr<CPGameObject> holder = parent == root->Name() ? root : root->FindChild(parent);
    if (holder)
        holder->AddChild(object);
}

// Fields: name, parent, x, y, z, interval, then the systems. Only the root and its own children
// can hold one; looking a parent up leaves the root's child table as it was.
void CPRenderObjectManager::AddParticleSystem(const CPPtr<CPGameObject>& root, const SPDataFields& entry)
{
    const std::vector<std::string>& fields = entry.Fields();
    std::vector<std::string> systems;
    // Guards the iterator: with six fields or fewer the list stays empty, while eight fields give
    // two systems, fields 6 and 7.
    if (fields.size() > 6)
        systems.assign(fields.begin() + 6, fields.end());
    CPPtr<CPGameObject> object = ParticleSystemObject(entry.Text(0), std::move(systems), entry.Float(5));
    object->SetPosition(PositionFields(entry, 2));
    const std::string& parent = entry.Text(1);
    CPPtr<CPGameObject> holder = parent == root->Name() ? root : root->OwnChild(parent);
    if (holder)
        holder->AddChild(object);
}

CPPtr<CPGameObject> CPRenderObjectManager::CreateParticleSystemNode(const std::vector<std::string>& systems,
                                                                    float interval)
{
    return ParticleSystemObject("psystem", systems, interval);
}
