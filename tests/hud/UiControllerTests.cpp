/*
 * Drives a running round through its shared state and checks what the HUD labels and end-of-round
 * panels show. Each test starts a round, writes money, points or the best score straight into the
 * state or ends the round, then steps frames, because the labels and panels are compared only
 * after the HUD has had a frame to catch up.
 */
#include "round/GameRoundFixture.h"
#include "state/RoundState.h"

TEST_F(GameRoundFixture, HudShowsMoneyAndPoints) {
  StartRound();
  EXPECT_EQ(Hud().Money_t->text, "$1 000.00");
  struct MoneyCase {
    double money;
    const char* text;
  };
  // Cents round to two places, the minus goes before the dollar sign, and only the last three
  // whole digits are set apart: 1234567.891 gives "$1234 567.89".
  const MoneyCase money[] = {
      {1000.0, "$1 000.00"},         {999.5, "$999.50"}, {0, "$0.00"}, {12345.678, "$12 345.68"},
      {1234567.891, "$1234 567.89"}, {-25.5, "-$25.50"},
  };
  for (const MoneyCase& c : money) {
    RoundOf(*engine_).uiController.Money = c.money;
    Frames(1);
    EXPECT_EQ(Hud().Money_t->text, c.text) << c.money;
  }
  struct PointsCase {
    int points;
    const char* text;
  };
  for (const PointsCase c : {PointsCase{0, "0"}, PointsCase{12345, "12345"}, PointsCase{-7, "-7"}}) {
    RoundOf(*engine_).uiController.HPoints = c.points;
    Frames(1);
    EXPECT_EQ(Hud().HPoints_t->text, c.text) << c.points;
  }
}

TEST_F(GameRoundFixture, LostPopupShowsTheReasonFromTheFrameAfterTheRoundEnds) {
  StartRound();
  Frames(5);
  engine::SceneObject* popup = Hud().lostPopup_o.Get();
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->ActiveSelf());

  RoundOf(*engine_).GameOver(0);
  // GameOver alone leaves the popup hidden; the next frame opens it.
  EXPECT_FALSE(popup->ActiveSelf());
  Frames(1);
  EXPECT_TRUE(popup->ActiveSelf());
  EXPECT_EQ(Hud().deadMessage_t->text, "You missed the platform");
  EXPECT_TRUE(Hud().deadMessage_t->GetObject().ActiveInHierarchy());

  // A second end with another reason replaces the message while the popup is already open.
  RoundOf(*engine_).GameOver(1);
  RoundOf(*engine_).uiController.Money = -25;
  Frames(1);
  EXPECT_EQ(Hud().deadMessage_t->text, "You're broke");
  EXPECT_EQ(Hud().Money_t->text, "-$25.00") << "the HUD goes on after the round";
}

// The score to beat is in sight through the round; once the round is over the
// results panel shows the best, raised when the round beat it, beside the badge.
TEST_F(GameRoundFixture, TheBestScoreShowsInTheRoundAndBesideTheNewBestBadge) {
  struct Case {
    int best, points;
    const char* after;
    bool newBest;
  };
  // A tie is no new best: 40 points against 40 keeps the badge off, while 57 raises the line to
  // 57.
  for (const Case& c :
       {Case{40, 57, "Best: 57", true}, Case{40, 40, "Best: 40", false}, Case{90, 3, "Best: 90", false}}) {
    SCOPED_TRACE(c.points);
    StartRound();
    ASSERT_TRUE(MenueMain::gameData);
    // Set after the round has started, so the strip must pick up the changed best within one
    // frame.
    MenueMain::gameData->hightScore = c.best;
    Frames(1);
    engine::SceneObject& strip = Object("BestBox");
    EXPECT_TRUE(strip.ActiveInHierarchy());
    EXPECT_EQ(engine::FindTextLabel(strip)->text, "Best: " + std::to_string(c.best));
    RoundOf(*engine_).uiController.HPoints = c.points;
    RoundOf(*engine_).GameOver(0);
    Frames(2);
    EXPECT_FALSE(strip.ActiveInHierarchy()) << "the results take over";
    EXPECT_EQ(engine::FindTextLabel(Object("BestLine"))->text, c.after);
    EXPECT_TRUE(Object("BestLine").ActiveInHierarchy());
    EXPECT_EQ(Object("NewHighscore").ActiveSelf(), c.newBest);
  }
}
