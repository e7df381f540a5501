/*
 * Finds or builds programs in two layers: compiled stages by their own key, and linked programs by
 * the pair of keys. States that share a vertex or pixel key therefore share that compiled stage.
 * Create must succeed before programs are asked for, since each failed build falls back to the
 * general program by dereferencing it.
 */
#include "Platform/Gfx/GL/GlProgramCache.h"

#include "Platform/Gfx/GL/GlShaderWriter.h"
#include "Platform/Gfx/GL/GlStateCache.h"
#include "Platform/Gfx/GfxDeviceCore.h"

namespace Platform {
namespace {
bool g_failGeneratedStages = false;
}  // namespace

void GlProgramCache::FailGeneratedStagesForTests(bool fail) { g_failGeneratedStages = fail; }

bool GlProgramCache::Create()
{
    // No log is asked for here; the caller learns of a failure from the result alone.
    m_generalVertex = GlGeneralVertexShader(nullptr);
    m_generalPixel = GlGeneralPixelShader(nullptr);
    if (m_generalVertex != 0 && m_generalPixel != 0)
        m_general = GlProgram::Link(m_generalVertex, m_generalPixel, nullptr);
    return m_general != nullptr;
}

void GlProgramCache::Delete(GlStateCache& cache)
{
    // Failed builds are null in this map and 0 in the stage maps. The null needs the check;
    // glDeleteShader ignores 0.
    for (auto& [key, program] : m_programs)
        if (program)
            program->Delete(cache);
    m_programs.clear();
    for (const auto& [key, shader] : m_vertexShaders)
        glDeleteShader(shader);
    m_vertexShaders.clear();
    for (const auto& [key, shader] : m_pixelShaders)
        glDeleteShader(shader);
    m_pixelShaders.clear();
    if (m_general)
        m_general->Delete(cache);
    m_general.reset();
    glDeleteShader(m_generalVertex);
    glDeleteShader(m_generalPixel);
    m_generalVertex = m_generalPixel = 0;
}

GlProgram& GlProgramCache::FixedFunction(const GlProgramKey& key)
{
    auto found = m_programs.find(key);
    if (found == m_programs.end()) {
        const GLuint vertex = VertexShader(key.vertex);
        const GLuint pixel = PixelShader(key.pixel);
        // The entry is made even on failure, so a broken state is neither compiled nor reported
        // again on each draw.
        found = m_programs.emplace(key, vertex != 0 && pixel != 0 ? Link(vertex, pixel) : nullptr).first;
    }
    return found->second ? *found->second : *m_general;
}

GLuint GlProgramCache::VertexShader(const GlVertexKey& key)
{
    auto found = m_vertexShaders.find(key);
    if (found == m_vertexShaders.end())
        found = m_vertexShaders.emplace(key, CompileGenerated(GL_VERTEX_SHADER, GlVertexSource(key))).first;
    return found->second;
}

GLuint GlProgramCache::PixelShader(const GlPixelKey& key)
{
    auto found = m_pixelShaders.find(key);
    if (found == m_pixelShaders.end())
        found = m_pixelShaders.emplace(key, CompileGenerated(GL_FRAGMENT_SHADER, GlPixelSource(key))).first;
    return found->second;
}

GLuint GlProgramCache::CompileGenerated(GLenum stage, const std::string& source)
{
    // This text is reported when the test switch skips the compiler, which would otherwise supply
    // the log.
    std::string errors = "refused for the test";
    const GLuint shader = g_failGeneratedStages ? 0 : GlCompileShader(stage, {source.c_str()}, &errors);
    if (shader == 0)
        GfxReport("a generated " + std::string(stage == GL_VERTEX_SHADER ? "vertex" : "pixel") +
                  " stage did not compile; its draws use the general program\n" + errors + source);
    return shader;
}

std::unique_ptr<GlProgram> GlProgramCache::Link(GLuint vertexShader, GLuint pixelShader)
{
    std::string errors;
    std::unique_ptr<GlProgram> program = GlProgram::Link(vertexShader, pixelShader, &errors);
    // Pixel shaders link through here as well, so their programs are included in the count.
    if (program)
        ++m_built;
    else
        GfxReport("a generated program did not link; its draws use the general program\n" + errors);
    return program;
}

}  // namespace Platform
