/*
 * Sets up the GL resources and composes each picture: world, canvases, overlay scene, fade, then
 * the pause screen. StartInit lends the GL context to a worker, and the first Ready waits for it
 * and takes the context back. Until then this thread must make no GL calls and leave the build
 * results alone.
 */
#include "engine/sdl/Drawing.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine::sdl {

// The worker uses this object, and deleting needs the context on this thread.
Drawing::~Drawing() {
  Settle();
  if (vertexArray) gl.DeleteVertexArrays(1, &vertexArray);
}

bool Drawing::StartInit(SDL_Window* window, SDL_GLContext context, FontFiles fonts, std::string& error) {
  fonts_ = std::move(fonts);
  // Queued quads still point at the old glyphs, so they are drawn before the atlas is emptied.
  atlas.beforeReset = [this] { quads.Flush(); };
  window_ = window;
  context_ = context;
  // A context can be current on only one thread at a time.
  SDL_GL_MakeCurrent(window, nullptr);
  builder_ = SDL_CreateThread(&Drawing::BuildOnWorker, "gl-programs", this);
  if (builder_) return true;
  SDL_GL_MakeCurrent(window, context);
  built_ = Build(buildError_);
  for (const std::string& p : atlas.Problems()) Log::Error(p);
  error = buildError_;
  return built_;
}

bool Drawing::Ready() {
  // Settle clears builder_, so a failure is logged once.
  if (builder_) {
    Settle();
    for (const std::string& p : atlas.Problems()) Log::Error(p);
    if (!built_) {
      Log::Error("cannot set up drawing: " + buildError_);
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  }
  return built_;
}

void Drawing::Frame(engine::Scene& scene, int w, int h, bool paused, engine::Scene* overlay, float fade,
                    float worldFraction) {
  if (!Ready()) return;
  gl.Enable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: at 0.5 it gives 0.5 + 0.5 =
  // 1, not 0.75.
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  const float k = std::min(worldFraction, 1.0f);
  const int fw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * k)));
  const int fh = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * k)));
  // If the target cannot be used, the world goes straight to the screen.
  if (worldFraction <= 1.0f && worldTarget.Begin(fw, fh)) {
    world.Draw(scene, fw, fh);
    worldTarget.End(w, h);
  } else {
    gl.Viewport(0, 0, w, h);
    world.Draw(scene, w, h);
  }
  canvas.Draw(scene, w, h);
  if (overlay) canvas.Draw(*overlay, w, h);
  if (fade > 0) DrawFade(w, h, fade);
  if (paused) canvas.DrawOverlay("Paused", w, h);
  textures.Collect();
}

void Drawing::DrawFade(int w, int h, float alpha) {
  float proj[16];
  OrthoMatrix(0, static_cast<float>(w), 0, static_cast<float>(h), -1, 1, proj);
  quads.Begin(proj);
  const engine::Vec2 half{static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f};
  const engine::Color c{0.04f, 0.04f, 0.08f, alpha};
  canvas.Shape(half, half, 0, c, c, 0, 1);
  quads.Flush();
}

bool Drawing::Build(std::string& error) {
  // Core and ES contexts need a vertex array bound; one serves for everything.
  if (gl.flavour != GlFlavour::Legacy21) {
    gl.GenVertexArrays(1, &vertexArray);
    gl.BindVertexArray(vertexArray);
  }
  // Must precede quads.Init, which is given the indices.
  indices.Init(gl);
  atlas.Init(std::move(fonts_));
  return quads.Init(gl, indices, error) && world.Init(error);
}

int Drawing::BuildOnWorker(void* self) {
  auto* d = static_cast<Drawing*>(self);
  SDL_GL_MakeCurrent(d->window_, d->context_);
  d->built_ = d->Build(d->buildError_);
  // Released before the thread ends, so that Settle can claim it.
  SDL_GL_MakeCurrent(d->window_, nullptr);
  return 0;
}

void Drawing::Settle() {
  if (!builder_) return;
  SDL_WaitThread(builder_, nullptr);
  builder_ = nullptr;
  SDL_GL_MakeCurrent(window_, context_);
}

}  // namespace engine::sdl
