// Costs in the window: a frame with a standing tower of 10, 1,000 and 10,000
// blocks, and the time from the start of the set-up to the first frame on
// screen. Needs a display (scripts/bench runs it under Xvfb).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Targets.h"
#include "TowerRig.h"
#include "app/Flags.h"
#include "app/Runner.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Render.h"
#include "engine/sdl/FrontEnd.h"
#include "engine/sdl/GlApi.h"
#include "round/GameMain.h"
#include "scenes/Art.h"
#include "scenes/Scenes.h"
#include "state/RoundState.h"

namespace {

using Clock = std::chrono::steady_clock;

// The front end's own draw statistics (TOWER_DRAW_STATS): the drawing alone,
// finished on the GPU, and how many objects it visited and drew.
struct DrawStats {
  double drawMs = 0;
  double visited = 0;
  double drawn = 0;
  int lines = 0;
};
DrawStats g_stats;
SDL_LogOutputFunction g_defaultLog = nullptr;
void* g_defaultLogData = nullptr;

// Reads "draw X ms/frame, ...; visited N ..., drawn M, ..." lines; passes on the rest.
void CaptureLog(void* /*userdata*/, int category, SDL_LogPriority priority, const char* message) {
  double ms = 0;
  const char* visited = std::strstr(message, "visited ");
  const char* drawn = std::strstr(message, "drawn ");
  if (std::sscanf(message, "draw %lf ms/frame", &ms) == 1 && visited && drawn) {
    // The first report covers the first frame alone, set-up and all.
    if (g_stats.lines++ > 0) {
      g_stats.drawMs = ms;
      g_stats.visited = std::strtod(visited + 8, nullptr);
      g_stats.drawn = std::strtod(drawn + 6, nullptr);
    }
    return;
  }
  if (g_defaultLog) g_defaultLog(g_defaultLogData, category, priority, message);
}

engine::sdl::WindowOptions BenchWindow() {
  engine::sdl::WindowOptions o;
  o.width = 1280;
  o.height = 720;
  o.mute = true;
  o.frameSeconds = 1.0 / 60.0;
  o.ignoreRealPointer = true;
  return o;
}

// From the start of the program's set-up (flags read) to the first frame
// drawn and shown: the second call before a frame comes right after the
// first frame's swap. The seconds, or a negative number with `error`.
double StartToFirstFrame(std::string& error) {
  bench::GameProcess process("start");
  const Clock::time_point start = Clock::now();
  app::Options options;  // the lobby, as a player's start shows it
  options.dataDir = process.DataDir().string();
  if (!app::SetUpProcess(options, error)) return -1;
  engine::Engine engine;
  if (!app::PrepareEngine(engine, options, error)) return -1;
  int calls = 0;
  Clock::time_point shown{};
  engine::sdl::WindowOptions window = BenchWindow();
  std::optional<ArtAhead> art;
  window.onVideoStarted = [&art] { art.emplace(); };
  const int code = engine::sdl::RunWindow(engine, window, [&](engine::Engine&) {
    if (++calls < 2) return true;
    shown = Clock::now();
    return false;
  });
  engine::Log::SetFile("");  // the data folder goes with this run
  if (code != 0 || calls < 2) {
    error = "the window did not show a frame";
    return -1;
  }
  return std::chrono::duration<double>(shown - start).count();
}

// Each start runs in a child forked before this process has loaded anything
// of SDL or GL, so that every one pays what a real start pays (the driver's
// loading among it), and the median of a few says more than one start.
void BM_StartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    int link[2];
    if (::pipe(link) != 0) {
      state.SkipWithError("no pipe for the start's child");
      return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(link[0]);
      std::string error;
      const double seconds = StartToFirstFrame(error);
      char report[512];
      const int n = std::snprintf(report, sizeof report, "%.9f %s", seconds, error.c_str());
      const std::size_t length = n > 0 ? std::min<std::size_t>(static_cast<std::size_t>(n), sizeof report - 1) : 0;
      const bool sent = length > 0 && ::write(link[1], report, length) == static_cast<ssize_t>(length);
      ::_exit(sent ? 0 : 1);
    }
    ::close(link[1]);
    std::string report;
    char buffer[512];
    ssize_t got = 0;
    while (child > 0 && (got = ::read(link[0], buffer, sizeof buffer)) > 0) report.append(buffer, got);
    ::close(link[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the start's child did not report");
      return;
    }
    char* rest = nullptr;
    const double seconds = std::strtod(report.c_str(), &rest);
    if (seconds < 0) {
      const std::string why = rest && *rest == ' ' ? std::string(rest + 1) : report;
      state.SkipWithError(why.c_str());
      return;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_StartToFirstFrame)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// A bare window with a GL context of its own that draws one textured quad
// over the whole window each frame, finishes it and swaps, as the game's frame
// does with its drawing: the anchor of the window frame.
class BareQuad {
 public:
  BareQuad() = default;
  BareQuad(const BareQuad&) = delete;
  BareQuad& operator=(const BareQuad&) = delete;
  ~BareQuad() { Close(); }

  bool Open(int width, int height, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = SDL_GetError();
      return false;
    }
    videoUp_ = true;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = SDL_CreateWindow("bare quad", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    context_ = window_ ? SDL_GL_CreateContext(window_) : nullptr;
    if (!context_ || SDL_GL_MakeCurrent(window_, context_) != 0 || !gl_.Load(engine::sdl::GlFlavour::Core33, error)) {
      if (error.empty()) error = SDL_GetError();
      return false;
    }
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);  // as the game asks
    const char* attributes[] = {"pos", nullptr};
    program_ = gl_.BuildProgram(
        "ATTR vec2 pos; VARY_OUT vec2 uv; void main() { uv = pos * 0.5 + 0.5; gl_Position = vec4(pos, 0.0, 1.0); }",
        "VARY_IN vec2 uv; uniform sampler2D tex; void main() { FRAG_OUT = TEX(tex, uv); }", attributes, error);
    if (!program_) {
      error = "the quad's shader failed: " + error;
      return false;
    }
    // A 256x256 texture of the kind the game tiles: a checker of two colours.
    std::vector<std::uint32_t> pixels(256 * 256);
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) pixels[y * 256 + x] = ((x / 32 + y / 32) % 2) ? 0xFF3A6AE8u : 0xFF34B1F2u;
    }
    gl_.GenTextures(1, &texture_);
    gl_.BindTexture(GL_TEXTURE_2D, texture_);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl_.GenVertexArrays(1, &vao_);
    gl_.BindVertexArray(vao_);
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    const std::uint32_t order[] = {0, 1, 2, 2, 1, 3};
    gl_.GenBuffers(1, &vbo_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl_.BufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    gl_.GenBuffers(1, &ibo_);
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof order, order, GL_STATIC_DRAW);
    gl_.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    gl_.EnableVertexAttribArray(0);
    SDL_GL_GetDrawableSize(window_, &w_, &h_);
    return true;
  }

  // Needs this window's context current.
  void Frame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    gl_.Viewport(0, 0, w_, h_);
    gl_.ClearColor(0.1f, 0.1f, 0.2f, 1.0f);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
    gl_.UseProgram(program_);
    gl_.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    gl_.Finish();
    SDL_GL_SwapWindow(window_);
  }

  // Leaves no context current.
  void Close() {
    if (context_ && SDL_GL_MakeCurrent(window_, context_) == 0) {
      if (vbo_) gl_.DeleteBuffers(1, &vbo_);
      if (ibo_) gl_.DeleteBuffers(1, &ibo_);
      if (texture_) gl_.DeleteTextures(1, &texture_);
      if (vao_) gl_.DeleteVertexArrays(1, &vao_);
      if (program_) gl_.DeleteProgram(program_);
      SDL_GL_MakeCurrent(window_, nullptr);
    }
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    vbo_ = ibo_ = texture_ = vao_ = program_ = 0;
    context_ = nullptr;
    window_ = nullptr;
    videoUp_ = false;
  }

  SDL_Window* Window() const { return window_; }
  SDL_GLContext Context() const { return context_; }

 private:
  engine::sdl::GlApi gl_;
  bool videoUp_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  GLuint program_ = 0, texture_ = 0, vbo_ = 0, ibo_ = 0, vao_ = 0;
  int w_ = 0, h_ = 0;
};

