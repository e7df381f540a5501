// The vocabulary of the graphics device: formats, pools, usages, states and their values, the
// light and material records, present parameters and caps. The numeric values are those of the
// Direct3D 9 enumerations they stand in for, so that data and effect files can name them alike.
#pragma once

#include <cstdint>

#include "Platform/Math.h"

namespace Platform {

// An A8R8G8B8 colour: alpha in the top byte; in memory the bytes are B, G, R, A.
using GfxColor = std::uint32_t;

constexpr std::uint32_t GfxFourCC(char a, char b, char c, char d)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24);
}

enum class GfxFormat : std::uint32_t {
    Unknown = 0,
    A8R8G8B8 = 21,  // 32-bit, bytes B, G, R, A
    X8R8G8B8 = 22,  // as above, alpha ignored (reads as 1)
    R5G6B5 = 23,
    X1R5G5B5 = 24,
    A1R5G5B5 = 25,
    A4R4G4B4 = 26,
    D24S8 = 75,
    D16 = 80,
    Index16 = 101,
    Dxt1 = GfxFourCC('D', 'X', 'T', '1'),
    Dxt3 = GfxFourCC('D', 'X', 'T', '3'),
    Dxt5 = GfxFourCC('D', 'X', 'T', '5'),
};

enum class GfxPool : std::uint32_t {
    Default = 0,  // lost with the device: released before Reset, made again after
    Managed = 1,  // kept in system memory by the layer; survives Reset
};

namespace GfxUsage {
constexpr std::uint32_t RenderTarget = 0x1;
constexpr std::uint32_t DepthStencil = 0x2;
constexpr std::uint32_t WriteOnly = 0x8;
constexpr std::uint32_t DoNotClip = 0x20;
constexpr std::uint32_t Dynamic = 0x200;
}  // namespace GfxUsage

namespace GfxLock {
constexpr std::uint32_t ReadOnly = 0x10;
constexpr std::uint32_t NoSysLock = 0x800;
constexpr std::uint32_t NoOverwrite = 0x1000;
constexpr std::uint32_t Discard = 0x2000;
}  // namespace GfxLock

namespace GfxClear {
constexpr std::uint32_t Target = 0x1;
constexpr std::uint32_t ZBuffer = 0x2;
constexpr std::uint32_t Stencil = 0x4;
}  // namespace GfxClear

// Flexible vertex format bits. Texture coordinates are always 2D pairs.
namespace GfxFvf {
constexpr std::uint32_t Xyz = 0x002;
constexpr std::uint32_t XyzRhw = 0x004;  // pre-transformed: screen x, y in pixels, z 0..1, 1/w
constexpr std::uint32_t Normal = 0x010;
constexpr std::uint32_t Diffuse = 0x040;
constexpr std::uint32_t Specular = 0x080;
constexpr std::uint32_t TexCountMask = 0xF00;
constexpr std::uint32_t TexCountShift = 8;
constexpr std::uint32_t Tex1 = 0x100;
constexpr std::uint32_t Tex2 = 0x200;
// The engine's mesh vertex: position, normal, diffuse, specular, two texture pairs (48 bytes).
constexpr std::uint32_t Mesh = Xyz | Normal | Diffuse | Specular | Tex2;
// The screen quad vertex: x, y, z, rhw, diffuse, one texture pair (28 bytes).
constexpr std::uint32_t ScreenQuad = XyzRhw | Diffuse | Tex1;
}  // namespace GfxFvf

enum class GfxPrimitive : std::uint32_t {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

enum class GfxTransform : std::uint32_t {
    View = 2,
    Projection = 3,
    World = 256,
};

enum class GfxRenderState : std::uint32_t {
    ZEnable = 7,
    FillMode = 8,
    ShadeMode = 9,
    ZWriteEnable = 14,
    AlphaTestEnable = 15,
    LastPixel = 16,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    ZFunc = 23,
    AlphaRef = 24,
    AlphaFunc = 25,
    DitherEnable = 26,
    AlphaBlendEnable = 27,
    FogEnable = 28,
    SpecularEnable = 29,
    TextureFactor = 60,
    Clipping = 136,
    Lighting = 137,
    Ambient = 139,
    ColorVertex = 141,
    LocalViewer = 142,
    NormalizeNormals = 143,
    DiffuseMaterialSource = 145,
    SpecularMaterialSource = 146,
    AmbientMaterialSource = 147,
    EmissiveMaterialSource = 148,
    ColorWriteEnable = 168,
    BlendOp = 171,
};
constexpr std::uint32_t kGfxRenderStateCount = 256;

enum class GfxCull : std::uint32_t { None = 1, CW = 2, CCW = 3 };

enum class GfxCompare : std::uint32_t {
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};

enum class GfxBlend : std::uint32_t {
    Zero = 1,
    One = 2,
    SrcColor = 3,
    InvSrcColor = 4,
    SrcAlpha = 5,
    InvSrcAlpha = 6,
    DestAlpha = 7,
    InvDestAlpha = 8,
    DestColor = 9,
    InvDestColor = 10,
    SrcAlphaSat = 11,
};

enum class GfxBlendOp : std::uint32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };

