// Everything the window draws with: the shader programs (built on a worker
// thread while the first frame is made), the glyph atlas, the textures, and
// the world and canvas drawers.
#pragma once

#include <SDL.h>

#include <string>

#include "engine/core/Scene.h"
#include "engine/sdl/CanvasDrawer.h"
#include "engine/sdl/GlApi.h"
#include "engine/sdl/GlyphAtlas.h"
#include "engine/sdl/QuadBatch.h"
#include "engine/sdl/RenderScale.h"
#include "engine/sdl/TextureCache.h"
#include "engine/sdl/WorldDrawer.h"

namespace engine::sdl {

// Everything that draws; destroyed before the GL context goes.
struct Drawing {
  explicit Drawing(const GlApi& gl)
      : gl(gl), atlas(gl), textures(gl), world(gl, indices, quads, atlas, textures), canvas(quads, atlas, textures) {}
  const GlApi& gl;
  QuadIndices indices;
  QuadBatch quads;
  GlyphAtlas atlas;
  TextureCache textures;
  WorldDrawer world;
  CanvasDrawer canvas;
  WorldTarget worldTarget{gl};
  GLuint vertexArray = 0;

  ~Drawing();

  // The shader programs and the glyph atlas are set up on a worker thread
  // that holds the GL context meanwhile, so the scene's first frame is made
  // alongside; the first Frame takes the context back. False when they
  // cannot be built here and now (no thread to be had and the build failed).
  bool StartInit(SDL_Window* window, SDL_GLContext context, FontFiles fonts, std::string& error);

  // Has the context on this thread and the programs built; logs and ends the run when they could not be.
  bool Ready();

  // `worldFraction` up to 1: the world drawn into its own target with that
  // share of the pixels along each side, stretched over the screen; the canvas
  // at full density. Above 1: the world straight onto the screen.
  void Frame(engine::Scene& scene, int w, int h, bool paused, engine::Scene* overlay = nullptr, float fade = 0,
             float worldFraction = 2);

  void DrawFade(int w, int h, float alpha);

 private:
  bool Build(std::string& error);

  static int BuildOnWorker(void* self);

  // Waits for the worker and takes the context back.
  void Settle();

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  SDL_Thread* builder_ = nullptr;
  FontFiles fonts_;
  bool built_ = false;
  std::string buildError_;
};

}  // namespace engine::sdl
