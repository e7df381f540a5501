// Platform-internal: a pixel shader of the GL device, the program made of the fixed-function
// vertex stage and the shader's code.
#pragma once

#include <memory>

#include "Platform/Gfx.h"
#include "Platform/Gfx/GL/GlContext.h"
#include "Platform/Gfx/GL/GlFixedFunction.h"

namespace Platform {

class GlPixelShader final : public GfxPixelShader {
public:
    GlPixelShader(std::shared_ptr<GlContext> context, std::shared_ptr<GfxResourceHome> home,
                  std::unique_ptr<GlProgram> program)
        : m_context(std::move(context)), m_home(std::move(home)), m_program(std::move(program))
    {
    }
    ~GlPixelShader() override;

    GfxPool Pool() const override { return GfxPool::Managed; }
    const GfxResourceHome* Home() const override { return m_home.get(); }
    GlProgram& Program() { return *m_program; }

private:
    std::shared_ptr<GlContext> m_context;
    std::shared_ptr<GfxResourceHome> m_home;
    std::unique_ptr<GlProgram> m_program;
};

}  // namespace Platform
