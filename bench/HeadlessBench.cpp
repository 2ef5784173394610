// Headless costs: a frame against tower height, a whole long round, and the
// save file. Run through scripts/bench, which also checks the targets.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Targets.h"
#include "TowerRig.h"
#include "engine/Engine.h"
#include "engine/physics/Physics.h"
#include "hud/UiController.h"
#include "persistence/MenueMain.h"
#include "state/RoundState.h"

namespace {

// One tower per size, kept between the calls Google Benchmark makes while it
// picks an iteration count: a 10,000-block tower takes a while to build.
struct CachedTower {
  int blocks = -1;
  std::unique_ptr<bench::GameProcess> process;
  std::unique_ptr<bench::TowerRig> rig;
};

CachedTower cache;

// Before the process ends, while everything the round uses still exists.
void ReleaseTower() {
  cache.rig.reset();
  cache.process.reset();
  cache.blocks = -1;
}

bench::TowerRig* TowerOf(int blocks, std::string& error) {
  if (cache.blocks == blocks && cache.rig) return cache.rig.get();
  ReleaseTower();
  cache.process = std::make_unique<bench::GameProcess>("frame");
  cache.rig = std::make_unique<bench::TowerRig>();
  if (!cache.rig->StartRound()) {
    error = "the Game scene has no round to build on";
    return nullptr;
  }
  if (!cache.rig->Build(blocks)) {
    error = "the tower fell after " + std::to_string(cache.rig->Landed()) + " blocks";
    return nullptr;
  }
  cache.blocks = blocks;
  return cache.rig.get();
}

// The anchor of the frame: Box2D alone, stepping a copy of the bodies live in
// the game's world at this tower height, with the game's fixed step and
// iterations, the bodies the sliding base carries moved by SetTransform before
// each step as the game moves them. No engine, no behaviours, no layout.
struct BareWorld {
  b2World world{b2Vec2(0, -9.81f)};
  std::vector<b2Body*> carried;
  float slide = 0;   // base speed, units a second
  float offset = 0;  // how far the base slid; it turns back, as the game's does
  std::int64_t accumulatorUs = 0;
};

std::unique_ptr<BareWorld> CopyOfLiveBodies(engine::Engine& engine) {
  const b2World& game = engine.Physics().NativeWorld();
  auto bare = std::make_unique<BareWorld>();
  bare->world.SetGravity(game.GetGravity());
  std::vector<std::pair<const b2Body*, b2Body*>> pairs;
  for (const b2Body* b = game.GetBodyList(); b; b = b->GetNext()) {
    if (!b->IsEnabled()) continue;
    b2BodyDef def;
    def.type = b->GetType();
    def.position = b->GetPosition();
    def.angle = b->GetAngle();
    def.linearVelocity = b->GetLinearVelocity();
    def.angularVelocity = b->GetAngularVelocity();
    def.gravityScale = b->GetGravityScale();
    def.fixedRotation = b->IsFixedRotation();
    def.bullet = b->IsBullet();
    def.awake = b->IsAwake();
    b2Body* copy = bare->world.CreateBody(&def);
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      b2FixtureDef fd;
      fd.shape = f->GetShape();
      fd.density = f->GetDensity();
      fd.friction = f->GetFriction();
      fd.restitution = f->GetRestitution();
      fd.isSensor = f->IsSensor();
      copy->CreateFixture(&fd);
    }
    pairs.emplace_back(b, copy);
  }
  // Which of them the base carries: those one game frame moves sideways alike.
  std::vector<b2Vec2> before;
  for (const auto& [g, c] : pairs) before.push_back(g->GetPosition());
  constexpr float kDt = 1.0f / 60.0f;
  engine.Frame(kDt);
  float baseDx = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const b2Vec2 d = pairs[i].first->GetPosition() - before[i];
    if (pairs[i].first->GetType() == b2_kinematicBody && d.x != 0.0f && d.y == 0.0f) baseDx = d.x;
  }
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const b2Vec2 d = pairs[i].first->GetPosition() - before[i];
    if (baseDx != 0.0f && std::fabs(d.x - baseDx) < 1e-4f && std::fabs(d.y) < 1e-4f)
      bare->carried.push_back(pairs[i].second);
  }
  bare->slide = baseDx / kDt;
  return bare;
}

// One per tower height, made once: the game's tower is rebuilt when another height ran in between.
std::map<int, std::unique_ptr<BareWorld>> bareWorlds;

