// The render-object loader's test bed: a started renderer on the recording device with its
// dynamic block (BatchFixture), a render-object manager, an animation cache, and a kernel and a
// script manager with one running script "crate" that objects may name. Descriptions, mesh files
// and part animation files are written into the working folder's Data per test, or the demo's
// data is copied there from the build.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BatchFixture.h"
#include "Core/Kernel.h"
#include "Render/Animation.h"
#include "Render/RenderObjectManager.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"
#include "Support/MeshBytes.h"

class DescriptionFixture : public BatchFixture {
protected:
    void SetUp() override
    {
        BatchFixture::SetUp();
        PutEffect("_default.fx", kPlainEffect);
        PutTexture("error.tga", Tga(0xFF, 0, 0xFF));
        m_kernel = std::make_unique<CPKernel>();
        m_scripts = std::make_unique<CPScriptManager>();
        script = MakeManaged<CPLuaScript>("crate", "level");
        script->Start();
        m_scripts->AddScript(script);
        m_manager = std::make_unique<CPRenderObjectManager>();
        m_animations = std::make_unique<CPAnimationCache>();
    }
    void TearDown() override
    {
        script = nullptr;
        m_scripts.reset();
        m_kernel.reset();
        CPManagedObject::CollectGarbage();
        m_animations.reset();
        m_manager.reset();
        BatchFixture::TearDown();
    }

    static void PutDescription(const std::string& name, const std::string& text)
    {
        TempWorkingFolder::PutFile("Data/Meshes/" + name, text);
    }
    static void PutMesh(const std::string& name, const MeshBytes& bytes) { bytes.Save("Data/Meshes/" + name); }
    static void PutPartAnimations(const std::string& name, const MeshBytes& bytes)
    {
        bytes.Save("Data/Animations/" + name);
    }

    // The demo data of the build (bin/Data, the generated models included) over the test's own.
    static void CopyDemoData()
    {
        const char* bin = std::getenv("KESTRAVA_BIN");
        ASSERT_NE(bin, nullptr);
        std::filesystem::copy(std::filesystem::path(bin) / "Data", "Data",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }

    CPPtr<CPGameObject> Load(const std::string& name, int baseOrder = 20) { return m_manager->Load(name, baseOrder); }
    CPRenderObjectManager& Manager() { return *m_manager; }
    CPAnimationCache& Animations() { return *m_animations; }

    std::unique_ptr<CPKernel> m_kernel;
    std::unique_ptr<CPScriptManager> m_scripts;
    CPPtr<CPLuaScript> script;

private:
    std::unique_ptr<CPRenderObjectManager> m_manager;
    std::unique_ptr<CPAnimationCache> m_animations;
};