enum class GfxMaterialSource : std::uint32_t { Material = 0, Color1 = 1, Color2 = 2 };

enum class GfxStageState : std::uint32_t {
    ColorOp = 1,
    ColorArg1 = 2,
    ColorArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
    TexCoordIndex = 11,
    ColorArg0 = 26,
    AlphaArg0 = 27,
    ResultArg = 28,
};
constexpr std::uint32_t kGfxStageStateCount = 33;

enum class GfxTextureOp : std::uint32_t {
    Disable = 1,  // ends the cascade at this stage
    SelectArg1 = 2,
    SelectArg2 = 3,
    Modulate = 4,
    Modulate2x = 5,
    Modulate4x = 6,
    Add = 7,
    AddSigned = 8,
    AddSigned2x = 9,
    Subtract = 10,
    AddSmooth = 11,
    BlendDiffuseAlpha = 12,
    BlendTextureAlpha = 13,
    BlendFactorAlpha = 14,
    BlendTextureAlphaPM = 15,
    BlendCurrentAlpha = 16,
    ModulateAlphaAddColor = 18,
    ModulateColorAddAlpha = 19,
    ModulateInvAlphaAddColor = 20,
    ModulateInvColorAddAlpha = 21,
    DotProduct3 = 24,
    MultiplyAdd = 25,
    Lerp = 26,
};

// Texture stage arguments; the two modifiers may be or-ed in.
namespace GfxTextureArg {
constexpr std::uint32_t Diffuse = 0;
constexpr std::uint32_t Current = 1;
// A stage without a texture whose first colour argument is the texture ends the cascade
// (unless it selects argument 2), as in Direct3D 9; elsewhere a missing texture reads white.
constexpr std::uint32_t Texture = 2;
constexpr std::uint32_t TFactor = 3;
constexpr std::uint32_t Specular = 4;
constexpr std::uint32_t Complement = 0x10;
constexpr std::uint32_t AlphaReplicate = 0x20;
}  // namespace GfxTextureArg

enum class GfxSamplerState : std::uint32_t {
    AddressU = 1,
    AddressV = 2,
    AddressW = 3,
    BorderColor = 4,
    MagFilter = 5,
    MinFilter = 6,
    MipFilter = 7,
    MipMapLodBias = 8,
    MaxMipLevel = 9,
    MaxAnisotropy = 10,
};
constexpr std::uint32_t kGfxSamplerStateCount = 14;

enum class GfxTextureAddress : std::uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4 };
enum class GfxTextureFilter : std::uint32_t { None = 0, Point = 1, Linear = 2, Anisotropic = 3 };

enum class GfxLightType : std::uint32_t { Point = 1, Spot = 2, Directional = 3 };

// Limits of the fixed-function pipeline the layer reproduces.
constexpr std::uint32_t kGfxMaxLights = 30;
constexpr std::uint32_t kGfxMaxTextureStages = 4;
constexpr std::uint32_t kGfxMaxPixelShaderConstants = 32;

struct GfxColorValue {
    float r = 0, g = 0, b = 0, a = 0;
};

// The light record, 104 bytes in the Direct3D layout so that data can carry it as it is.
// Positions and directions are in world space; Direction is where the light travels.
struct GfxLight {
    GfxLightType type = GfxLightType::Directional;
    GfxColorValue diffuse;
    GfxColorValue specular;
    GfxColorValue ambient;
    SPVector3 position;
    SPVector3 direction;
    float range = 0;
    float falloff = 0;
    float attenuation0 = 0;
    float attenuation1 = 0;
    float attenuation2 = 0;
    float theta = 0;
    float phi = 0;
};
static_assert(sizeof(GfxLight) == 104, "the light record keeps the Direct3D layout");

struct GfxMaterial {
    GfxColorValue diffuse;
    GfxColorValue ambient;
    GfxColorValue specular;
    GfxColorValue emissive;
    float power = 0;
};

struct GfxViewport {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0, maxZ = 1;
};

struct GfxRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct GfxLockedRect {
    std::int32_t pitch = 0;  // bytes from one row (of blocks, when compressed) to the next
    void* bits = nullptr;
};

struct GfxSurfaceDesc {
    GfxFormat format = GfxFormat::Unknown;
    std::uint32_t usage = 0;
    GfxPool pool = GfxPool::Default;
    std::uint32_t width = 0, height = 0;
};

namespace GfxDevCaps {
constexpr std::uint32_t HwTransformAndLight = 0x10000;
}
// A pixel shader version as the caps give it.
constexpr std::uint32_t GfxPixelShaderVersion(std::uint32_t major, std::uint32_t minor)
{
    return 0xFFFF0000u | (major << 8) | minor;
}