// One frame of the anchor: the engine's clock (whole microseconds, a fixed
// step of 0.02 s), the carried bodies moved as the game's base moves them.
void BareFrame(BareWorld& bare) {
  constexpr std::int64_t kFrameUs = 16667, kStepUs = 20000;
  bare.accumulatorUs += kFrameUs;
  while (bare.accumulatorUs >= kStepUs) {
    bare.accumulatorUs -= kStepUs;
    if (std::fabs(bare.offset) > 3.0f) bare.slide = bare.offset > 0 ? -std::fabs(bare.slide) : std::fabs(bare.slide);
    const float dx = bare.slide * 0.02f;
    bare.offset += dx;
    for (b2Body* b : bare.carried) {
      b->SetTransform(b->GetPosition() + b2Vec2(dx, 0), b->GetAngle());
      if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
      for (b2ContactEdge* ce = b->GetContactList(); ce; ce = ce->next) ce->other->SetAwake(true);
    }
    bare.world.Step(0.02f, engine::PhysicsWorld::kVelocityIterations, engine::PhysicsWorld::kPositionIterations);
  }
}

// Frames of `first` and of `second` in turns of 100 each for every iteration,
// so that both see the same moments of a busy machine: the seconds each took
// in all and the frames each ran. An iteration's time is the first's turn.
template <class First, class Second>
std::tuple<double, double, std::int64_t> InTurns(benchmark::State& state, First first, Second second) {
  using Clock = std::chrono::steady_clock;
  constexpr int kTurn = 100;
  double firstSeconds = 0, secondSeconds = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    for (int i = 0; i < kTurn; ++i) first();
    const Clock::time_point t1 = Clock::now();
    for (int i = 0; i < kTurn; ++i) second();
    const Clock::time_point t2 = Clock::now();
    const double turn = std::chrono::duration<double>(t1 - t0).count();
    firstSeconds += turn;
    secondSeconds += std::chrono::duration<double>(t2 - t1).count();
    frames += kTurn;
    state.SetIterationTime(turn);
  }
  return {firstSeconds, secondSeconds, frames};
}

// One headless frame of 1/60 s with the tower standing and the base sliding:
// fixed steps (physics included), per-frame hooks, delayed actions and clips;
// beside it, in turns of a hundred frames, Box2D alone on a copy of the
// same live bodies, so both see the same moments of a busy machine. The time
// is the game's turn; the counters hold a frame of each and their ratio.
void BM_Frame(benchmark::State& state) {
  const int blocks = static_cast<int>(state.range(0));
  std::string error;
  bench::TowerRig* rig = TowerOf(blocks, error);
  if (!rig) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine::Engine& engine = rig->Engine();
  std::unique_ptr<BareWorld>& bare = bareWorlds[blocks];
  if (!bare) bare = CopyOfLiveBodies(engine);
  const std::size_t ticking = engine.TickingCount();
  const std::size_t bodies = engine.Physics().SimulatedBodyCount();
  const std::size_t objects = engine.CurrentScene().ObjectCount();
  const auto [gameSeconds, bareSeconds, frames] = InTurns(
      state, [&] { engine.Frame(1.0f / 60.0f); }, [&] { BareFrame(*bare); });
  // A steady tower must not start ticking or simulating more as it slides.
  if (engine.TickingCount() != ticking || engine.Physics().SimulatedBodyCount() != bodies ||
      RoundOf(engine).RoundOver()) {
    state.SkipWithError("the standing tower changed while it was measured");
    return;
  }
  state.counters["frame_us"] = frames ? gameSeconds / static_cast<double>(frames) * 1e6 : -1;
  state.counters["box2d_us"] = frames ? bareSeconds / static_cast<double>(frames) * 1e6 : -1;
  state.counters["per_box2d"] = bareSeconds > 0 ? gameSeconds / bareSeconds : -1;
  state.counters["blocks"] = static_cast<double>(bench::TowerBlocks(engine));
  state.counters["trimmed"] = rig->Trimmed();
  state.counters["ticking"] = static_cast<double>(ticking);
  state.counters["bodies"] = static_cast<double>(bodies);
  state.counters["box2d_bodies"] = bare->world.GetBodyCount();
  state.counters["carried"] = static_cast<double>(bare->carried.size());
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["proxies"] = engine.Physics().NativeWorld().GetProxyCount();
}
BENCHMARK(BM_Frame)
    ->ArgName("blocks")
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->MinTime(0.5)
    ->UseManualTime()
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// Flatness: a tower of 10,000 blocks and one of 100, each in its own engine,
// frames in turns so that both see the same moments of the machine. Built
// once, in one process: past the first few landings no setting a round keeps
// between rounds (the hint's count, the tip) changes what a frame does.
struct TowerPair {
  std::unique_ptr<bench::GameProcess> process;
  std::unique_ptr<bench::TowerRig> tall, low;
};
TowerPair pair;

