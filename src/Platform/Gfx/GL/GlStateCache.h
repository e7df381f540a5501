// Platform-internal: the GL state last sent, so that a state already in force is never sent
// again, and a count of the state calls that did go out. One per GL context; every GL state
// change of the device and its resources goes through it.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>

namespace Platform {

class GlStateCache {
public:
    static constexpr int kUnits = 8;
    // The texture unit resources bind to while uploading, apart from the drawing units.
    static constexpr int kUploadUnit = kUnits - 1;

    void Enable(GLenum capability, bool on);
    void DepthFunc(GLenum func);
    void DepthMask(bool write);
    void BlendFunc(GLenum source, GLenum dest);
    void BlendEquation(GLenum mode);
    void CullFace(GLenum face);
    void FrontFace(GLenum mode);
    void ColorMask(bool red, bool green, bool blue, bool alpha);
    void Viewport(GLint x, GLint y, GLsizei width, GLsizei height);
    void DepthRange(float nearValue, float farValue);
    // GL_UPPER_LEFT for textures (stored top row first), GL_LOWER_LEFT for the window; depth 0..1.
    void ClipOrigin(GLenum origin);
    void Scissor(GLint x, GLint y, GLsizei width, GLsizei height);
    void UseProgram(GLuint program);
    void BindVertexArray(GLuint array);
    void BindArrayBuffer(GLuint buffer);
    void BindElementBuffer(GLuint buffer);  // part of the bound vertex array's state
    void BindDrawFramebuffer(GLuint framebuffer);
    void BindReadFramebuffer(GLuint framebuffer);
    void BindTexture(int unit, GLuint texture);
    // Binds a texture on the upload unit and makes that unit active, for glTex* calls.
    void BindTextureForEdit(GLuint texture);
    void BindSampler(int unit, GLuint sampler);

    // A GL object is going away: forget it wherever it is bound.
    void ForgetTexture(GLuint texture);
    void ForgetBuffer(GLuint buffer);
    void ForgetProgram(GLuint program);

    // Other GL calls that count as state (uniforms, attribute pointers, attachments).
    void Count(std::uint64_t commands = 1) { m_commands += commands; }
    std::uint64_t Commands() const { return m_commands; }

private:
    void ActiveTexture(int unit);

    enum Capability { CapDepthTest, CapBlend, CapCullFace, CapScissorTest, CapDepthClamp, CapCount };
    static int CapabilityIndex(GLenum capability);

    // -1 and GL_NONE mean "not known": the first call always goes out.
    std::array<int, CapCount> m_enabled{-1, -1, -1, -1, -1};
    GLenum m_depthFunc = GL_NONE;
    int m_depthMask = -1;
    GLenum m_blendSource = GL_NONE, m_blendDest = GL_NONE;
    GLenum m_blendEquation = GL_NONE;
    GLenum m_cullFace = GL_NONE;
    GLenum m_frontFace = GL_NONE;
    int m_colorMask = -1;
    std::array<GLint, 4> m_viewport{-1, -1, -1, -1};
    std::array<float, 2> m_depthRange{-1.0f, -1.0f};
    GLenum m_clipOrigin = GL_NONE;
    std::array<GLint, 4> m_scissor{-1, -1, -1, -1};
    GLuint m_program = 0xFFFFFFFFu;
    GLuint m_vertexArray = 0xFFFFFFFFu;
    GLuint m_arrayBuffer = 0xFFFFFFFFu;
    GLuint m_elementBuffer = 0xFFFFFFFFu;
    GLuint m_drawFramebuffer = 0xFFFFFFFFu;
    GLuint m_readFramebuffer = 0xFFFFFFFFu;
    int m_activeUnit = -1;
    std::array<GLuint, kUnits> m_textures{};
    std::array<GLuint, kUnits> m_samplers{};
    std::uint64_t m_commands = 0;
};

}  // namespace Platform
