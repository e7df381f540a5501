// Effects: our stand-in for D3DX effects, compiled from the effect files of EffectParser.h and
// applied through a graphics device.
//
// An effect has texture parameters and techniques; a technique is a list of passes, each a set of
// device states applied at BeginPass. Begin saves every state the current technique's passes
// change and End puts them back; a texture stage a pass binds and a pass's pixel shader are
// unbound at End, since the engine binds textures and shaders only through effects. A technique
// whose glsl block does not compile is not valid: FindNextValidTechnique skips it and Begin
// refuses it. The effect keeps a plain pointer to its device, which must outlive its use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Gfx.h"
#include "Platform/Gfx/EffectParser.h"

namespace Platform {

// Names a technique or a parameter of an effect; the null handle names nothing.
class GfxEffectHandle {
public:
    constexpr GfxEffectHandle() = default;
    static constexpr GfxEffectHandle Technique(std::uint32_t index)
    {
        return GfxEffectHandle(kTechnique | (index + 1));
    }
    static constexpr GfxEffectHandle Parameter(std::uint32_t index)
    {
        return GfxEffectHandle(kParameter | (index + 1));
    }

    constexpr explicit operator bool() const { return m_value != 0; }
    constexpr bool operator==(const GfxEffectHandle& other) const = default;
    constexpr bool IsTechnique() const { return (m_value & kKindMask) == kTechnique; }
    constexpr bool IsParameter() const { return (m_value & kKindMask) == kParameter; }
    // The technique's or parameter's index; meaningful only for a handle of that kind.
    constexpr std::uint32_t Index() const { return (m_value & ~kKindMask) - 1; }

private:
    static constexpr std::uint32_t kKindMask = 0xFF000000u;
    static constexpr std::uint32_t kTechnique = 0x01000000u;
    static constexpr std::uint32_t kParameter = 0x02000000u;
    constexpr explicit GfxEffectHandle(std::uint32_t value) : m_value(value) {}
    std::uint32_t m_value = 0;
};

enum class GfxParameterClass : std::uint32_t { Object = 4 };
enum class GfxParameterType : std::uint32_t { Texture = 5 };

struct GfxParameterDesc {
    std::string name;
    GfxParameterClass parameterClass = GfxParameterClass::Object;
    GfxParameterType type = GfxParameterType::Texture;
};

struct GfxEffectDesc {
    std::uint32_t parameters = 0;
    std::uint32_t techniques = 0;
};

class GfxEffect {
public:
    GfxEffect(const GfxEffect&) = delete;
    GfxEffect& operator=(const GfxEffect&) = delete;
    ~GfxEffect();

    HResult GetDesc(GfxEffectDesc* desc) const;

    // The technique of that index, or the null handle.
    GfxEffectHandle GetTechnique(std::uint32_t index) const;
    // Makes a technique current; refused between Begin and End.
    HResult SetTechnique(GfxEffectHandle technique);
    GfxEffectHandle GetCurrentTechnique() const { return m_current; }
    // HR_OK when every pixel shader of the technique compiled.
    HResult ValidateTechnique(GfxEffectHandle technique) const;
    // The first valid technique after `after` (the null handle: from the first); HR_FAIL and a
    // null handle when there is none.
    HResult FindNextValidTechnique(GfxEffectHandle after, GfxEffectHandle* next) const;

    // The top-level parameter of that index or name (the null parent); the null handle when
    // there is none. Parameters have no members, so any other parent gives the null handle.
    GfxEffectHandle GetParameter(GfxEffectHandle parent, std::uint32_t index) const;
    GfxEffectHandle GetParameterByName(GfxEffectHandle parent, const char* name) const;
    HResult GetParameterDesc(GfxEffectHandle parameter, GfxParameterDesc* desc) const;
    // Gives a texture parameter its texture (null: none); the effect keeps a reference. Takes
    // effect at the next BeginPass.
    HResult SetTexture(GfxEffectHandle parameter, const std::shared_ptr<GfxTexture>& texture);

    // Starts the current technique: saves the states its passes change and gives the number of
    // passes. `flags` is accepted for the caller's sake; the states are always saved.
    HResult Begin(std::uint32_t* passes, std::uint32_t flags);
    // Applies the states of one pass.
    HResult BeginPass(std::uint32_t pass);
    HResult EndPass();
    // Puts the saved states back; ends an open pass first.
    HResult End();

    // The device was lost: an open Begin is forgotten (the device's Reset restores its defaults)
    // and Begin is refused until OnResetDevice.
    HResult OnLostDevice();
    HResult OnResetDevice();

private:
    friend HResult GfxCreateEffect(GfxDevice* device, const void* data, std::uint32_t size,
                                   std::unique_ptr<GfxEffect>* effect, std::string* errors);

    // A device state a technique's passes change, and its value before Begin.
    struct SavedState {
        EffectStateKind kind;
        std::uint32_t state;
        std::uint32_t index;
        std::uint32_t value;
    };
    struct TechniqueRuntime {
        bool valid = true;
        std::vector<SavedState> saved;  // each changed state once
        std::uint32_t boundStages = 0;  // bit i: a pass binds a texture to stage i
        bool setsShader = false;
    };

    GfxEffect(GfxDevice* device, EffectSource source);
    void CompileShaders(std::string& errors);
    void PrepareTechnique(std::size_t index);
    bool ValidParameter(GfxEffectHandle parameter) const;
    bool ValidTechnique(GfxEffectHandle technique) const;
    HResult SaveStates(TechniqueRuntime& technique);
    void RestoreStates(const TechniqueRuntime& technique);
    HResult Apply(const EffectAssignment& assignment);

    GfxDevice* m_device;
    EffectSource m_source;
    std::vector<std::shared_ptr<GfxPixelShader>> m_shaders;  // null where the block failed
    std::vector<std::shared_ptr<GfxTexture>> m_textures;     // per texture parameter
    std::vector<TechniqueRuntime> m_techniques;
    GfxEffectHandle m_current;
    bool m_begun = false;
    bool m_inPass = false;
    bool m_lost = false;
};

// Compiles an effect file for a device. A file that does not parse gives HR_GFX_INVALID_DATA
// and the parser's message in `errors` (may be null); glsl blocks that do not compile leave
// their techniques invalid and add the compiler's log to `errors`.
HResult GfxCreateEffect(GfxDevice* device, const void* data, std::uint32_t size, std::unique_ptr<GfxEffect>* effect,
                        std::string* errors);

}  // namespace Platform
