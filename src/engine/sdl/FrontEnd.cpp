#include "engine/sdl/FrontEnd.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/AudioCues.h"
#include "engine/platform/FileTransfer.h"
#include "engine/platform/Platform.h"
#include "engine/render/Fade.h"
#include "engine/sdl/Audio.h"
#include "engine/sdl/CanvasDrawer.h"
#include "engine/sdl/Gl.h"
#include "engine/sdl/GlyphAtlas.h"
#include "engine/sdl/KeyInput.h"
#include "engine/sdl/Png.h"
#include "engine/sdl/PointerInput.h"
#include "engine/sdl/QuadBatch.h"
#include "engine/sdl/RenderScale.h"
#include "engine/sdl/TextureCache.h"
#include "engine/sdl/WorldDrawer.h"

namespace engine::sdl {
namespace {

struct ContextKind {
  GlFlavour flavour;
  const char* name;
  int major, minor, profile;
};

constexpr ContextKind kContexts[] = {
    {GlFlavour::Core33, "gl33", 3, 3, SDL_GL_CONTEXT_PROFILE_CORE},
    {GlFlavour::Es3, "es3", 3, 0, SDL_GL_CONTEXT_PROFILE_ES},
    {GlFlavour::Legacy21, "gl21", 2, 1, 0},
};

// The window and its GL context, created together: some drivers tie a
// window to the kind of context it was made for, so each try gets a new one.
struct Surface {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GlApi gl;

  ~Surface() { Destroy(); }

  bool TryCreate(const ContextKind& k, const WindowOptions& o, int samples, std::string& error) {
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

  void Destroy() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    context = nullptr;
    window = nullptr;
  }

  // GL 3.3 core, then GL ES 3, then GL 2.1; TOWER_GL=gl33|es3|gl21 picks one.
  // A plain context first: a software renderer pays for multisampling several
  // times over (and its first multisampled context alone costs ~200 ms), so
  // only a real GPU is asked again for one with multisampling.
  bool Create(const WindowOptions& o, std::string& error) {
    const char* forced = std::getenv("TOWER_GL");
    for (const ContextKind& k : kContexts) {
      if (forced && *forced && std::string(forced) != k.name) continue;
      std::string why;
      if (!TryCreate(k, o, 0, why)) {
        error += std::string(error.empty() ? "" : "; ") + k.name + ": " + why;
        continue;
      }
      const char* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
      const std::string r = renderer ? renderer : "";
      const bool software = r.find("llvmpipe") != std::string::npos || r.find("softpipe") != std::string::npos ||
                            r.find("SwiftShader") != std::string::npos;
      if (software) return true;
      Destroy();
      if (TryCreate(k, o, 4, why)) return true;
      if (TryCreate(k, o, 0, why)) return true;
      error += std::string(error.empty() ? "" : "; ") + k.name + ": " + why;
    }
    return false;
  }
};

bool OpenUrl(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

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

  ~Drawing() {
    Settle();
    if (vertexArray) gl.DeleteVertexArrays(1, &vertexArray);
  }

  // The shader programs and the glyph atlas are set up on a worker thread
  // that holds the GL context meanwhile, so the scene's first frame is made
  // alongside; the first Frame takes the context back. False when they
  // cannot be built here and now (no thread to be had and the build failed).
  bool StartInit(SDL_Window* window, SDL_GLContext context, FontFiles fonts, std::string& error) {
    fonts_ = std::move(fonts);
    atlas.beforeReset = [this] { quads.Flush(); };
    window_ = window;
    context_ = context;
    SDL_GL_MakeCurrent(window, nullptr);
    builder_ = SDL_CreateThread(&Drawing::BuildOnWorker, "gl-programs", this);
    if (builder_) return true;
    SDL_GL_MakeCurrent(window, context);
    built_ = Build(buildError_);
    for (const std::string& p : atlas.Problems()) Log::Error(p);
    error = buildError_;
    return built_;
  }

  // Has the context on this thread and the programs built; logs and ends the run when they could not be.
  bool Ready() {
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

  // `worldFraction` up to 1: the world drawn into its own target with that
  // share of the pixels along each side, stretched over the screen; the canvas
  // at full density. Above 1: the world straight onto the screen.
  void Frame(engine::Scene& scene, int w, int h, bool paused, engine::Scene* overlay = nullptr, float fade = 0,
             float worldFraction = 2) {
    if (!Ready()) return;
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const float k = std::min(worldFraction, 1.0f);
    const int fw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * k)));
    const int fh = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * k)));
    if (worldFraction <= 1.0f && worldTarget.Begin(fw, fh)) {
      world.Draw(scene, fw, fh);
      worldTarget.End(quads, w, h);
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

  void DrawFade(int w, int h, float alpha) {
    float proj[16];
    OrthoMatrix(0, static_cast<float>(w), 0, static_cast<float>(h), -1, 1, proj);
    quads.Begin(proj);
    const engine::Vec2 half{static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f};
    const engine::Color c{0.04f, 0.04f, 0.08f, alpha};
    canvas.Shape(half, half, 0, c, c, 0, 1);
    quads.Flush();
  }

 private:
  bool Build(std::string& error) {
    // Core and ES contexts need a vertex array bound; one serves for everything.
    if (gl.flavour != GlFlavour::Legacy21) {
      gl.GenVertexArrays(1, &vertexArray);
      gl.BindVertexArray(vertexArray);
    }
    indices.Init(gl);
    atlas.Init(std::move(fonts_));
    return quads.Init(gl, indices, error) && world.Init(error);
  }

  static int BuildOnWorker(void* self) {
    auto* d = static_cast<Drawing*>(self);
    SDL_GL_MakeCurrent(d->window_, d->context_);
    d->built_ = d->Build(d->buildError_);
    SDL_GL_MakeCurrent(d->window_, nullptr);
    return 0;
  }

  // Waits for the worker and takes the context back.
  void Settle() {
    if (!builder_) return;
    SDL_WaitThread(builder_, nullptr);
    builder_ = nullptr;
    SDL_GL_MakeCurrent(window_, context_);
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  SDL_Thread* builder_ = nullptr;
  FontFiles fonts_;
  bool built_ = false;
  std::string buildError_;
};

bool Screenshot(const GlApi& gl, int w, int h, const std::string& path, std::string& error) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.Finish();
  gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL's rows go bottom up, a PNG's top down.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = rgba.data() + static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) * 4;
    std::uint8_t* dst = rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 3;
    for (int x = 0; x < w; ++x) {
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  return WritePng(path, w, h, rgb, error);
}

}  // namespace

