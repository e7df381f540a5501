// The renderer's test bed: a fresh working folder, a small screen, the recording graphics device,
// the material cache and a capture of the log. Effect and texture files are written per test.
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
#include "Platform/Gfx/Recording/GfxRecorder.h"
#include "Render/Material.h"
#include "Render/PRender.h"
#include "Support/RecordingRenderer.h"
#include "Support/TempWorkingFolder.h"
#include "Support/TgaBytes.h"

// An effect file that compiles, binds tex0 in its one pass and turns lighting off.
inline const char* const kPlainEffect =
    "texture tex0;\n"
    "technique Main { pass P0 { Lighting = false; Texture[0] = <tex0>; } }\n";

// Unlit, untextured, no depth test: each layer simply paints over the ones before it.
inline const char* const kFlatEffect =
    "technique Main { pass P0 {\n"
    "    Lighting = false; ZEnable = false; CullMode = None;\n"
    "    ColorOp[0] = SelectArg1; ColorArg1[0] = Diffuse;\n"
    "    AlphaOp[0] = SelectArg1; AlphaArg1[0] = Diffuse;\n"
    "} }\n";

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = {CPConfig::screenWidth, CPConfig::screenHeight, CPConfig::screenBPP, CPConfig::fullScreen,
                   CPConfig::bloom};
        CPConfig::screenWidth = 64;
        CPConfig::screenHeight = 48;
        CPConfig::screenBPP = 32;
        CPConfig::fullScreen = 0;
        CPConfig::bloom = 0;
        m_recorder = std::make_shared<Platform::GfxRecorder>();
        Platform::GfxBackend::Install(m_recorder.get());
        CPLog::SetSink([this](int, const std::string& message) { m_log.push_back(message); });
        PutEffect("shad.fx", kPlainEffect);
        new CPMaterialCache;
    }

    void TearDown() override
    {
        TakeDownRenderer(m_renderer);
        CPLog::SetSink({});
        CPConfig::screenWidth = m_saved[0];
        CPConfig::screenHeight = m_saved[1];
        CPConfig::screenBPP = m_saved[2];
        CPConfig::fullScreen = m_saved[3];
        CPConfig::bloom = m_saved[4];
    }

    static void PutEffect(const std::string& name, const std::string& text)
    {
        TempWorkingFolder::PutFile("Data/Effects/" + name, text);
    }
    static void PutTexture(const std::string& name, const std::string& bytes)
    {
        TempWorkingFolder::PutFile("Data/Textures/" + name, bytes);
    }
    // A 1 x 1 TGA of one opaque colour.
    static std::string Tga(unsigned char b, unsigned char g, unsigned char r)
    {
        return TgaImage(1, 1, {0xFF000000u | r << 16 | g << 8 | b});
    }
    // A 32-bit TGA of A8R8G8B8 pixels, top row first.
    static std::string TgaImage(int width, int height, const std::vector<std::uint32_t>& pixels)
    {
        return TgaBytes(width, height, pixels);
    }

    // A new renderer; Start is up to the test.
    CPRender& MakeRenderer()
    {
        m_renderer = MakeManaged<CPRender>();
        return *m_renderer;
    }
    CPRender& StartedRenderer()
    {
        CPRender& renderer = MakeRenderer();
        EXPECT_TRUE(renderer.Start());
        return renderer;
    }

    bool Logged(const std::string& start) const
    {
        for (const std::string& line : m_log) {
            if (line.rfind(start, 0) == 0)
                return true;
        }
        return false;
    }

    std::shared_ptr<Platform::GfxRecorder> m_recorder;
    CPPtr<CPRender> m_renderer;
    std::vector<std::string> m_log;

private:
    TempWorkingFolder m_folder;
    std::array<int, 5> m_saved{};
};
