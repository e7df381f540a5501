// The binding of a description's section to the object built for its part or sprite, and the
// part animation files its "animation" key names.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "Core/FileReader.h"
#include "Core/NumberText.h"
#include "Core/Utilities.h"
#include "Platform/Files.h"
#include "Render/AnimatedObject.h"
#include "Render/Material.h"
#include "Render/PRender.h"
#include "Render/PartAnimation.h"
#include "Render/RenderObject.h"
#include "Render/RenderObjectManager.h"
#include "Render/Sprite.h"
#include "Render/VertexEffect.h"
#include "Scene/GameObject.h"
#include "Script/ScriptManager.h"

namespace {
constexpr int kShadowOrder = 16;
constexpr int kFireOrder = 20;
constexpr const char* kHoleyEffect = "holey.fx";
constexpr const char* kHoleyShadowEffect = "holey_shadow.fx";
constexpr const char* kFireEffect = "holey.fx";
constexpr const char* kTextureFolder = "Data\\Textures\\";
// A track record without keys: its name's length and its key count.
constexpr int kMinTrackBytes = 8;
constexpr int kKeyBytes = 52;

const std::string* Find(const SPSection& section, const char* key)
{
    const auto found = section.find(key);
    return found != section.end() ? &found->second : nullptr;
}

const std::string& Value(const SPSection& section, const char* key)
{
    static const std::string kEmpty;
    const std::string* value = Find(section, key);
    return value != nullptr ? *value : kEmpty;
}

// The render order of a section's material, kept within 32 bits whatever the "type".
int MaterialOrder(int baseOrder, const SPSection& section)
{
    const std::int64_t order = static_cast<std::int64_t>(baseOrder) + TextToInt(Value(section, "type"));
    return static_cast<int>(std::clamp<std::int64_t>(order, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// The first texture always, the further ones as far as the section names them, without gaps.
std::vector<std::string> TextureList(const SPSection& section)
{
    std::vector<std::string> textures{Value(section, "texturefile1")};
    for (const char* key : {"texturefile2", "texturefile3", "texturefile4"})
        if (const std::string* texture = Find(section, key))
            textures.push_back(*texture);
    return textures;
}

CPPtr<CPMaterial> CacheMaterial(int order, const std::string& effect, const std::vector<std::string>& textures)
{
    return CPMaterialCache::Instance != nullptr ? CPMaterialCache::Instance->GetMaterial(order, effect, textures)
                                                : CPPtr<CPMaterial>();
}

// The first texture's name before its first ".", then "_fire.tga".
std::string FireTexture(const std::string& firstTexture)
{
    return firstTexture.substr(0, firstTexture.find('.')) + "_fire.tga";
}

// Matrices stored by columns, m11 to m41 first; the fourth column is (0, 0, 0, 1).
SPMatrix ReadKeyMatrix(CPFileReader& reader)
{
    SPMatrix matrix = MatrixIdentity();
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row)
            matrix[row][column] = reader.ReadFloat();
    return matrix;
}

// Draw mode 1 from the chunk of that name, when the renderer can make it.
void GiveOwnChunk(CPRenderObject& mesh, const std::string& chunkName)
{
    if (CPRender::Instance == nullptr)
        return;
    SPRenderChunk* chunk = CPRender::Instance->CreateRenderBlock(
        chunkName, mesh.Vertices().data(), mesh.GetVertexCount(), mesh.Indices().data(), mesh.GetIndexCount());
    if (chunk == nullptr)
        return;
    mesh.SetChunk(chunkName, chunk);
    mesh.SetDrawMode(CPRenderable::kDrawAlone);
}

// Effects named "keyword arguments" and separated by ";"; the refused ones are left out. An
// object whose vertices move is no static scenery.
void AttachVertexEffects(CPGameObject& object, const std::string& value, CPRenderObject* mesh,
                         CPAnimatedObject* animated)
{
    const SPDataFields list(value, ";");
    for (const std::string& text : list.Fields()) {
        const SPDataFields words(text, " ");
        std::unique_ptr<CPVertexEffect> effect =
            CreateVertexEffect(words.Text(0), SPDataFields(words.Text(1), ",").Fields());
        if (!effect || (mesh == nullptr && animated == nullptr))
            continue;
        if (mesh != nullptr)
            mesh->AddVertexEffect(std::move(effect));
        else
            animated->AddVertexEffect(std::move(effect));
        object.SetStatic(false);
    }
}

CPPtr<CPPartAnimation> ReadTrack(CPFileReader& reader, int keyCount)
{
    std::vector<SPMatrix> keys(static_cast<std::size_t>(keyCount));
    std::vector<float> durations(static_cast<std::size_t>(keyCount));
    for (int k = 0; k < keyCount; ++k) {
        durations[static_cast<std::size_t>(k)] = reader.ReadFloat();
        keys[static_cast<std::size_t>(k)] = ReadKeyMatrix(reader);
    }
    CPPtr<CPPartAnimation> track = MakeManaged<CPPartAnimation>();
    track->SetKeys(std::move(keys), std::move(durations));
    return track;
}
}  // namespace

void CPRenderObjectManager::ApplyProperties(const CPPtr<CPGameObject>& object, const SPSection& section, int baseOrder)
{
    if (!object)
        return;
    BindMaterials(*object, section, baseOrder);
    BindFlags(*object, section);
    BindFireMaterial(*object, section);
    if (const std::string* script = Find(section, "script"))
        object->SetScript(CPScriptManager::Instance != nullptr ? CPScriptManager::Instance->FindScript(*script)
                                                               : CPPtr<CPLuaScript>());
    BindDrawing(*object, section);
    if (const std::string* animations = Find(section, "animation"))
        BindPartAnimations(*object, *animations);
}

// The shadow material is chosen while the flag still holds its value from before this section.
void CPRenderObjectManager::BindMaterials(CPGameObject& object, const SPSection& section, int baseOrder) const
{
    const std::string& effect = Value(section, "effectfile");
    const std::vector<std::string> textures = TextureList(section);
    const CPPtr<CPMaterial> material = CacheMaterial(MaterialOrder(baseOrder, section), effect, textures);
    if (object.CastsShadow()) {
        CPPtr<CPMaterial> shadow = effect == kHoleyEffect ? CacheMaterial(kShadowOrder, kHoleyShadowEffect, textures)
                                   : CPRender::Instance != nullptr ? CPRender::Instance->GetShadowMaterial()
                                                                   : CPPtr<CPMaterial>();
        object.SetShadowMaterial(shadow);
    }
    if (object.GetKind() == CPGameObject::kStaticMesh) {
        if (auto* body = dynamic_cast<CPRenderObject*>(object.Body().Get()))
            body->SetMaterial(material);
    } else if (object.GetKind() == CPGameObject::kAnimatedMesh) {
        if (auto* body = dynamic_cast<CPAnimatedObject*>(object.Body().Get()))
            body->SetMaterial(material);
    } else if (object.GetKind() == CPGameObject::kSprite) {
        if (auto* body = dynamic_cast<CPSprite*>(object.Body().Get()))
            body->SetMaterial(material);
    }
}

void CPRenderObjectManager::BindFlags(CPGameObject& object, const SPSection& section) const
{
    if (const std::string* visible = Find(section, "visible"))
        object.SetVisible(TextToInt(*visible) != 0);
    if (const std::string* shadow = Find(section, "shadow"))
        object.SetOwnShadow(TextToInt(*shadow) != 0);
    if (const std::string* param = Find(section, "param"))
        object.SetParam(*param);
    if (const std::string* collision = Find(section, "collision"))
        object.SetCollision(TextToInt(*collision) != 0);
    if (const std::string* flameType = Find(section, "flametype"))
        object.SetFlameType(TextToInt(*flameType));
}

// Only a loose fire texture counts, its name matched in any letter case.
void CPRenderObjectManager::BindFireMaterial(CPGameObject& object, const SPSection& section)
{
    const std::string fire = FireTexture(Value(section, "texturefile1"));
    if (FireTextureExists(fire))
        object.SetFireMaterial(CacheMaterial(kFireOrder, kFireEffect, {fire}));
}

bool CPRenderObjectManager::FireTextureExists(const std::string& fire)
{
    const auto [known, added] = m_fireTextures.try_emplace(fire, false);
    if (added) {
        Platform::ReadOnlyFile file;
        known->second = file.Open(kTextureFolder + fire);
    }
    return known->second;
}

// Without vertex effects a mesh part is drawn alone from the chunk of its mesh file and part
// name, once the chunk is made, and an animated part from its frames' chunks; with them both
// stay merged and are written through their effects every frame. A merged mesh part gets its
// world vertices here.
void CPRenderObjectManager::BindDrawing(CPGameObject& object, const SPSection& section) const
{
    auto* mesh = object.GetKind() == CPGameObject::kStaticMesh ? dynamic_cast<CPRenderObject*>(object.Body().Get())
                                                                : nullptr;
    auto* animated = object.GetKind() == CPGameObject::kAnimatedMesh
                         ? dynamic_cast<CPAnimatedObject*>(object.Body().Get())
                         : nullptr;
    const std::string* effects = Find(section, "vertexeffect");
    if (effects == nullptr) {
        if (mesh != nullptr && mesh->GetDrawMode() == CPRenderable::kDrawMerged)
            GiveOwnChunk(*mesh, m_meshName + object.Name());
        if (animated != nullptr && animated->GetDrawMode() == CPRenderable::kDrawMerged)
            animated->SetDrawMode(CPRenderable::kDrawAnimated);
    } else {
        AttachVertexEffects(object, *effects, mesh, animated);
    }
    if (mesh != nullptr && mesh->GetDrawMode() == CPRenderable::kDrawMerged)
        mesh->WorldVertices() = mesh->Vertices();
}

// Each part named by a track gets it; a further part of the same name gets its own copy.
void CPRenderObjectManager::BindPartAnimations(CPGameObject& object, const std::string& value)
{
    std::vector<CPPtr<CPGameObject>> subtree;
    object.Collect(subtree);
    const SPDataFields entries(value, ";");
    for (const std::string& text : entries.Fields()) {
        const SPDataFields entry(text, ",");
        SPPartAnimationTable table;
        LoadPartAnimations(entry.Text(1), table);
        for (const CPPtr<CPGameObject>& part : subtree) {
            const auto found = table.find(part->Name());
            if (found == table.end())
                continue;
            CPPartAnimation& track = *found->second;
            if (track.Owner() == nullptr) {
                track.SetOwner(part.Get());
                part->SetAnimation(entry.Text(0), found->second);
            } else {
                part->SetAnimation(entry.Text(0), track.CopyFor(*part));
            }
        }
    }
}

void CPRenderObjectManager::LoadPartAnimations(const std::string& file, SPPartAnimationTable& table)
{
    CPFileReader reader(std::string(kAnimationFolder) + "\\" + file, false);
    if (Failed(reader.Load()))
        return;
    const int trackCount = reader.ReadCount(kMinTrackBytes);
    SPPartAnimationTable read;
    for (int i = 0; i < trackCount; ++i) {
        std::string name = reader.ReadString();
        ToLower(name);
        const int keyCount = reader.ReadCount(kKeyBytes);
        if (keyCount < 0)
            return;
        read[name] = ReadTrack(reader, keyCount);
    }
    if (reader.ReadPastEnd())
        return;
    for (auto& [name, track] : read)
        table[name] = track;
}
