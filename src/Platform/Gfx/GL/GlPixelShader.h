// Platform-internal: a pixel shader of the GL device: its compiled pixel stage, linked with the
// vertex stage generated for each fixed-function state it is drawn with (on first use), and with
// the general vertex stage as the fall-back.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>

#include "Platform/Gfx.h"
#include "Platform/Gfx/GL/GlContext.h"
#include "Platform/Gfx/GL/GlFixedFunction.h"
#include "Platform/Gfx/GL/GlFixedFunctionKey.h"

namespace Platform {

class GlProgramCache;

class GlPixelShader final : public GfxPixelShader {
public:
    // Takes the compiled pixel stage and its program with the general vertex stage.
    GlPixelShader(std::shared_ptr<GlContext> context, std::shared_ptr<GfxResourceHome> home, GLuint pixelStage,
                  std::unique_ptr<GlProgram> general);
    ~GlPixelShader() override;

    GfxPool Pool() const override { return GfxPool::Managed; }
    const GfxResourceHome* Home() const override { return m_home.get(); }
    // The shader with the vertex stage of a state; the general one where that did not build.
    GlProgram& ProgramFor(const GlVertexKey& key, GlProgramCache& programs);

private:
    std::shared_ptr<GlContext> m_context;
    std::shared_ptr<GfxResourceHome> m_home;
    GLuint m_pixelStage;
    std::unique_ptr<GlProgram> m_general;
    std::unordered_map<GlVertexKey, std::unique_ptr<GlProgram>, GlKeyHash> m_programs;  // null: failed
};

}  // namespace Platform
