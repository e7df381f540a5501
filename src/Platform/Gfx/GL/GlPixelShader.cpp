#include "Platform/Gfx/GL/GlPixelShader.h"

namespace Platform {

GlPixelShader::~GlPixelShader()
{
    if (m_context->MakeCurrent())
        m_program->Delete(m_context->Cache());
}

}  // namespace Platform