class WindowRun::Session {
 public:
  Session(engine::Engine& engine, const WindowOptions& o, const BeforeFrame& beforeFrame)
      : engine_(engine), o_(o), beforeFrame_(beforeFrame), windowedW_(o.width), windowedH_(o.height) {}

  ~Session() { Stop(); }

  int Run() {
    if (!Start()) return code_;
    while (Step()) {
    }
    return Finish();
  }

  bool Start() {
    fonts_ = FontFiles::FindInBackground(o_.fontPath);  // while the window opens
    engine::Input& input = engine_.GetInput();
    if (o_.forceHandheld) input.deviceType = engine::DeviceType::Handheld;
    const bool touch = input.deviceType != engine::DeviceType::Desktop;
    // Each drag once: in touch mode the mouse becomes fingers, otherwise fingers become the mouse.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, touch ? "1" : "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      TellStartFailure(std::string("cannot start the window: ") + SDL_GetError());
      code_ = 1;
      return false;
    }
    sdlUp_ = true;
    if (o_.onVideoStarted) o_.onVideoStarted();
    if (TTF_Init() != 0) Log::Error(std::string("text is not drawn: ") + TTF_GetError());
    if (!StartVideo()) {
      code_ = 1;
      return false;
    }
    StartLoop();
    return true;
  }

  // Writes the screenshot, if any, and closes everything; the exit code.
  int Finish() {
    // For the start-up benchmark: with --frames 1 this is right after the first frame was shown.
    if (std::getenv("TOWER_TIME_SHOWN")) {
      const auto ns =
          std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
      std::fprintf(stderr, "shown at %lld ns\n", static_cast<long long>(ns.count()));
    }
    if (drawing_ && !drawing_->Ready()) code_ = 1;
    if (!o_.screenshotPath.empty() && drawing_) {
      // Draw the final state once more (the shown buffer's content is gone after a swap).
      drawing_->Frame(engine_.CurrentScene(), w_, h_, false, &engine_.Overlay(), fade_.Alpha(), ShownFraction());
      std::string error;
      if (!Screenshot(drawing_->gl, w_, h_, o_.screenshotPath, error)) {
        Log::Error("--screenshot: " + error);
        code_ = 1;
      }
    }
    Stop();
    return code_;
  }

 private:
  // A player who started the game from a launcher never sees stderr: the
  // reason goes into a message box as well. Runs without a window and without
  // SDL_Init; where no box can be shown (no display at all) it returns at once.
  // Test drivers with no one to close it (offscreen, dummy) get the log line only.
  static void TellStartFailure(const std::string& why) {
    Log::Error(why);
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy")) return;
    const std::string text = "The game cannot start: " + why;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Tower", text.c_str(), nullptr);
  }

  void Stop() {
    if (drawing_) engine::UrlOpener::SetHandler(nullptr);
    if (sdlUp_ && !o_.leaveToExit) keys_.ClosePads();
    if (o_.leaveToExit) {
      // Deliberately not freed: the exit drops all of it at once.
      static_cast<void>(audio_.release());
      static_cast<void>(drawing_.release());
      static_cast<void>(surface_.release());
      sdlUp_ = false;
      return;
    }
    audio_.reset();
    drawing_.reset();
    surface_.reset();
    if (sdlUp_) {
      if (TTF_WasInit()) TTF_Quit();
      SDL_Quit();
      sdlUp_ = false;
    }
  }

  bool StartVideo() {
    surface_ = std::make_unique<Surface>();
    Surface& surface = *surface_;
    std::string error;
    if (!surface.Create(o_, error)) {
      TellStartFailure("cannot open an OpenGL window: " + error);
      return false;
    }
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);  // adaptive vsync where there is one
    auto glString = [&](GLenum what) {
      const auto* v = reinterpret_cast<const char*>(surface.gl.GetString(what));
      return std::string(v ? v : "?");
    };
    Log::Info("OpenGL: " + glString(GL_VERSION) + " on " + glString(GL_RENDERER));

    drawing_ = std::make_unique<Drawing>(surface.gl);
    if (!drawing_->StartInit(surface.window, surface.context, fonts_.get(), error)) {
      TellStartFailure("cannot set up drawing: " + error);
      return false;
    }
    audio_ = std::make_unique<Audio>();  // opens no device while muted
    audio_->SetMuted(o_.mute || engine::Preferences::GetString("mute", "0") == "1");
    engine::UrlOpener::SetHandler(&OpenUrl);
    return true;
  }

  void SetFullscreen(SDL_Window* w, bool on) {
    const bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (on == full) return;
    if (on) {
      SDL_GetWindowSize(w, &windowedW_, &windowedH_);
      SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
      SDL_SetWindowFullscreen(w, 0);
      // Not every window manager (or none at all) gives the old size back.
      if (windowedW_ > 0 && windowedH_ > 0) SDL_SetWindowSize(w, windowedW_, windowedH_);
    }
  }

  // Window, keyboard and pointer events; false when the window closes.
  bool PumpEvents(Surface& surface, Audio& audio) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          return false;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
          // A hidden browser tab counts as a lost focus.
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
              e.window.event == SDL_WINDOWEVENT_HIDDEN) {
            focused_ = false;
          }
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
            focused_ = true;
          }
          break;
        case SDL_KEYDOWN: {
          if (e.key.repeat) break;
          const SDL_Keycode k = e.key.keysym.sym;
          const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
          if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) {
            SetFullscreen(surface.window, !(SDL_GetWindowFlags(surface.window) & SDL_WINDOW_FULLSCREEN_DESKTOP));
          } else if (k == SDLK_m && !alt) {
            engine::AudioCues::SetMuted(!engine::AudioCues::Muted());
            audio.SetMuted(engine::AudioCues::Muted());
          } else if (!o_.ignoreRealPointer) {
            keys_.Handle(e);  // the game's keys: menus, pause and the key pointer
          }
          break;
        }
        case SDL_KEYUP:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
          if (!o_.ignoreRealPointer) keys_.Handle(e);
          break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
          keys_.Handle(e);
          break;
        case SDL_DROPFILE:
          // A file dropped onto the window: the lobby imports a save from it.
          if (e.drop.file) {
            if (engine::FileTransfer::onDrop) engine::FileTransfer::onDrop(e.drop.file);
            SDL_free(e.drop.file);
          }
          break;
        default:
          if (!o_.ignoreRealPointer) {
            const PointerInput::Use use = pointer_.Handle(e);
            if (use != PointerInput::Use::None) keys_.Controls().PointerUsed(use == PointerInput::Use::Press);
          }
          break;
      }
      if (e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN ||
          e.type == SDL_CONTROLLERBUTTONDOWN)
        audio.Gesture();
    }
    return true;
  }

  void StartLoop() {
    // Finite runs (screenshots, tools) are never held by a missing focus.
    automated_ = !o_.screenshotPath.empty() || o_.frames >= 0;
    // TOWER_DRAW_STATS: once a second, the drawing cost and what was culled (to stderr).
    stats_ = std::getenv("TOWER_DRAW_STATS") != nullptr;
    engine::AudioCues::Take();  // nothing from before the window opened
    engine::AudioCues::StartMuted(audio_->Muted());
    shownScene_ = engine_.CurrentScene().Name();
    last_ = SDL_GetPerformanceCounter();
    tick_ = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
  }

 public:
  // One frame; false once the run has ended.
  bool Step() {
    Surface& surface = *surface_;
    Drawing& drawing = *drawing_;
    Audio& audio = *audio_;
    engine::Input& input = engine_.GetInput();
    if (!(o_.frames < 0 || frames_ < o_.frames)) return false;
    if (!PumpEvents(surface, audio)) return false;
    int winW = 1, winH = 1;
    SDL_GetWindowSize(surface.window, &winW, &winH);
    SDL_GL_GetDrawableSize(surface.window, &w_, &h_);
    w_ = std::max(w_, 1);
    h_ = std::max(h_, 1);
    pointer_.SetScreen(winW, winH, w_, h_);
    input.screenWidth = w_;
    input.screenHeight = h_;
    input.safeArea = o_.safeArea;

    const bool paused = !focused_ && !automated_;
    if (paused) {
      if (!wasPaused_) {
        pointer_.Cancel();
        keys_.Controls().Cancel();
        audio.SetPaused(true);
        wasPaused_ = true;
        // A round shows its own pause menu; elsewhere the plain dimmed screen.
        menuPause_ = engine_.RequestPause(true);
      }
      drawing.Frame(engine_.CurrentScene(), w_, h_, !menuPause_, &engine_.Overlay(), 0, ShownFraction());
      SDL_GL_SwapWindow(surface.window);
#ifndef __EMSCRIPTEN__
      SDL_Delay(50);  // the browser already stops calling while its tab is hidden
#endif
      return true;
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    double dt = static_cast<double>(now - last_) * tick_;
    const double realDt = wasPaused_ ? 0.0 : dt;
    last_ = now;
    if (wasPaused_) {
      audio.SetPaused(false);
      wasPaused_ = false;
      dt = 1.0 / 60.0;  // the pause does not count as game time
    }
    if (o_.frameSeconds > 0) dt = o_.frameSeconds;
    dt = std::clamp(dt, 0.0, 0.1);

    pointer_.SetTouchMode(input.deviceType != engine::DeviceType::Desktop);
    pointer_.Apply(input);
    if (!o_.ignoreRealPointer) {
      engine::KeyControls::Clock clock;
      clock.nowUs = engine_.GetTime().nowUs;
      clock.frame = engine_.GetTime().frameCount;
      clock.paused = engine_.Paused();
      clock.togglePause = [this] { return engine_.RequestPause(!engine_.Paused()); };
      keys_.Controls().BeforeFrame(input, clock);
    }
    if (beforeFrame_ && !beforeFrame_(engine_)) return false;
    float step = static_cast<float>(dt);
    if (o_.atFrame && !o_.atFrame(engine_, step)) return false;
    dt = step;
    engine_.Frame(step);
    ++frames_;
    // Gamepads start once the first frame is out, off the way to the first picture.
    if (frames_ == 1) keys_.StartPads();
    if (audio.Muted() != engine::AudioCues::Muted()) audio.SetMuted(engine::AudioCues::Muted());
    for (const engine::AudioCue& cue : engine::AudioCues::Take()) audio.Play(cue.name, cue.pitch);
    // A change of scene (not the first one) comes in from dark; the pointer goes on as usual meanwhile.
    if (engine_.CurrentScene().Name() != shownScene_) {
      if (!shownScene_.empty()) fade_.Start();
      shownScene_ = engine_.CurrentScene().Name();
    }
    fade_.Advance(static_cast<float>(dt));
    drawing.world.SetMotion(
        {&engine_.Physics(), engine_.StepFraction(), &engine_.Particles(), engine_.Shake().Offset()});

    const Uint64 drawStart = SDL_GetPerformanceCounter();
    drawing.Frame(engine_.CurrentScene(), w_, h_, false, &engine_.Overlay(), fade_.Alpha(),
                  WorldFraction(winW, realDt));
    if (stats_) {
      drawing.gl.Finish();
      drawSeconds_ += static_cast<double>(SDL_GetPerformanceCounter() - drawStart) * tick_;
      ++statsFrames_;
      const double t = static_cast<double>(SDL_GetPerformanceCounter()) * tick_;
      if (t - statsStart_ >= 1.0) {
        const WorldStats& s = drawing.world.Stats();
        SDL_Log("draw %.2f ms/frame, %ld frames; visited %zu (%.0f us), drawn %zu, texts %zu, world draw calls %zu",
                1000.0 * drawSeconds_ / static_cast<double>(statsFrames_), statsFrames_, s.objectsVisited,
                s.collectMicros, s.renderersDrawn, s.textsDrawn, s.drawCalls);
        statsStart_ = t;
        drawSeconds_ = 0;
        statsFrames_ = 0;
      }
    }
    // The last frame of a recorded run is read before it is shown.
    if (!o_.screenshotPath.empty() && o_.frames >= 0 && frames_ >= o_.frames) return false;
    SDL_GL_SwapWindow(surface.window);
    return true;
  }

 private:
  // The world's share of the drawable along each side this frame.
  float WorldFraction(int windowW, double realSeconds) {
    if (!o_.adaptiveWorldScale) return kDirect;
    const float ratio = static_cast<float>(w_) / static_cast<float>(std::max(windowW, 1));
    if (ratio != deviceRatio_) {
      deviceRatio_ = ratio;
      renderScale_.Reset(ratio);
    } else {
      renderScale_.Frame(realSeconds);
    }
    return renderScale_.Fraction();
  }
  // The same without a new frame time (pauses, the last picture).
  float ShownFraction() const { return o_.adaptiveWorldScale ? renderScale_.Fraction() : kDirect; }
  // Above 1: the world drawn straight to the screen, not through its own target.
  static constexpr float kDirect = 2.0f;

  engine::Engine& engine_;
  const WindowOptions& o_;
  const BeforeFrame& beforeFrame_;
  PointerInput pointer_;
  KeyInput keys_;
  RenderScale renderScale_;
  float deviceRatio_ = 0;
  std::shared_future<FontFiles> fonts_;
  bool focused_ = true;
  int windowedW_, windowedH_;  // to return to after fullscreen

  std::unique_ptr<Surface> surface_;
  std::unique_ptr<Drawing> drawing_;  // before the context goes
  std::unique_ptr<Audio> audio_;
  bool sdlUp_ = false;
  int code_ = 0;
  bool automated_ = false, stats_ = false, wasPaused_ = false;
  Uint64 last_ = 0;
  double tick_ = 0, drawSeconds_ = 0, statsStart_ = 0;
  long frames_ = 0, statsFrames_ = 0;
  int w_ = 1, h_ = 1;
  engine::ScreenFade fade_;
  std::string shownScene_;
  bool menuPause_ = false;
};

int RunWindow(engine::Engine& engine, const WindowOptions& options, const BeforeFrame& beforeFrame) {
  WindowRun::Session session(engine, options, beforeFrame);
  return session.Run();
}

WindowRun::WindowRun(engine::Engine& engine, const WindowOptions& options, BeforeFrame beforeFrame)
    : options_(options),
      beforeFrame_(std::move(beforeFrame)),
      session_(std::make_unique<Session>(engine, options_, beforeFrame_)) {}
WindowRun::~WindowRun() = default;
bool WindowRun::Start() { return session_->Start(); }
bool WindowRun::Step() { return session_->Step(); }
int WindowRun::Finish() { return session_->Finish(); }

}  // namespace engine::sdl
