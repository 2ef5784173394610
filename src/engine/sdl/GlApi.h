// OpenGL entry points, loaded through SDL so one binary runs on GL 3.3 core,
// GL ES 3 and GL 2.1 drivers, and the shader/program helpers shared by the drawers.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

#include <string>

namespace engine::sdl {

enum class GlFlavour { Core33, Es3, Legacy21 };

// Every function the front end calls. Prototypes only give the types; the
// pointers come from SDL_GL_GetProcAddress for the current context.
// clang-format off
#define TOWER_GL_FUNCTIONS(X)                                                                  \
  X(GetString) X(GetIntegerv) X(Viewport) X(ClearColor) X(Clear) X(Enable) X(Disable)          \
  X(BlendFuncSeparate) X(DepthFunc) X(DepthMask) X(Finish) X(ReadPixels) X(PixelStorei)        \
  X(Scissor)                                                                                   \
  X(GenTextures) X(DeleteTextures) X(BindTexture) X(TexImage2D) X(TexSubImage2D)               \
  X(TexParameteri) X(ActiveTexture)                                                            \
  X(CreateShader) X(ShaderSource) X(CompileShader) X(GetShaderiv) X(GetShaderInfoLog)          \
  X(DeleteShader) X(CreateProgram) X(AttachShader) X(BindAttribLocation) X(LinkProgram)        \
  X(GetProgramiv) X(GetProgramInfoLog) X(DeleteProgram) X(UseProgram) X(GetUniformLocation)    \
  X(Uniform1i) X(Uniform1f) X(Uniform3f) X(UniformMatrix4fv)                                   \
  X(GenBuffers) X(DeleteBuffers) X(BindBuffer) X(BufferData) X(VertexAttribPointer)            \
  X(EnableVertexAttribArray) X(DisableVertexAttribArray) X(DrawElements)
// clang-format on

// Present on GL 3.3 and ES 3 only (may stay null on GL 2.1).
// clang-format off
#define TOWER_GL_OPTIONAL_FUNCTIONS(X)                                                         \
  X(GenVertexArrays) X(BindVertexArray) X(DeleteVertexArrays)                                  \
  X(GenFramebuffers) X(BindFramebuffer) X(FramebufferTexture2D) X(FramebufferRenderbuffer)    \
  X(CheckFramebufferStatus) X(DeleteFramebuffers) X(GenRenderbuffers) X(BindRenderbuffer)      \
  X(RenderbufferStorage) X(DeleteRenderbuffers)
// clang-format on

struct GlApi {
#define TOWER_GL_MEMBER(name) decltype(&::gl##name) name = nullptr;
  TOWER_GL_FUNCTIONS(TOWER_GL_MEMBER)
  TOWER_GL_OPTIONAL_FUNCTIONS(TOWER_GL_MEMBER)
#undef TOWER_GL_MEMBER

  GlFlavour flavour = GlFlavour::Core33;

  // Loads every entry point for the current context. False (with the missing
  // name in `error`) when a required one is absent.
  bool Load(GlFlavour f, std::string& error);

  // Compiles and links a program from shader bodies written with the macros
  // ATTR, VARY_OUT, VARY_IN, TEX and FRAG_OUT; attributes are bound to the
  // locations in `attributes` (null-terminated list, index = location).
  // Returns 0 (with the compiler's log in `error`) on failure.
  GLuint BuildProgram(const char* vertexBody, const char* fragmentBody, const char* const* attributes,
                      std::string& error) const;
};

}  // namespace engine::sdl
