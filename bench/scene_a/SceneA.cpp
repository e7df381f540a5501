/*
 * Builds a repeatable test scene and feeds it to the renderer frame by frame. PrepareDataFolder
 * fills a Data folder under the current directory with effect files and a generated checker
 * texture, and the constructor then asks the material cache for materials by those file names. The
 * constructor sets up the camera, seeds the generator and makes boxes, sprites and lights in that
 * order, so the same seed gives the same layout. Frame queues the stored objects and lights again
 * each time, then updates the renderer. The material cache must exist before a scene is
 * constructed.
 */
#include "SceneA.h"

#include <fstream>
#include <system_error>
#include <utility>

#include "../../tests/Support/BoxMesh.h"
#include "Core/GlobalTimer.h"
#include "Core/Random.h"
#include "Platform/Gfx.h"
#include "Render/Material.h"
#include "Render/PRender.h"
#include "Render/RenderBlock.h"
#include "Render/RenderObject.h"
#include "Render/Sprite.h"

namespace {

constexpr int kTextureSize = 64;
constexpr int kCheckerSquare = 8;
constexpr float kFieldOfView = kPi / 3;  // 60 degrees
constexpr float kSpriteLowest = 1.5f;
constexpr float kSpriteHighest = 4.5f;
constexpr float kPointLightHeight = 5.0f;
constexpr float kPointLightSpacing = 12.0f;

// A number between the two, from the game's generator.
float RandomBetween(float low, float high)
{
    // Each call takes one number from the generator, so adding, dropping or reordering calls
    // changes everything placed after them. The casts to float keep the division from truncating
    // to a whole number.
    return low + (high - low) * static_cast<float>(GameRand()) / static_cast<float>(kRandMax);
}

Platform::GfxColorValue Colour(float r, float g, float b) { return {r, g, b, 1}; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The data folder
// ---------------------------------------------------------------------------------------------
std::string SceneA::CheckerTga()
{
    std::string file(18, '\0');
    file[2] = 2;  // uncompressed true colour
    // Width and height are 16-bit little-endian fields, and this fills their low bytes while the
    // high bytes stay 0. The size must therefore stay below 256.
    file[12] = static_cast<char>(kTextureSize);
    file[14] = static_cast<char>(kTextureSize);
    file[16] = 32;
    file[17] = 0x28;  // top row first, 8 alpha bits
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            // Squares alternate by the parity of their column plus row: texel (9, 0) gives 1 + 0,
            // so it is dark, and (9, 9) gives 1 + 1, so it is light.
            const bool light = ((x / kCheckerSquare) + (y / kCheckerSquare)) % 2 == 0;
            const std::uint32_t texel = light ? kLightTexel : kDarkTexel;
            for (const int shift : {0, 8, 16, 24})  // B, G, R, A
                file.push_back(static_cast<char>((texel >> shift) & 0xFF));
        }
    }
    return file;
}

bool SceneA::PrepareDataFolder(const std::filesystem::path& effects)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories("Data/Effects", error);
    fs::create_directories("Data/Textures", error);
    if (error)
        return false;
    // If the effects folder cannot be opened, the iterator starts at its end and the loop is
    // skipped, which is why the error is tested again below.
    for (const fs::directory_entry& entry : fs::directory_iterator(effects, error)) {
        if (!entry.is_regular_file())
            continue;
        fs::copy_file(entry.path(), fs::path("Data/Effects") / entry.path().filename(),
                      fs::copy_options::overwrite_existing, error);
        if (error)
            return false;
    }
    if (error || !fs::exists(fs::path("Data/Effects") / kSpriteEffect))
        return false;
    std::ofstream texture(fs::path("Data/Textures") / kTexture, std::ios::binary | std::ios::trunc);
    texture << CheckerTga();
    // Flushing before the test brings out write errors still held in the buffer; a file that
    // failed to open also ends up false here.
    return static_cast<bool>(texture.flush());
}

// ---------------------------------------------------------------------------------------------
// The scene
// ---------------------------------------------------------------------------------------------
SceneA::SceneA(CPRender& renderer) : m_renderer(renderer), m_block(renderer.GetDynamicBlock())
{
    m_camera = MakeManaged<CPPerspectiveCamera>();
    m_camera->SetEye({0, -70, 45});
    m_camera->SetLookAt({0, 0, 0});
    m_camera->SetUp({0, 0, 1});
    m_camera->SetFieldOfView(kFieldOfView);
    m_camera->SetClipDistances(1, 500);
    m_camera->Update();
    g_CurrentCamera = m_camera.Get();
    m_renderer.SetLayerCamera(kCameraLayer, m_camera);
    // Without a device the ambient colour is skipped and the rest of the scene is still built.
    if (Platform::GfxDevice* device = m_renderer.GetDevice())
        device->SetRenderState(Platform::GfxRenderState::Ambient, kAmbient);

    // Seeding must come before the first box: each box draws one number for its angle, then each
    // sprite draws three for its position.
    GameSeedRand(kSeed);
    const CPPtr<CPMaterial> boxMaterial = CPMaterialCache::Instance->GetMaterial(kBoxOrder, kBoxEffect, {kTexture});
    m_boxes.reserve(kBoxes);
    for (int i = 0; i < kBoxes; ++i)
        m_boxes.push_back(MakeBox(i, boxMaterial));
    const CPPtr<CPMaterial> spriteMaterial =
        CPMaterialCache::Instance->GetMaterial(kSpriteOrder, kSpriteEffect, {kTexture});
    m_sprites.reserve(kSprites);
    for (int i = 0; i < kSprites; ++i)
        m_sprites.push_back(MakeSprite(spriteMaterial));
    MakeLights();
}

