// Scene A of the frame benchmark, drawn through the engine's own frame path: 2,000 lit, textured
// boxes on a 50 x 40 grid, 500 alpha-blended camera-facing sprites above them, one directional and
// seven point lights, seen from in front and above. The pixel test builds the very same scene.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/ManagedObject.h"
#include "Platform/GfxTypes.h"
#include "Render/Camera.h"
#include "Scene/GameObject.h"

class CPMaterial;
class CPRender;
class CPRenderBlock;

class SceneA {
public:
    static constexpr int kColumns = 50;
    static constexpr int kRows = 40;
    static constexpr int kBoxes = kColumns * kRows;
    static constexpr int kSprites = 500;
    static constexpr int kPointLights = 7;
    static constexpr int kLights = kPointLights + 1;
    static constexpr float kSpacing = 2.0f;
    static constexpr float kBoxEdge = 1.0f;
    static constexpr float kSpriteSize = 1.5f;
    static constexpr float kPointLightRange = 10.0f;
    static constexpr std::uint32_t kAmbient = 0xFF787878u;
    // Half opaque: what lies behind a sprite shows through at half strength.
    static constexpr std::uint32_t kSpriteColour = 0x80FFFFFFu;
    static constexpr int kCameraLayer = 19;
    static constexpr int kBoxOrder = 20;
    static constexpr int kSpriteOrder = 21;
    static constexpr unsigned int kSeed = 20240601u;
    static constexpr const char* kTexture = "checker.tga";
    static constexpr const char* kBoxEffect = "_default.fx";
    static constexpr const char* kSpriteEffect = "blend.fx";
    // The checker's two texels (A8R8G8B8), in squares of 8 x 8 texels.
    static constexpr std::uint32_t kLightTexel = 0xFFE8E8E8u;
    static constexpr std::uint32_t kDarkTexel = 0xFF707070u;

    // Fills the working folder's Data folder: Data/Effects gets a copy of every file of
    // `effects` (the engine's effect files), Data/Textures the checker. False when a file
    // cannot be copied or written.
    static bool PrepareDataFolder(const std::filesystem::path& effects);
    // The 64 x 64 checker as a 32-bit TGA file, top row first.
    static std::string CheckerTga();

    // Builds the scene for the started renderer: its camera on layer 19 (and g_CurrentCamera),
    // the two materials, the boxes, the sprites and the lights, and the ambient colour.
    explicit SceneA(CPRender& renderer);
    ~SceneA();
    SceneA(const SceneA&) = delete;
    SceneA& operator=(const SceneA&) = delete;

    // Submits the boxes, or the sprites, to the renderer's dynamic block.
    void QueueBoxes();
    void QueueSprites();
    // Hands this frame's lights to the renderer.
    void QueueLights();
    // Boxes, sprites and lights, then one frame of the renderer.
    void Frame();

    const CPPerspectiveCamera& Camera() const { return *m_camera; }
    const std::vector<CPPtr<CPGameObject>>& Boxes() const { return m_boxes; }
    const std::vector<CPPtr<CPGameObject>>& Sprites() const { return m_sprites; }
    const std::array<Platform::GfxLight, kLights>& Lights() const { return m_lights; }
    // The centre of a box of the grid.
    static SPVector3 BoxCentre(int index);

private:
    CPPtr<CPGameObject> MakeBox(int index, const CPPtr<CPMaterial>& material);
    CPPtr<CPGameObject> MakeSprite(const CPPtr<CPMaterial>& material);
    void MakeLights();

    CPRender& m_renderer;
    CPPtr<CPRenderBlock> m_block;
    CPPtr<CPPerspectiveCamera> m_camera;
    std::vector<CPPtr<CPGameObject>> m_boxes;
    std::vector<CPPtr<CPGameObject>> m_sprites;
    std::array<Platform::GfxLight, kLights> m_lights{};
};
