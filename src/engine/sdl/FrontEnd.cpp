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
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/AudioCues.h"
#include "engine/platform/FileTransfer.h"
#include "engine/platform/Platform.h"
#include "engine/render/ScreenFade.h"
#include "engine/sdl/Audio.h"
#include "engine/sdl/Drawing.h"
#include "engine/sdl/GlApi.h"
#include "engine/sdl/GlSurface.h"
#include "engine/sdl/GlyphAtlas.h"
#include "engine/sdl/KeyInput.h"
#include "engine/sdl/PointerInput.h"
#include "engine/sdl/QuadBatch.h"
#include "engine/sdl/RenderScale.h"
#include "engine/sdl/Screenshot.h"
#include "engine/sdl/TextureCache.h"
#include "engine/sdl/WorldDrawer.h"

namespace engine::sdl {
namespace {

bool OpenUrl(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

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
    DriverThread driver = LoadGlDriverAhead();          // joined on every way out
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
    driver.Join();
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