// One frame in the window with the tower standing and the base sliding:
// events, the engine's frame, drawing (finished) and the swap. Beside it, in
// turns of a hundred frames, the bare quad in a window of the same size with
// a context of its own, timed the same way: on a shared machine the two
// separate runs were a second apart and the bare quad alone moved by half,
// so the ratio is taken only from frames that saw the same moments. The
// window whose turn it is is raised, so neither swaps into a covered window.
// The time is a game frame of its turns; the counters hold a frame of each
// and their ratio.
void BM_DrawFrame(benchmark::State& state) {
  constexpr int kTurn = 100;
  const int blocks = static_cast<int>(state.range(0));
  bench::GameProcess process("draw");
  engine::Engine engine;
  RegisterScenes(engine);
  bench::TowerRig rig(engine);
  bool built = false;
  std::string error;
  g_stats = DrawStats{};
  const engine::sdl::WindowOptions options = BenchWindow();
  engine::sdl::WindowRun run(engine, options, [&](engine::Engine&) {
    if (!built) {
      // Built between two frames of the window, so building draws nothing.
      built = true;
      if (!rig.StartRound(false) || !rig.Build(blocks)) {
        error = "the tower fell after " + std::to_string(rig.Landed()) + " blocks";
        return false;
      }
      return true;
    }
    rig.KeepRoundAlive();
    return true;
  });
  if (!run.Start()) {
    state.SkipWithError("the window did not open");
    run.Finish();
    return;
  }
  // Texture uploads and the glyph atlas settle in the first frames.
  bool running = true;
  for (int i = 0; running && i < 90; ++i) running = run.Step();
  SDL_Window* gameWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext gameContext = SDL_GL_GetCurrentContext();
  BareQuad bare;
  if (running && !bare.Open(options.width, options.height, error)) error = "the bare quad: " + error;
  if (running && error.empty()) {
    for (int i = 0; i < 10; ++i) bare.Frame();
  }
  auto turnTo = [](SDL_Window* window, SDL_GLContext context) {
    SDL_GL_MakeCurrent(window, context);
    SDL_RaiseWindow(window);
  };
  double gameSeconds = 0, bareSeconds = 0;
  std::int64_t frames = 0;
  if (running && error.empty()) {
    for (auto _ : state) {
      turnTo(gameWindow, gameContext);
      const Clock::time_point t0 = Clock::now();
      for (int i = 0; running && i < kTurn; ++i) running = run.Step();
      const Clock::time_point t1 = Clock::now();
      turnTo(bare.Window(), bare.Context());
      const Clock::time_point t2 = Clock::now();
      for (int i = 0; i < kTurn; ++i) bare.Frame();
      const Clock::time_point t3 = Clock::now();
      const double turn = std::chrono::duration<double>(t1 - t0).count();
      gameSeconds += turn;
      bareSeconds += std::chrono::duration<double>(t3 - t2).count();
      frames += kTurn;
      state.SetIterationTime(turn / kTurn);
      if (!running) break;
    }
  }
  bare.Close();
  SDL_GL_MakeCurrent(gameWindow, gameContext);  // the game's drawing is freed in its own context
  const int code = run.Finish();
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (code != 0 || !running) {
    state.SkipWithError("the window closed before the frames were measured");
    return;
  }
  state.counters["frame_ms"] = frames ? gameSeconds / static_cast<double>(frames) * 1e3 : -1;
  state.counters["bare_ms"] = frames ? bareSeconds / static_cast<double>(frames) * 1e3 : -1;
  state.counters["per_bare"] = bareSeconds > 0 ? gameSeconds / bareSeconds : -1;
  state.counters["blocks"] = static_cast<double>(bench::TowerBlocks(engine));
  // The camera follows the top of the tower, so every height shows the same picture.
  if (engine::Camera* cam = engine::Camera::Main(engine.CurrentScene())) {
    state.counters["camera_above_top"] = cam->GetTransform().Position().y - RoundOf(engine).gameMain.Blockhight;
  }
  if (g_stats.lines > 1) {
    state.counters["draw_ms"] = g_stats.drawMs;
    state.counters["visited"] = g_stats.visited;
    state.counters["drawn"] = g_stats.drawn;
  }
}
BENCHMARK(BM_DrawFrame)
    ->ArgName("blocks")
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(6)
    ->Repetitions(5)
    ->UseManualTime()
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The bare quad alone, as it was once timed against the game: only a figure.
void BM_BareQuadFrame(benchmark::State& state) {
  const engine::sdl::WindowOptions o = BenchWindow();
  BareQuad bare;
  std::string error;
  if (!bare.Open(o.width, o.height, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) bare.Frame();
}
BENCHMARK(BM_BareQuadFrame)
    ->Iterations(600)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void ReportTargets(bench::TargetReporter& r) {
  std::printf("\n== figures ==\n");
  const char* sizes[] = {"blocks:10", "blocks:1000", "blocks:10000"};
  for (const char* size : sizes) {
    const std::string label = std::string("window frame, ") + (size + 7) + " landed blocks";
    r.Figure(label.c_str(), r.Seconds("BM_DrawFrame", size), "ms", 1e-3);
    const double drawMs = r.Counter("BM_DrawFrame", size, "draw_ms");
    if (drawMs >= 0) {
      std::printf("  of which drawing = %.3g ms; objects visited %.0f, renderers drawn %.0f\n", drawMs,
                  r.Counter("BM_DrawFrame", size, "visited"), r.Counter("BM_DrawFrame", size, "drawn"));
    }
    const double bareMs = r.Counter("BM_DrawFrame", size, "bare_ms");
    if (bareMs >= 0) std::printf("  the bare quad in its turns = %.3g ms\n", bareMs);
  }
  const double bareAlone = r.Figure("bare window, one textured full-screen quad, alone", r.Seconds("BM_BareQuadFrame"),
                                    "ms", 1e-3);
  for (const char* size : {"blocks:10", "blocks:10000"}) {
    const double game = r.Seconds("BM_DrawFrame", size);
    if (game >= 0 && bareAlone > 0) {
      std::printf("window frame/bare quad, %s blocks, as timed in separate runs = %.3g\n", size + 7, game / bareAlone);
    }
  }
  r.Figure("start to first frame", r.Seconds("BM_StartToFirstFrame"), "ms", 1e-3);

  std::printf("\n== targets ==\n");
  r.RatioAtMost("draw 10000/10", r.Seconds("BM_DrawFrame", "blocks:10000"), r.Seconds("BM_DrawFrame", "blocks:10"),
                1.3);
  for (const char* size : {"blocks:10", "blocks:10000"}) {
    const std::string label = std::string("window frame/bare quad, ") + (size + 7) + " blocks";
    r.AtMost(label.c_str(), r.Counter("BM_DrawFrame", size, "per_bare"), 1.5);
  }
  r.AtMost("start to first frame", r.Seconds("BM_StartToFirstFrame"), 0.1, "ms", 1e-3);
}

}  // namespace

int main(int argc, char** argv) {
  // Drawing is finished every frame and reported each second by the front end.
  ::setenv("TOWER_DRAW_STATS", "1", 1);
  SDL_LogGetOutputFunction(&g_defaultLog, &g_defaultLogData);
  SDL_LogSetOutputFunction(&CaptureLog, nullptr);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::TargetReporter reporter;
  const std::string filter = benchmark::GetBenchmarkFilter();
  if (filter.empty() || filter == "." || filter == "all") {
    // The starts first and alone, while this process has loaded nothing of
    // SDL or GL for their children to inherit, whatever order the frames run in.
    benchmark::RunSpecifiedBenchmarks(&reporter, "BM_StartToFirstFrame");
    benchmark::RunSpecifiedBenchmarks(&reporter, "BM_DrawFrame|BM_BareQuadFrame");
  } else {
    benchmark::RunSpecifiedBenchmarks(&reporter);
  }
  benchmark::Shutdown();
  ReportTargets(reporter);
  return reporter.Failures() == 0 ? 0 : 1;
}
