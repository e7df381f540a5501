// Effects and the effect cache. A CPEffect wraps one compiled effect file of Data\Effects with the
// handles of its texture parameters "tex0", "tex1", ...; the cache loads each name once and never
// lets a material go without an effect: a missing file falls back to "_default.fx", a broken one
// to "error.fx". When even "error.fx" fails the effect holds no compiled effect and the frame
// skips it.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/ManagedObject.h"
#include "Platform/Effect.h"
#include "Render/DeviceListener.h"

class CPTextureBlock;

// ---------------------------------------------------------------------------------------------
// CPEffect
// ---------------------------------------------------------------------------------------------
class CPEffect : public CPManagedObject, public CPDeviceListener {
public:
    int ObjectSize() const override { return static_cast<int>(sizeof(CPEffect)); }
    // "CPEffect - " and the name asked for.
    std::string ClassName() const override { return "CPEffect - " + m_name; }

    CPEffect() = default;

    // Compiles Data\Effects\<name>, or "_default.fx" when the file is missing; true when a
    // compiled effect was made. Selects its first valid technique and collects its texture
    // parameters.
    bool Load(const std::string& name);
    // Binds the block's textures to tex0, tex1, ... while both last.
    void SetTextures(const CPTextureBlock& block);

    void OnLostDevice() override;
    void OnResetDevice() override;

    // Null when every load failed.
    Platform::GfxEffect* Compiled() const { return m_effect.get(); }
    const std::string& Name() const { return m_name; }
    const std::vector<Platform::GfxEffectHandle>& TextureParameters() const { return m_textureParameters; }

protected:
    // Leaves the cache, then releases the compiled effect.
    ~CPEffect() override;

private:
    bool Compile(const char* data, int size, int failureLine);
    void SelectTechniqueAndParameters();

    std::vector<Platform::GfxEffectHandle> m_textureParameters;
    std::unique_ptr<Platform::GfxEffect> m_effect;
    std::string m_name;
};

// ---------------------------------------------------------------------------------------------
// CPEffectCache
// ---------------------------------------------------------------------------------------------
class CPEffectCache {
public:
    static CPEffectCache* Instance;

    CPEffectCache();
    // Forgets the entries without touching the effects.
    virtual ~CPEffectCache();
    CPEffectCache(const CPEffectCache&) = delete;
    CPEffectCache& operator=(const CPEffectCache&) = delete;

    // The effect of that name (letter case counts), loaded on first request; never empty.
    CPPtr<CPEffect> GetEffect(const std::string& name);
    // Removes the entry that holds this very effect, under whatever name.
    void RemoveEffect(const CPEffect* effect);

    const std::unordered_map<std::string, CPEffect*>& Effects() const { return m_effects; }

private:
    std::unordered_map<std::string, CPEffect*> m_effects;  // no references
};
