/*
 * Keeps one linked program per vertex key beside a fixed pixel stage, borrowing vertex stages from
 * the program cache and owning the pixel stage and the programs.
 */
#include "Platform/Gfx/GL/GlPixelShader.h"

#include "Platform/Gfx/GL/GlProgramCache.h"

namespace Platform {

GlPixelShader::GlPixelShader(std::shared_ptr<GlContext> context, std::shared_ptr<GfxResourceHome> home,
                             GLuint pixelStage, std::unique_ptr<GlProgram> general)
    : m_context(std::move(context)), m_home(std::move(home)), m_pixelStage(pixelStage), m_general(std::move(general))
{
}

GlPixelShader::~GlPixelShader()
{
    // GL names can be deleted only with their context current.
    if (!m_context->MakeCurrent())
        return;
    GlStateCache& cache = m_context->Cache();
    for (auto& [key, program] : m_programs)
        if (program)
            program->Delete(cache);
    m_general->Delete(cache);
    glDeleteShader(m_pixelStage);
}

GlProgram& GlPixelShader::ProgramFor(const GlVertexKey& key, GlProgramCache& programs)
{
    auto found = m_programs.find(key);
    if (found == m_programs.end()) {
        const GLuint vertex = programs.VertexShader(key);
        // A failure is stored as null, so later draws go straight to the general program without
        // another attempt.
        found = m_programs.emplace(key, vertex != 0 ? programs.Link(vertex, m_pixelStage) : nullptr).first;
    }
    return found->second ? *found->second : *m_general;
}

}  // namespace Platform
