/*
 * Sets up isolated game state and builds towers in a real round without waiting for blocks to
 * fall. GameProcess redirects process-wide state (data folder, preferences, random seed) for as
 * long as it lives. TowerRig finds the round's objects in StartRound, which has to come before
 * LandBlock or Build; Build repeats LandBlock, mixes in engine frames and keeps topping up the
 * money.
 */
#include "TowerRig.h"

#include <unistd.h>

#include <system_error>

#include "base_camera/BaseController.h"
#include "block/Cube_Script.h"
#include "block/GetPointsByHightTextAnimationHelper.h"
#include "engine/Engine.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "hud/GoldTexController.h"
#include "hud/UiController.h"
#include "lobby/LobbyUiController.h"
#include "persistence/MenueMain.h"
#include "round/GameMain.h"
#include "scenes/Scenes.h"
#include "state/RoundState.h"

namespace bench {

GameProcess::GameProcess(const std::string& tag, std::uint64_t seed) {
  static int serial = 0;
  // The process id and the serial keep folders apart between processes and between instances
  // within one process.
  dataDir_ = std::filesystem::temp_directory_path() /
             ("tower-bench-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
  std::filesystem::create_directories(dataDir_);
  // The override has to be in place before the reload, or the preferences would be reloaded under
  // the previous folder.
  engine::DataDirectory::SetOverride(dataDir_.string());
  engine::Preferences::Reload();
  engine::Random::SetProcessSeed(seed);
  MenueMain::ResetClassState();
}

GameProcess::~GameProcess() {
  engine::DataDirectory::ClearOverride();
  engine::Preferences::Reload();
  engine::Random::ClearProcessSeed();
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing, which a destructor must not
  // do.
  std::filesystem::remove_all(dataDir_, ec);
}

TowerRig::TowerRig(engine::Engine& engine) : engine_(&engine) {}
// owned_ is declared before engine_ in the class, so it is already built when engine_ takes its
// pointer.
TowerRig::TowerRig() : owned_(std::make_unique<engine::Engine>()), engine_(owned_.get()) {}
TowerRig::~TowerRig() = default;

bool TowerRig::StartRound(bool registerScenes) {
  if (registerScenes) RegisterScenes(*engine_);
  engine_->LoadScene("Game");
  for (int i = 0; i < 3; ++i) engine_->Frame(1.0f / 60.0f);
  game_ = nullptr;
  for (const auto& o : engine_->CurrentScene().Objects()) {
    if (auto* g = o->GetComponent<GameMain>()) game_ = g;
  }
  landed_ = 0;
  trimmed_ = 0;
  KeepRoundAlive();
  return game_ && game_->originalWood_o && RoundOf(*engine_).gameMain.mainCube_o_s &&
         RoundOf(*engine_).gameMain.oldcube_o;
}

void TowerRig::KeepRoundAlive() {
  RoundOf(*engine_).uiController.Money = 1e9;
  RoundOf(*engine_).uiController.deadMessage.clear();
}

bool TowerRig::LandBlock() {
  engine::SceneObject* original = game_ ? game_->originalWood_o.Get() : nullptr;
  engine::SceneObject* holder = RoundOf(*engine_).gameMain.mainCube_o_s.Get();
  engine::SceneObject* top = RoundOf(*engine_).gameMain.oldcube_o.Get();
  if (!original || !holder || !top) return false;
  const engine::Transform& topT = top->GetTransform();
  const engine::Vec3 at{topT.Position().x, RoundOf(*engine_).gameMain.Blockhight + 0.5f, 0};
  engine::SceneObject* block = engine_->Instantiate(*original, at, engine::Quat::Identity(), &holder->GetTransform());
  block->tag = "LevelObject";
  engine::Transform& t = block->GetTransform();
  engine::Vec3 scale = t.LocalScale();
  // Dividing by the holder's scale gives the clone the top block's world width: top 2 under a
  // holder of 4 needs a local 0.5.
  scale.x = topT.WorldScale().x / holder->GetTransform().WorldScale().x;
  t.SetLocalScale(scale);
  auto* body = block->GetComponent<engine::RigidBody>();
  auto* cube = block->GetComponent<Cube_Script>();
  if (!body || !cube) return false;
  body->SetUseGravity(true);
  cube->OnFirstContact(*top);
  // The landing counts only if it made this block the new top, since the next call places its
  // block on oldcube_o.
  if (RoundOf(*engine_).RoundOver() || RoundOf(*engine_).gameMain.oldcube_o.Get() != block) return false;
  ++landed_;
  if (block->name == "Used") ++trimmed_;  // the trim renames what it keeps
  return true;
}

// With count 25 and every 10, frames run after blocks 1 to 10 and after 20. `every` must not be
// zero.
bool TowerRig::Build(int count, int every, float dt) {
  for (int i = 0; i < count; ++i) {
    KeepRoundAlive();
    if (!LandBlock()) return false;
    // The first landings get a frame each, as every drop takes frames in play:
    // the first-round hint counts landings frame by frame, and would otherwise
    // still be teaching on a tower of ten.
    if ((i + 1) % every == 0 || i < kFramedLandings) engine_->Frame(dt);
  }
  // Event texts live up to a second, camera rises 550 ms, rewards come 700 ms late.
  Run(2.5, dt);
  return !RoundOf(*engine_).RoundOver();
}

void TowerRig::Run(double seconds, float dt) {
  // Rounds to the nearest frame: 2.5 s at a float 1/60 divides to just under 150, which truncation
  // alone would make 149.
  const int frames = static_cast<int>(seconds / dt + 0.5);
  for (int i = 0; i < frames; ++i) {
    KeepRoundAlive();
    engine_->Frame(dt);
  }
}

std::size_t TowerBlocks(engine::Engine& engine) {
  std::size_t n = 0;
  for (const auto& o : engine.CurrentScene().Objects()) {
    if (!o->IsDestroyed() && o->tag == "LevelObject" && o->GetComponent<Cube_Script>() &&
        o->GetComponent<Cube_Script>()->alreadyUsed)
      ++n;
  }
  return n;
}

}  // namespace bench
