// Each engine holds a round state of its own: two rounds played side by side
// in one process, a frame of one then a frame of the other, end exactly as
// each does when it is played alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "app/AutoPlayer.h"
#include "engine/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/StateRegistry.h"
#include "engine/platform/Platform.h"
#include "persistence/MenueMain.h"
#include "round/PlayHint.h"
#include "scenes/Scenes.h"
#include "state/RoundState.h"
#include "state/SessionState.h"
#include "support/ScriptedRound.h"
#include "support/TestFolders.h"

namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kFrameCap = 60 * 60 * 20;

using testsupport::Fnv1a64;

std::string Exact(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%a", static_cast<double>(v));
  return buf;
}

// How a round ended: its points, the frame it ended on, and a hash of every
// Class.field the dump shows with the place and size of every landed block.
struct RoundEnd {
  int points = 0;
  double money = 0;
  float blockhight = 0;
  std::int64_t frame = -1;
  std::uint64_t hash = 0;
};

// One round on its own engine, on `seed`, played by the built-in player.
class Round {
 public:
  explicit Round(std::uint64_t seed) : player_(AutoMode::Good, seed) {
    RegisterScenes(engine_);
    engine_.GetInput().screenWidth = 1280;
    engine_.GetInput().screenHeight = 720;
    // A try at a friend's round: a normal round on the seed it is given.
    SessionState::ChallengeRoundFields& c = SessionOf(engine_).challengeRound;
    c.mode = ChallengeMode::Beat;
    c.friendSeed = seed;
    c.friendBaseSpeed = 2;
    engine_.LoadScene("Game");
  }

  bool Over() const { return end_.has_value(); }

  void Step() {
    if (Over()) return;
    player_.BeforeFrame(engine_);
    engine_.Frame(kDt);
    if (RoundOf(engine_).RoundOver() || engine_.GetTime().frameCount >= kFrameCap) end_ = Read();
  }

  const RoundEnd& End() const { return *end_; }

 private:
  RoundEnd Read() const {
    const RoundState& round = RoundOf(engine_);
    RoundEnd e;
    e.points = round.uiController.HPoints;
    e.money = round.uiController.Money;
    e.blockhight = round.gameMain.Blockhight;
    e.frame = engine_.GetTime().frameCount;
    std::string text;
    for (const auto& [name, reader] : engine::StateRegistry::All()) text += name + "=" + reader(engine_) + "\n";
    for (const auto& o : engine_.CurrentScene().Objects()) {
      if (o->tag != "LevelObject") continue;
      const engine::Transform& t = o->GetTransform();
      text +=
          o->name + " " + Exact(t.Position().x) + " " + Exact(t.Position().y) + " " + Exact(t.WorldScale().x) + "\n";
    }
    e.hash = Fnv1a64(text);
    return e;
  }

  engine::Engine engine_;
  AutoPlayer player_;
  std::optional<RoundEnd> end_;
};

class TwoRounds : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }

  // The record and the preferences are the process's, not a round's: each
  // play starts from the same first run, without the first-play hint.
  void Fresh() {
    MenueMain::ResetClassState();
    std::filesystem::remove(MenueMain::SavePath());
    engine::Preferences::SetString(PlayHint::landingsKey, "100");
  }

  RoundEnd Alone(std::uint64_t seed) {
    Fresh();
    Round r(seed);
    while (!r.Over()) r.Step();
    return r.End();
  }

  testsupport::TempFolder folder_{"two-rounds"};
  testsupport::DataFolderOverride data_{folder_.Path()};
  testsupport::ProcessSeed seed_{3};
};

TEST_F(TwoRounds, TwoEnginesPlayTwoIndependentRoundsFrameByFrame) {
  constexpr std::uint64_t kSeedA = 11, kSeedB = 4242;
  const RoundEnd aloneA = Alone(kSeedA);
  const RoundEnd aloneB = Alone(kSeedB);
  // Real rounds that differ, or equal ends would prove nothing.
  ASSERT_GT(aloneA.points, 0);
  ASSERT_GT(aloneB.points, 0);
  ASSERT_LT(aloneA.frame, kFrameCap) << "the round never ended";
  ASSERT_LT(aloneB.frame, kFrameCap) << "the round never ended";
  ASSERT_NE(aloneA.hash, aloneB.hash);

  Fresh();
  auto a = std::make_unique<Round>(kSeedA);
  auto b = std::make_unique<Round>(kSeedB);
  while (!a->Over() || !b->Over()) {
    a->Step();
    b->Step();
  }
  for (const auto& [together, alone, name] :
       {std::tuple{&a->End(), &aloneA, "A"}, std::tuple{&b->End(), &aloneB, "B"}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(together->points, alone->points);
    EXPECT_EQ(together->money, alone->money);
    EXPECT_EQ(together->blockhight, alone->blockhight);
    EXPECT_EQ(together->frame, alone->frame);
    EXPECT_EQ(together->hash, alone->hash);
  }
}

}  // namespace
