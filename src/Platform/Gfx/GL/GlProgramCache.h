// Platform-internal: the GL device's programs. A fixed-function state seen for the first time
// gets its vertex and pixel stages written from its keys, compiled and linked once; later draws
// of that state find the program by its keys, with no compile, no allocation and no text. A stage
// or program that does not build is remembered as failed, reported once through the graphics
// message sink, and its draws use the general program instead, which the device cannot do
// without.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "Platform/Gfx/GL/GlFixedFunction.h"
#include "Platform/Gfx/GL/GlFixedFunctionKey.h"

namespace Platform {

class GlStateCache;

class GlProgramCache {
public:
    GlProgramCache() = default;
    GlProgramCache(const GlProgramCache&) = delete;
    GlProgramCache& operator=(const GlProgramCache&) = delete;

    // Builds the general program; false when it does not build.
    bool Create();
    // Every GL object goes; called with the context current.
    void Delete(GlStateCache& cache);

    // The program generated for the keys, made on first use; the general one where it failed.
    GlProgram& FixedFunction(const GlProgramKey& key);
    // The vertex stage generated for a key, compiled on first use; 0 where it failed.
    GLuint VertexShader(const GlVertexKey& key);
    GLuint GeneralVertexShader() const { return m_generalVertex; }
    GlProgram& General() { return *m_general; }

    // Links a generated program and counts it; a failure is reported. Null when it failed.
    std::unique_ptr<GlProgram> Link(GLuint vertexShader, GLuint pixelShader);
    // Programs linked for states since the device was made (the general one not counted).
    std::uint64_t ProgramsBuilt() const { return m_built; }

    // Tests only: every generated stage fails to compile, as with a driver that refuses one.
    static void FailGeneratedStagesForTests(bool fail);

private:
    GLuint PixelShader(const GlPixelKey& key);
    // Compiles a generated stage; 0 on failure, which is reported.
    GLuint CompileGenerated(GLenum stage, const std::string& source);

    GLuint m_generalVertex = 0;
    GLuint m_generalPixel = 0;
    std::unique_ptr<GlProgram> m_general;
    std::unordered_map<GlVertexKey, GLuint, GlKeyHash> m_vertexShaders;
    std::unordered_map<GlPixelKey, GLuint, GlKeyHash> m_pixelShaders;
    std::unordered_map<GlProgramKey, std::unique_ptr<GlProgram>, GlKeyHash> m_programs;  // null: failed
    std::uint64_t m_built = 0;
};

}  // namespace Platform
