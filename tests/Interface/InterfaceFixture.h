// The interface's test bed: a fresh working folder, the screen size under the test's hand, the
// recording graphics device (or the real one on Mesa), the material cache and the render-object
// manager, the script manager with the screen's script "menu" in the category "interface", and
// the font manager. Screens, fonts and textures are written per test.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/Config.h"
#include "Core/Log.h"
#include "Core/ManagedObject.h"
#include "Interface/FontManager.h"
#include "Interface/Interface.h"
#include "Interface/MouseRouting.h"
#include "Interface/Window.h"
#include "Platform/Gfx/Recording/GfxRecorder.h"
#include "Render/Material.h"
#include "Render/PRender.h"
#include "Render/RenderObjectManager.h"
#include "Script/ScriptManager.h"
#include "Support/ScriptCommands.h"
#include "Support/RecordingRenderer.h"
#include "Support/TempWorkingFolder.h"

class InterfaceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = {CPConfig::screenWidth, CPConfig::screenHeight, CPConfig::fullScreen, CPConfig::bloom};
        SetScreen(StartScreen().first, StartScreen().second);
        CPConfig::fullScreen = 0;
        CPConfig::bloom = 0;
        m_recorder = std::make_shared<Platform::GfxRecorder>();
        Platform::GfxBackend::Install(m_recorder.get());
        CPLog::SetSink([this](int, const std::string& message) { log.push_back(message); });
        if (UsesOpenGL())
            Platform::GfxBackend::Install(nullptr);
        new CPMaterialCache;
        TempWorkingFolder::PutFile("Data/Effects/shad.fx", RecordingRenderer::kTexturedEffect);
        renderer = MakeManaged<CPRender>();
        ASSERT_TRUE(renderer->Start()) << "no device";
        new CPRenderObjectManager;
        new CPScriptManager;
        script = MakeManaged<CPLuaScript>("menu", "interface");
        script->Start();
        CPScriptManager::Instance->AddScript(script);
        new CPFontManager;
        for (const char* effect : {"interface.fx", "interface2.fx"})
            CopyDemoFile(std::string("Effects/") + effect, "demo");
    }

    // A file of the demo data into the working folder's Data: from its text sources ("demo") or
    // from what the build generated beside the programs ("bin").
    static void CopyDemoFile(const std::string& path, const std::string& from)
    {
        const std::string root = from == "demo" ? KESTRAVA_SOURCE_DIR "/demo/Data/" : KESTRAVA_BIN_DIR "/Data/";
        TempWorkingFolder::PutFile("Data/" + path, TempWorkingFolder::FileText(root + path));
    }
    // The demo's cursor arrow, its description, mesh and texture.
    static void PutDemoCursor()
    {
        CopyDemoFile("Meshes/cursor.rdf", "demo");
        CopyDemoFile("Meshes/cursor.msh", "bin");
        CopyDemoFile("Textures/cursor.tga", "bin");
    }

    void TearDown() override
    {
        screens.clear();
        delete CPFontManager::Instance;
        script = nullptr;
        delete CPScriptManager::Instance;
        CPManagedObject::CollectGarbage();
        delete CPRenderObjectManager::Instance;
        TakeDownRenderer(renderer);
        CPLog::SetSink({});
        CPConfig::screenWidth = m_saved[0];
        CPConfig::screenHeight = m_saved[1];
        CPConfig::fullScreen = m_saved[2];
        CPConfig::bloom = m_saved[3];
    }

    // The recording device unless a test asks for the real one (offscreen OpenGL on Mesa).
    virtual bool UsesOpenGL() const { return false; }
    // The screen size a test starts with.
    virtual std::pair<int, int> StartScreen() const { return {1024, 768}; }

    static void SetScreen(int width, int height)
    {
        CPConfig::screenWidth = width;
        CPConfig::screenHeight = height;
    }

    // A screen file "<name>1024.int".
    static void PutScreen(const std::string& name, const std::string& text)
    {
        TempWorkingFolder::PutFile("Data/Interface/" + name + "1024.int", text);
    }
    // The head of a screen file: the script "menu", a 64 x 16 texture, the light off.
    static std::string Head(const std::string& lightLine = "light,off")
    {
        return "menu\nsheet.tga,64,16\n" + lightLine + "\n";
    }
    // A loaded screen, kept until the test ends.
    CPInterface& LoadScreen(const std::string& name, int base = 0)
    {
        CPPtr<CPInterface> screen = MakeManaged<CPInterface>();
        screen->Load(name, base);
        screens.push_back(screen);
        return *screen;
    }

    // Activates the screen; the reference its script would give back is given back at once.
    static void Activate(CPInterface& screen, int priority = 450)
    {
        screen.Activate(priority);
        if (const CPPtr<CPLuaScript> script = screen.GetScript())
            script->GiveBackReference(screen);
    }

    // A font: fonts.dat lines and the .fnt files by name.
    static void PutFonts(const std::string& list, const std::vector<std::pair<std::string, std::string>>& metrics)
    {
        TempWorkingFolder::PutFile("Data/Fonts/fonts.dat", list);
        for (const auto& [name, text] : metrics)
            TempWorkingFolder::PutFile("Data/Fonts/" + name + ".fnt", text);
    }
    // A .fnt header and its glyph lines.
    static std::string Metrics(int width, int height, int x, int y, const std::string& glyphs)
    {
        return "width\t" + std::to_string(width) + "\nheight\t" + std::to_string(height) + "\nx\t" +
               std::to_string(x) + "\ny\t" + std::to_string(y) + "\n" + glyphs;
    }

    // The commands the screen's script received since the last look, as "command params,...".
    std::vector<std::string> Taken() { return TakeCommands(script); }

    bool Logged(const std::string& line) const
    {
        for (const std::string& message : log)
            if (message == line)
                return true;
        return false;
    }

    TempWorkingFolder folder;
    std::shared_ptr<Platform::GfxRecorder> m_recorder;
    CPPtr<CPRender> renderer;
    CPPtr<CPLuaScript> script;
    std::vector<CPPtr<CPInterface>> screens;
    std::vector<std::string> log;

private:
    std::array<int, 4> m_saved{};
};
