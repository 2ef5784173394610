/*
 * Lets the AutoPlayer play whole rounds in the real engine and checks the reports it collects.
 * Play drives player and engine in turn, one frame at a time, until enough rounds are reported,
 * and also watches the scene names to count starts from the lobby. The tests then compare
 * landings, perfect placements and end messages with what each mode should reach.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/AutoPlayer.h"
#include "block/RoundFixture.h"
#include "engine/core/Log.h"

namespace {

const std::string kMissed = "You missed the platform";

class AutoPlayerTest : public RoundFixture {
 protected:
  // Plays from `scene` until `rounds` rounds are reported or the frame budget runs out.
  const std::vector<RoundReport>& Play(AutoPlayer& player, const char* scene, std::size_t rounds,
                                       int maxFrames = 60 * 60 * 20) {
    engine_->LoadScene(scene);
    // The budget of 72000 frames is 20 minutes of play at 60 frames a second, so a stuck round
    // ends in a failed size check instead of a hang.
    for (int i = 0; i < maxFrames && player.Reports().size() < rounds; ++i) {
      player.BeforeFrame(*engine_);
      engine_->Frame(1.0f / 60);
      const std::string& name = engine_->CurrentScene().Name();
      // Only a change from lobby to game counts. Playing again straight from a finished round does
      // not pass through the lobby, so three rounds can give two starts.
      if (name == "Game" && lastScene_ == "Menue") ++startsFromLobby_;
      lastScene_ = name;
    }
    return player.Reports();
  }
  std::string lastScene_;
  int startsFromLobby_ = 0;
};

TEST_F(AutoPlayerTest, PerfectPlayBuildsARunWorthAMultiplierOfFour) {
  AutoPlayer player(AutoMode::Perfect, 11);
  const auto& reports = Play(player, "Game", 1);
  ASSERT_EQ(reports.size(), 1u);
  const RoundReport& r = reports[0];
  EXPECT_GE(r.highestMultiplier, 4);
  EXPECT_GE(r.perfectPlacements, 15);
  EXPECT_EQ(r.blocksLanded, 30) << "it plays thirty blocks, then ends the round on purpose";
  EXPECT_EQ(r.deadMessage, kMissed);
  EXPECT_GT(r.money, 1000) << "the rewards pay for a perfect tower";
  EXPECT_GE(r.points, 30 + 4) << "the multiplier and the 25-metre milestone add up";
}

TEST_F(AutoPlayerTest, EachModeEndsItsRound) {
  struct Case {
    AutoMode mode;
    int minLanded;
  };
  for (const Case c : {Case{AutoMode::Good, 3}, Case{AutoMode::Poor, 2}, Case{AutoMode::Miss, 2}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    AutoPlayer player(c.mode, 5);
    const auto& reports = Play(player, "Game", 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_GE(reports[0].blocksLanded, c.minLanded);
    EXPECT_FALSE(reports[0].deadMessage.empty());
    if (c.mode == AutoMode::Miss) {
      EXPECT_EQ(reports[0].deadMessage, kMissed);
      // Miss mode lands exactly two blocks before it misses, a tighter check than the minimum
      // above.
      EXPECT_EQ(reports[0].blocksLanded, 2);
    }
    if (c.mode == AutoMode::Poor) {
      EXPECT_EQ(reports[0].perfectPlacements, 0) << "every block is aimed off";
    }
  }
}

TEST_F(AutoPlayerTest, ASessionStartsInTheLobbyAndLeavesByBothButtons) {
  AutoPlayer player(AutoMode::Miss, 3);
  const auto& reports = Play(player, "Menue", 3);
  ASSERT_EQ(reports.size(), 3u);
  for (const RoundReport& r : reports) EXPECT_EQ(r.deadMessage, kMissed);
  EXPECT_EQ(startsFromLobby_, 2) << "start, again, back to the lobby, start";
  // Checked after the whole session, so it covers the messages of all three rounds that the log
  // still holds.
  for (const auto& e : engine::Log::Recent()) {
    EXPECT_EQ(e.message.find("built-in player"), std::string::npos) << e.message;
  }
}

}  // namespace
