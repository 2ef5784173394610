/*
 * Fills the table of OpenGL function pointers from the current context and turns shader bodies
 * into linked programs. Load has to succeed first: it records the dialect, and BuildProgram calls
 * through the loaded pointers and picks its headers by that dialect. Failures come back as text in
 * the caller's error string, and BuildProgram deletes whatever shaders or program it had made by
 * then.
 */
#include "engine/sdl/GlApi.h"

#include <SDL.h>

#include <vector>

namespace engine::sdl {
namespace {

// Each dialect gets the same shader bodies through a few macros.
const char* VertexHeader(GlFlavour f) {
  switch (f) {
    case GlFlavour::Core33:
      return "#version 330 core\n#define ATTR in\n#define VARY_OUT out\n";
    case GlFlavour::Es3:
      return "#version 300 es\nprecision highp float;\n#define ATTR in\n#define VARY_OUT out\n";
    case GlFlavour::Legacy21:
      break;
  }
  return "#version 120\n#define ATTR attribute\n#define VARY_OUT varying\n";
}

const char* FragmentHeader(GlFlavour f) {
  switch (f) {
    case GlFlavour::Core33:
      return "#version 330 core\n#define VARY_IN in\n#define TEX texture\nout vec4 fragColor;\n#define FRAG_OUT "
             "fragColor\n";
    case GlFlavour::Es3:
      // ES fragment shaders have no default float precision, so a body using plain floats would
      // not compile without the precision line.
      return "#version 300 es\nprecision highp float;\n#define VARY_IN in\n#define TEX texture\n"
             "out vec4 fragColor;\n#define FRAG_OUT fragColor\n";
    case GlFlavour::Legacy21:
      break;
  }
  // GLSL 1.20 has no user-declared outputs, so FRAG_OUT maps to the built-in gl_FragColor.
  return "#version 120\n#define VARY_IN varying\n#define TEX texture2D\n#define FRAG_OUT gl_FragColor\n";
}

}  // namespace

bool GlApi::Load(GlFlavour f, std::string& error) {
  flavour = f;
#define TOWER_GL_LOAD(name)                                                   \
  name = reinterpret_cast<decltype(name)>(SDL_GL_GetProcAddress("gl" #name)); \
  if (!name) {                                                                \
    error = "the OpenGL driver lacks gl" #name;                               \
    return false;                                                             \
  }
  // Stops at the first missing name, leaving the pointers after it unset.
  TOWER_GL_FUNCTIONS(TOWER_GL_LOAD)
#undef TOWER_GL_LOAD
#define TOWER_GL_LOAD_OPTIONAL(name) name = reinterpret_cast<decltype(name)>(SDL_GL_GetProcAddress("gl" #name));
  TOWER_GL_OPTIONAL_FUNCTIONS(TOWER_GL_LOAD_OPTIONAL)
#undef TOWER_GL_LOAD_OPTIONAL
  if (f != GlFlavour::Legacy21 && (!GenVertexArrays || !BindVertexArray || !DeleteVertexArrays)) {
    // Of the optional names only these three can fail the load; a null framebuffer pointer still
    // lets it succeed.
    error = "the OpenGL driver lacks vertex arrays";
    return false;
  }
  return true;
}

GLuint GlApi::BuildProgram(const char* vertexBody, const char* fragmentBody, const char* const* attributes,
                           std::string& error) const {
  auto compile = [&](GLenum type, const char* header, const char* body) -> GLuint {
    const GLuint s = CreateShader(type);
    // The header goes first because #version must precede the rest of the source.
    const char* parts[] = {header, body};
    ShaderSource(s, 2, parts, nullptr);
    CompileShader(s);
    GLint ok = 0;
    GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      GLint len = 0;
      GetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
      // The reported length includes the terminator; at least one zeroed byte keeps the log a
      // valid empty string when the driver reports 0.
      std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1), '\0');
      GetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
      error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
      DeleteShader(s);
      return 0;
    }
    return s;
  };
  const GLuint vs = compile(GL_VERTEX_SHADER, VertexHeader(flavour), vertexBody);
  if (!vs) return 0;
  const GLuint fs = compile(GL_FRAGMENT_SHADER, FragmentHeader(flavour), fragmentBody);
  if (!fs) {
    DeleteShader(vs);
    return 0;
  }
  const GLuint p = CreateProgram();
  AttachShader(p, vs);
  AttachShader(p, fs);
  // Locations take effect at link time, so this must precede LinkProgram. A list {"a", "b",
  // nullptr} puts a at 0 and b at 1.
  for (GLuint i = 0; attributes[i]; ++i) BindAttribLocation(p, i, attributes[i]);
  LinkProgram(p);
  // Attached shaders are only marked here; GL frees them along with the program.
  DeleteShader(vs);
  DeleteShader(fs);
  GLint ok = 0;
  GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    GetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1), '\0');
    GetProgramInfoLog(p, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string("shader link: ") + log.data();
    DeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace engine::sdl
