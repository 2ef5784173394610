// The whole start of the game as a player's launch pays it, against a bare
// SDL2 + GL window program built from bench/BareWindow.cpp: both started as
// processes, turn about, under the same display. Times: launch to exit, and
// launch to the first frame shown (each program prints the moment with
// TOWER_TIME_SHOWN). Needs a display (scripts/bench runs it under Xvfb).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Targets.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Launch {
  bool ok = false;
  std::string error;
  double wholeMs = 0;  // launch to exit
  double shownMs = 0;  // launch to the frame on screen
};

// Runs `argv` with stdout dropped and stderr read for the "shown at N ns" line.
Launch Run(const std::vector<std::string>& argv) {
  Launch out;
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    out.error = "pipe failed";
    return out;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = 0;
  const Clock::time_point start = Clock::now();
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    ::close(pipeFds[0]);
    out.error = "cannot start " + argv[0] + ": " + std::system_category().message(spawned);
    return out;
  }
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    if (n < 0 && errno != EINTR) break;
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const Clock::time_point end = Clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    out.error = argv[0] + " failed: " + text.substr(0, 300);
    return out;
  }
  const std::size_t at = text.rfind("shown at ");
  long long shownNs = 0;
  if (at == std::string::npos || std::sscanf(text.c_str() + at, "shown at %lld ns", &shownNs) != 1) {
    out.error = argv[0] + " did not say when its frame was shown";
    return out;
  }
  const long long startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
  out.ok = true;
  out.wholeMs = std::chrono::duration<double, std::milli>(end - start).count();
  out.shownMs = static_cast<double>(shownNs - startNs) / 1e6;
  return out;
}

std::filesystem::path g_dataDir;

std::vector<std::string> Bare() { return {TOWER_BARE_WINDOW}; }
std::vector<std::string> Game() { return {TOWER_GAME, "--mute", "--frames", "1", "--data-dir", g_dataDir.string()}; }

// One repetition: the bare program and the game, one after the other, in
// turns (which goes first alternates, so neither always meets a busier machine).
void BM_Start(benchmark::State& state) {
  static int turn = 0;
  for (auto _ : state) {
    const bool bareFirst = (turn++ % 2) == 0;
    Launch bare, game;
    if (bareFirst) bare = Run(Bare());
    game = Run(Game());
    if (!bareFirst) bare = Run(Bare());
    if (!bare.ok || !game.ok) {
      state.SkipWithError((bare.ok ? game.error : bare.error).c_str());
      return;
    }
    state.SetIterationTime(game.wholeMs / 1000.0);
    state.counters["bare_ms"] = bare.wholeMs;
    state.counters["bare_shown_ms"] = bare.shownMs;
    state.counters["game_ms"] = game.wholeMs;
    state.counters["game_shown_ms"] = game.shownMs;
  }
}
BENCHMARK(BM_Start)->UseManualTime()->Iterations(1)->Repetitions(15)->DisplayAggregatesOnly(true)->Unit(
    benchmark::kMillisecond);

void ReportTargets(bench::TargetReporter& r) {
  const double bare = r.Counter("BM_Start", "", "bare_ms"), game = r.Counter("BM_Start", "", "game_ms");
  const double bareShown = r.Counter("BM_Start", "", "bare_shown_ms");
  const double gameShown = r.Counter("BM_Start", "", "game_shown_ms");
  std::printf("\n== figures ==\n");
  r.Figure("start, bare window process", bare, "ms", 1);
  r.Figure("start, bare window first swap", bareShown, "ms", 1);
  r.Figure("start, tower --mute --frames 1 process", game, "ms", 1);
  r.Figure("start, tower first frame shown", gameShown, "ms", 1);
  std::printf("\n== targets ==\n");
  r.RatioAtMost("start whole process tower/bare", game, bare, 1.25);
  r.RatioAtMost("start first frame tower/bare", gameShown, bareShown, 1.5);
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("TOWER_TIME_SHOWN", "1", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // A returning player's data folder: the first start writes the save.
  g_dataDir = std::filesystem::temp_directory_path() / ("tower-bench-start-" + std::to_string(::getpid()));
  std::filesystem::create_directories(g_dataDir);
  // Warm up the file cache and the GL driver's shader cache, for both alike.
  for (int i = 0; i < 2; ++i) {
    const Launch b = Run(Bare()), g = Run(Game());
    if (!b.ok || !g.ok) std::fprintf(stderr, "warm-up: %s\n", (b.ok ? g.error : b.error).c_str());
  }
  bench::TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  ReportTargets(reporter);
  std::error_code ec;
  std::filesystem::remove_all(g_dataDir, ec);
  return reporter.Failures() == 0 ? 0 : 1;
}