void BM_TallBesideLow(benchmark::State& state) {
  if (!pair.process) {
    pair.process = std::make_unique<bench::GameProcess>("pair");
    for (auto [rig, blocks] : {std::pair{&pair.tall, 10000}, std::pair{&pair.low, 100}}) {
      *rig = std::make_unique<bench::TowerRig>();
      if (!(*rig)->StartRound() || !(*rig)->Build(blocks)) {
        state.SkipWithError(("no standing tower of " + std::to_string(blocks) + " blocks").c_str());
        return;
      }
    }
  }
  if (!pair.tall || !pair.low) {
    state.SkipWithError("the towers could not be built");
    return;
  }
  engine::Engine& tall = pair.tall->Engine();
  engine::Engine& low = pair.low->Engine();
  const auto [tallSeconds, lowSeconds, frames] = InTurns(
      state, [&] { tall.Frame(1.0f / 60.0f); }, [&] { low.Frame(1.0f / 60.0f); });
  if (RoundOf(tall).RoundOver() || RoundOf(low).RoundOver()) {
    state.SkipWithError("a standing tower changed while it was measured");
    return;
  }
  state.counters["tall_blocks"] = static_cast<double>(bench::TowerBlocks(tall));
  state.counters["low_blocks"] = static_cast<double>(bench::TowerBlocks(low));
  state.counters["tall_per_low"] = lowSeconds > 0 ? tallSeconds / lowSeconds : -1;
}
BENCHMARK(BM_TallBesideLow)->MinTime(0.5)->UseManualTime()->Repetitions(5)->DisplayAggregatesOnly(true);

// A whole round of 1,000 landings, headless: from loading "Game" to the last
// landing settled, with 30 frames of 1/60 s (half a second) after each landing.
void BM_Round1000(benchmark::State& state) {
  constexpr int kBlocks = 1000;
  constexpr int kFramesPerBlock = 30;
  int landed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto process = std::make_unique<bench::GameProcess>("round");
    auto rig = std::make_unique<bench::TowerRig>();
    state.ResumeTiming();
    if (!rig->StartRound()) {
      state.SkipWithError("the Game scene has no round to build on");
      return;
    }
    for (int i = 0; i < kBlocks; ++i) {
      rig->KeepRoundAlive();
      if (!rig->LandBlock()) break;
      rig->Run(kFramesPerBlock / 60.0);
    }
    landed = rig->Landed();
    state.PauseTiming();
    rig.reset();
    process.reset();
    state.ResumeTiming();
    if (landed != kBlocks) {
      state.SkipWithError(("the round ended after " + std::to_string(landed) + " blocks").c_str());
      return;
    }
  }
  state.counters["blocks"] = landed;
  state.counters["frames"] = kBlocks * kFramesPerBlock;
}
BENCHMARK(BM_Round1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->DisplayAggregatesOnly(true);

struct SaveRig {
  // The record of the lobby's first run: eight designs and four backgrounds, counted with their empty ends.
  SaveRig() : process("save") {
    using Assets::GameDatas;
    const savedrecord::ItemKind kinds[] = {{&GameDatas::buyedDesigns, &GameDatas::selectedMaterilaIndex, 8},
                                           {&GameDatas::buyedBackgrounds, &GameDatas::selectedBackgroundIndex, 4}};
    MenueMain::gameData = MenueMain::NewFirstRunRecord(kinds);
  }
  bench::GameProcess process;
};

// The real save: serialise, write a temporary file, fsync it, rename, fsync the folder.
void BM_Save(benchmark::State& state) {
  SaveRig rig;
  for (auto _ : state) {
    if (!MenueMain::SaveData()) {
      state.SkipWithError(("save failed: " + MenueMain::filestream.error).c_str());
      return;
    }
  }
  state.counters["bytes"] = static_cast<double>(MenueMain::filestream.bytes);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);

// The same steps without the two fsyncs, to show what the disk's flush costs.
// Not how the game saves: without them a crash can lose the save.
void BM_SaveWithoutFsync(benchmark::State& state) {
  SaveRig rig;
  const std::string path = MenueMain::SavePath();
  const std::string tmp = path + ".tmp";
  for (auto _ : state) {
    const std::vector<std::uint8_t> bytes = MenueMain::formatter.Serialize(*MenueMain::gameData);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
      state.SkipWithError("could not open the save file");
      return;
    }
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (::close(fd) != 0 || !written || std::rename(tmp.c_str(), path.c_str()) != 0) {
      state.SkipWithError("could not write the save file");
      return;
    }
  }
}
BENCHMARK(BM_SaveWithoutFsync)->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);