SceneA::~SceneA()
{
    // Another camera may have become current since the constructor ran, and that one is left in
    // place.
    if (g_CurrentCamera == m_camera.Get())
        g_CurrentCamera = nullptr;
    m_renderer.SetLayerCamera(kCameraLayer, nullptr);
}

SPVector3 SceneA::BoxCentre(int index)
{
    // Subtracting half of the last index centres the grid on the origin. Index 51 is column 1, row
    // 1, giving -23.5 and -18.5, so its centre is (-47, -37, 0); the corner centres lie at 49 and
    // 39 either way.
    const float column = static_cast<float>(index % kColumns) - (kColumns - 1) * 0.5f;
    const float row = static_cast<float>(index / kColumns) - (kRows - 1) * 0.5f;
    return {column * kSpacing, row * kSpacing, 0};
}

CPPtr<CPGameObject> SceneA::MakeBox(int index, const CPPtr<CPMaterial>& material)
{
    CPPtr<CPGameObject> object = MakeManaged<CPGameObject>("box");
    object->SetKind(CPGameObject::kStaticMesh);
    CPPtr<CPRenderObject> body = MakeManaged<CPRenderObject>(object.Get());
    FillBoxMesh(*body, kBoxEdge);
    body->SetMaterial(material);
    object->SetBody(body);
    object->SetPosition(BoxCentre(index));
    object->SetRotation(QuaternionRotationAxis({0, 0, 1}, RandomBetween(0, 2 * kPi)));
    object->UpdateTransform();
    return object;
}

CPPtr<CPGameObject> SceneA::MakeSprite(const CPPtr<CPMaterial>& material)
{
    const float halfWidth = kColumns * kSpacing * 0.5f;
    const float halfDepth = kRows * kSpacing * 0.5f;
    // x, y and z are drawn in this fixed order, within 50 either way across and 40 in depth, the
    // grid's half extents.
    const float x = RandomBetween(-halfWidth, halfWidth);
    const float y = RandomBetween(-halfDepth, halfDepth);
    const float z = RandomBetween(kSpriteLowest, kSpriteHighest);
    CPPtr<CPGameObject> object = MakeManaged<CPGameObject>("spark");
    object->SetKind(CPGameObject::kSprite);
    CPPtr<CPSprite> sprite = MakeManaged<CPSprite>(kSpriteSize * 0.5f);
    sprite->SetColour(kSpriteColour);
    sprite->SetMaterial(material);
    sprite->SetOwner(object);
    object->SetBody(sprite);
    object->SetPosition({x, y, z});
    object->UpdateTransform();
    return object;
}

void SceneA::MakeLights()
{
    Platform::GfxLight& sun = m_lights[0];
    sun.type = Platform::GfxLightType::Directional;
    sun.diffuse = Colour(0.3f, 0.3f, 0.28f);
    sun.direction = Vec3Normalize({0.3f, 0.5f, -1.0f});
    for (int i = 0; i < kPointLights; ++i) {
        // Slot 0 holds the sun, so lamp i goes to slot i + 1.
        Platform::GfxLight& lamp = m_lights[static_cast<std::size_t>(i + 1)];
        lamp.type = Platform::GfxLightType::Point;
        lamp.diffuse = Colour(1.0f, 0.8f, 0.5f);
        // The lamps stand in a row along x centred on the origin: lamp 0 at -36, lamp 3 at 0, lamp
        // 6 at 36.
        lamp.position = {(static_cast<float>(i) - (kPointLights - 1) * 0.5f) * kPointLightSpacing, 0,
                         kPointLightHeight};
        lamp.range = kPointLightRange;
        lamp.attenuation0 = 0.5f;
        lamp.attenuation1 = 0.1f;
    }
}

// ---------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------
void SceneA::QueueBoxes()
{
    m_block->AddObjectTrees(m_boxes);
}

void SceneA::QueueSprites()
{
    m_block->AddObjectTrees(m_sprites);
}

void SceneA::QueueLights()
{
    for (const Platform::GfxLight& light : m_lights)
        m_renderer.AddLight(light);
}

void SceneA::Frame()
{
    QueueBoxes();
    QueueSprites();
    QueueLights();
    // The frame number advances before the update, so the renderer runs under the new number.
    ++CPGlobalTimer::FrameCount;
    m_renderer.Update();
}
