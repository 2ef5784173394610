// The figures' page only: builds a tower in the running round between two
// animation frames (window.towerBench.build(n) in tests/web/bench.mjs).
#include <emscripten.h>

#include <memory>

#include "TowerRig.h"
#include "app/WebHooks.h"
#include "engine/Engine.h"

extern "C" EMSCRIPTEN_KEEPALIVE int tower_bench_build(int blocks) {
  static std::unique_ptr<bench::TowerRig> rig;
  engine::Engine* engine = app::WebHooks::CurrentEngine();
  if (!engine) return -1;
  rig = std::make_unique<bench::TowerRig>(*engine);
  if (!rig->StartRound(false) || !rig->Build(blocks)) return -1;
  rig->KeepRoundAlive();
  return rig->Landed();
}