struct GfxCaps {
    std::uint32_t devCaps = 0;
    std::uint32_t pixelShaderVersion = 0;
    std::uint32_t vertexShaderVersion = 0;
    std::uint32_t maxTextureWidth = 0;
    std::uint32_t maxTextureHeight = 0;
    std::uint32_t maxActiveLights = 0;
    std::uint32_t maxTextureBlendStages = 0;
    std::uint32_t maxSimultaneousTextures = 0;
};

namespace GfxBehaviour {
constexpr std::uint32_t SoftwareVertexProcessing = 0x20;
constexpr std::uint32_t HardwareVertexProcessing = 0x40;
}  // namespace GfxBehaviour

namespace GfxPresentFlag {
constexpr std::uint32_t LockableBackBuffer = 0x1;
constexpr std::uint32_t DiscardDepthStencil = 0x2;
}  // namespace GfxPresentFlag

namespace GfxPresentInterval {
constexpr std::uint32_t Default = 0;
constexpr std::uint32_t One = 1;
constexpr std::uint32_t Immediate = 0x80000000u;
}  // namespace GfxPresentInterval

enum class GfxSwapEffect : std::uint32_t { Discard = 1 };

struct GfxPresentParameters {
    std::uint32_t backBufferWidth = 0;   // 0 when windowed: the window's client width
    std::uint32_t backBufferHeight = 0;  // 0 when windowed: the window's client height
    GfxFormat backBufferFormat = GfxFormat::Unknown;  // Unknown when windowed: the desktop format
    std::uint32_t backBufferCount = 1;
    std::uint32_t multiSampleType = 0;
    GfxSwapEffect swapEffect = GfxSwapEffect::Discard;
    void* deviceWindow = nullptr;  // the SDL window (Window::NativeHandle); null draws offscreen
    bool windowed = true;
    bool enableAutoDepthStencil = false;
    GfxFormat autoDepthStencilFormat = GfxFormat::Unknown;
    std::uint32_t flags = 0;
    std::uint32_t fullScreenRefreshRate = 0;
    std::uint32_t presentationInterval = GfxPresentInterval::Default;
};

struct GfxDisplayMode {
    std::uint32_t width = 0, height = 0, refreshRate = 0;
    GfxFormat format = GfxFormat::Unknown;
};

// What a device has done since it was made; a state command is one state call sent to the
// backend (a GL call for the GL device), so state set again to its value costs nothing.
struct GfxStatistics {
    std::uint64_t drawCalls = 0;
    std::uint64_t primitives = 0;
    std::uint64_t stateCommands = 0;
    std::uint64_t uploads = 0;
    std::uint64_t uploadBytes = 0;
    std::uint64_t presents = 0;
    std::uint64_t programsBuilt = 0;  // shader programs made for states met for the first time
    std::uint64_t presentsHeldInWindow = 0;  // presents of a back buffer drawn in the window itself, so not copied
    std::uint64_t locksInPlace = 0;          // buffer locks written straight into the backend's storage
};

// Format facts shared by every backend.
bool GfxFormatIsCompressed(GfxFormat format);
bool GfxFormatIsDepth(GfxFormat format);
bool GfxFormatIsTexture(GfxFormat format);  // a colour format a texture can have
// Bytes per pixel, or per 4x4 block for compressed formats; 0 for an unknown format.
std::uint32_t GfxFormatBlockBytes(GfxFormat format);
// Bytes of one row of pixels (or of blocks) of a level `width` pixels wide.
std::uint32_t GfxFormatPitch(GfxFormat format, std::uint32_t width);
// Rows of pixels (or of blocks) of a level `height` pixels high.
std::uint32_t GfxFormatRows(GfxFormat format, std::uint32_t height);
// The byte size of one level.
std::uint64_t GfxFormatLevelSize(GfxFormat format, std::uint32_t width, std::uint32_t height);
// The number of levels of a full mip chain down to 1x1.
std::uint32_t GfxFullMipCount(std::uint32_t width, std::uint32_t height);

// The byte size of one vertex of a format; 0 when the layer does not support the format.
std::uint32_t GfxFvfStride(std::uint32_t fvf);
// The number of vertices a primitive count of a type takes.
std::uint32_t GfxPrimitiveVertexCount(GfxPrimitive type, std::uint32_t primitiveCount);

// Whether a full-screen or windowed device can show the back-buffer format on a display of the
// display format, by the rules of Direct3D 9 (full-screen displays are X8R8G8B8, X1R5G5B5 or
// R5G6B5; a windowed device shows on the X8R8G8B8 desktop).
bool GfxDisplayFormatPairValid(GfxFormat display, GfxFormat backBuffer, bool windowed);

}  // namespace Platform
