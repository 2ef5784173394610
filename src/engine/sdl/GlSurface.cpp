#include "engine/sdl/GlSurface.h"

#ifndef __EMSCRIPTEN__
#include <EGL/egl.h>
#include <EGL/eglext.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace engine::sdl {
namespace {

constexpr ContextKind kContexts[] = {
    {GlFlavour::Core33, "gl33", 3, 3, SDL_GL_CONTEXT_PROFILE_CORE},
    {GlFlavour::Es3, "es3", 3, 0, SDL_GL_CONTEXT_PROFILE_ES},
    {GlFlavour::Legacy21, "gl21", 2, 1, 0},
};

}  // namespace

DriverThread LoadGlDriverAhead() {
#ifdef __EMSCRIPTEN__
  return {};  // the page's GL is the browser's, and there are no threads
#else
  try {
    return DriverThread(std::thread([] {
      const auto getPlatformDisplay =
          reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
      if (!getPlatformDisplay) return;
      EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      EGLint major = 0, minor = 0;
      // Left up: terminated, the driver could be unloaded before the window needs it.
      if (display != EGL_NO_DISPLAY) eglInitialize(display, &major, &minor);
    }));
  } catch (const std::system_error&) {
    return {};  // no thread to be had: the window loads the driver itself
  }
#endif
}

bool Surface::TryCreate(const ContextKind& k, const WindowOptions& o, int samples, std::string& error) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, k.major);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, k.minor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, k.profile);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // With the world in its own target, the screen itself needs no depth.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, o.adaptiveWorldScale ? 0 : 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window = SDL_CreateWindow("Tower", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(o.width, 1),
                            std::max(o.height, 1), flags);
  if (!window) {
    error = SDL_GetError();
    return false;
  }
  context = SDL_GL_CreateContext(window);
  if (!context || SDL_GL_MakeCurrent(window, context) != 0 || !gl.Load(k.flavour, error)) {
    if (error.empty()) error = SDL_GetError();
    Destroy();
    return false;
  }
  return true;
}

void Surface::Destroy() {
  if (context) SDL_GL_DeleteContext(context);
  if (window) SDL_DestroyWindow(window);
  context = nullptr;
  window = nullptr;
}

bool Surface::Create(const WindowOptions& o, std::string& error) {
  const char* forced = std::getenv("TOWER_GL");
  for (const ContextKind& k : kContexts) {
    if (forced && *forced && std::string(forced) != k.name) continue;
    std::string why;
    if (!TryCreate(k, o, 0, why)) {
      error += std::string(error.empty() ? "" : "; ") + k.name + ": " + why;
      continue;
    }
#ifdef __EMSCRIPTEN__
    // A canvas keeps the attributes of its first context: asking again for
    // multisampling would only set the same context up twice.
    return true;
#else
    const char* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
    const std::string r = renderer ? renderer : "";
    const bool software = r.find("llvmpipe") != std::string::npos || r.find("softpipe") != std::string::npos ||
                          r.find("SwiftShader") != std::string::npos;
    if (software) return true;
    Destroy();
    if (TryCreate(k, o, 4, why)) return true;
    if (TryCreate(k, o, 0, why)) return true;
    error += std::string(error.empty() ? "" : "; ") + k.name + ": " + why;
#endif
  }
  return false;
}

}  // namespace engine::sdl