void BM_Load(benchmark::State& state) {
  SaveRig rig;
  if (!MenueMain::SaveData()) {
    state.SkipWithError("save failed");
    return;
  }
  for (auto _ : state) {
    auto loaded = MenueMain::LoadData();
    if (!loaded) {
      state.SkipWithError(("load failed: " + MenueMain::filestream.error).c_str());
      return;
    }
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);

void ReportTargets(bench::TargetReporter& r) {
  std::printf("\n== figures ==\n");
  const char* sizes[] = {"blocks:10", "blocks:100", "blocks:1000", "blocks:10000"};
  for (const char* size : sizes) {
    const std::string label = std::string("headless frame, ") + (size + 7) + " landed blocks";
    r.Figure(label.c_str(), r.Counter("BM_Frame", size, "frame_us") * 1e-6, "us", 1e-6);
    const std::string bare = std::string("Box2D alone, the same live bodies at ") + (size + 7) + " blocks";
    r.Figure(bare.c_str(), r.Counter("BM_Frame", size, "box2d_us") * 1e-6, "us", 1e-6);
  }
  const double tall = r.Counter("BM_Frame", "blocks:10000", "frame_us");
  const double low = r.Counter("BM_Frame", "blocks:100", "frame_us");
  if (tall > 0 && low > 0) std::printf("headless frame 10000/100 as timed = %.3g\n", tall / low);
  r.Figure("whole 1,000-block round, headless", r.Seconds("BM_Round1000"), "ms", 1e-3);
  r.Figure("save (with fsync)", r.Seconds("BM_Save"), "ms", 1e-3);
  r.Figure("save without fsync (comparison only)", r.Seconds("BM_SaveWithoutFsync"), "ms", 1e-3);
  r.Figure("load", r.Seconds("BM_Load"), "us", 1e-6);

  std::printf("\n== targets ==\n");
  for (const char* size : sizes) {
    const std::string label = std::string("headless frame/Box2D alone, ") + (size + 7) + " blocks";
    r.AtMost(label.c_str(), r.Counter("BM_Frame", size, "per_box2d"), 2.0);
  }
  r.AtMost("headless frame 10000/100, the two towers in turns", r.Counter("BM_TallBesideLow", "", "tall_per_low"), 1.1);
  r.AtMost("headless frame at 1000 blocks", r.Counter("BM_Frame", "blocks:1000", "frame_us") * 1e-6, 50e-6, "us", 1e-6);
  r.AtMost("save", r.Seconds("BM_Save"), 1e-3, "ms", 1e-3);
  // Only the top of the tower may tick or keep a body, whatever its height.
  bool flat = true;
  std::string detail;
  const double ticking = r.Counter("BM_Frame", sizes[0], "ticking");
  const double bodies = r.Counter("BM_Frame", sizes[0], "bodies");
  for (const char* size : sizes) {
    const double t = r.Counter("BM_Frame", size, "ticking");
    const double b = r.Counter("BM_Frame", size, "bodies");
    flat = flat && t >= 0 && b >= 0 && t == ticking && b == bodies;
    detail += std::string(detail.empty() ? "" : ", ") + (size + 7) + ": " + std::to_string(static_cast<long>(t)) + "/" +
              std::to_string(static_cast<long>(b));
  }
  r.Holds("ticking behaviours/simulated bodies by tower height", flat, detail);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bareWorlds.clear();
  ReleaseTower();
  pair.low.reset();
  pair.tall.reset();
  pair.process.reset();
  benchmark::Shutdown();
  ReportTargets(reporter);
  return reporter.Failures() == 0 ? 0 : 1;
}
