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

// One frame in the window with the tower standing and the base sliding:
// events, the engine's frame, drawing (finished) and the swap.
void BM_DrawFrame(benchmark::State& state) {
  const int blocks = static_cast<int>(state.range(0));
  bench::GameProcess process("draw");
  engine::Engine engine;
  RegisterScenes(engine);
  bench::TowerRig rig(engine);

  enum class Phase { Build, WarmUp, Measure, Done };
  Phase phase = Phase::Build;
  int warmFrames = 0;
  std::string error;
  g_stats = DrawStats{};
  const engine::sdl::WindowOptions window = BenchWindow();
  const int code = engine::sdl::RunWindow(engine, window, [&](engine::Engine&) {
    switch (phase) {
      case Phase::Build:
        // Built between two frames of the window, so building draws nothing.
        if (!rig.StartRound(false) || !rig.Build(blocks)) {
          error = "the tower fell after " + std::to_string(rig.Landed()) + " blocks";
          return false;
        }
        phase = Phase::WarmUp;
        return true;
      case Phase::WarmUp:
        // Texture uploads and the glyph atlas settle in the first frames.
        rig.KeepRoundAlive();
        if (++warmFrames < 90) return true;
        phase = Phase::Measure;
        [[fallthrough]];
      case Phase::Measure:
        rig.KeepRoundAlive();
        if (state.KeepRunning()) return true;
        phase = Phase::Done;
        return false;
      case Phase::Done:
        break;
    }
    return false;
  });
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (code != 0 || phase != Phase::Done) {
    state.SkipWithError("the window closed before the frames were measured");
    return;
  }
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
    ->Iterations(600)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The anchor of the window frame: a bare window of the same size and GL
// context that draws one textured quad over the whole window each frame,
// finishes it and swaps, as the game's frame does with its drawing.
void BM_BareQuadFrame(benchmark::State& state) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  const engine::sdl::WindowOptions o = BenchWindow();
  SDL_Window* window = SDL_CreateWindow("bare quad", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  engine::sdl::GlApi gl;
  std::string error;
  if (!context || !gl.Load(engine::sdl::GlFlavour::Core33, error)) {
    state.SkipWithError(error.empty() ? SDL_GetError() : error.c_str());
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    return;
  }
  if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);  // as the game asks
  const char* attributes[] = {"pos", nullptr};
  const GLuint program = gl.BuildProgram(
      "ATTR vec2 pos; VARY_OUT vec2 uv; void main() { uv = pos * 0.5 + 0.5; gl_Position = vec4(pos, 0.0, 1.0); }",
      "VARY_IN vec2 uv; uniform sampler2D tex; void main() { FRAG_OUT = TEX(tex, uv); }", attributes, error);
  // A 256x256 texture of the kind the game tiles: a checker of two colours.
  std::vector<std::uint32_t> pixels(256 * 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) pixels[y * 256 + x] = ((x / 32 + y / 32) % 2) ? 0xFF3A6AE8u : 0xFF34B1F2u;
  }
  GLuint texture = 0, vbo = 0, vao = 0;
  gl.GenTextures(1, &texture);
  gl.BindTexture(GL_TEXTURE_2D, texture);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  if (gl.GenVertexArrays) {
    gl.GenVertexArrays(1, &vao);
    gl.BindVertexArray(vao);
  }
  const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  const std::uint32_t order[] = {0, 1, 2, 2, 1, 3};
  GLuint ibo = 0;
  gl.GenBuffers(1, &vbo);
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
  gl.BufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  gl.GenBuffers(1, &ibo);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof order, order, GL_STATIC_DRAW);
  gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  gl.EnableVertexAttribArray(0);
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  for (auto _ : state) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    gl.Viewport(0, 0, w, h);
    gl.ClearColor(0.1f, 0.1f, 0.2f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.UseProgram(program);
    gl.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    gl.Finish();
    SDL_GL_SwapWindow(window);
  }
  if (program == 0) state.SkipWithError(("the quad's shader failed: " + error).c_str());
  gl.DeleteBuffers(1, &vbo);
  gl.DeleteBuffers(1, &ibo);
  gl.DeleteTextures(1, &texture);
  if (vao) gl.DeleteVertexArrays(1, &vao);
  if (program) gl.DeleteProgram(program);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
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
  }
  r.Figure("bare window, one textured full-screen quad", r.Seconds("BM_BareQuadFrame"), "ms", 1e-3);
  r.Figure("start to first frame", r.Seconds("BM_StartToFirstFrame"), "ms", 1e-3);

  std::printf("\n== targets ==\n");
  r.RatioAtMost("draw 10000/10", r.Seconds("BM_DrawFrame", "blocks:10000"), r.Seconds("BM_DrawFrame", "blocks:10"),
                1.3);
  for (const char* size : {"blocks:10", "blocks:10000"}) {
    const std::string label = std::string("window frame/bare quad, ") + (size + 7) + " blocks";
    r.RatioAtMost(label.c_str(), r.Seconds("BM_DrawFrame", size), r.Seconds("BM_BareQuadFrame"), 1.5);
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
