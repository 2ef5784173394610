// What the player sees and hears around the rules: pause, giving up, the
// first-play hint, the price of the block in hand, and the answer to each drop.
// None of it may change the round itself.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/Dump.h"
#include "app/Flags.h"
#include "app/Runner.h"
#include "app/ScriptRunner.h"
#include "block/Cube_Script.h"
#include "engine/platform/AudioCues.h"
#include "engine/render/ParticleSystem.h"
#include "engine/text/Text.h"
#include "round/GameRoundFixture.h"
#include "round/PauseController.h"
#include "round/PlayHint.h"
#include "state/RoundState.h"
#include "support/ScriptedRound.h"

using engine::SceneObject;

namespace {

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool Posted(const std::vector<engine::AudioCue>& cues, const std::string& name) {
  for (const auto& c : cues) {
    if (c.name == name) return true;
  }
  return false;
}

class FeelTest : public GameRoundFixture {
 protected:
  SceneObject& Overlay(const char* name) {
    SceneObject* o = engine_->Overlay().Find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  PlayHint& Hint() { return *Overlay("RoundOverlayControls").GetComponent<PlayHint>(); }
  PauseController& Pause() { return *Overlay("RoundOverlayControls").GetComponent<PauseController>(); }

  // A press and release over an overlay control, through the canvas as a player would.
  void Tap(SceneObject& control) {
    engine::Input& in = engine_->GetInput();
    engine::Vec2 at;
    ASSERT_TRUE(engine_->OverlayUi().ScreenCentre(control, at, in.screenWidth, in.screenHeight));
    in.SetMouse(at, true);
    engine_->Frame(kDt);
    in.SetMouse(at, false);
    engine_->Frame(kDt);
  }

  // A finger on an overlay control, as the touch screen reports it: down, held, lifted, gone.
  void TouchTap(SceneObject& control) {
    engine::Input& in = engine_->GetInput();
    in.deviceType = engine::DeviceType::Handheld;
    engine::Vec2 at;
    ASSERT_TRUE(engine_->OverlayUi().ScreenCentre(control, at, in.screenWidth, in.screenHeight));
    for (engine::TouchPhase phase :
         {engine::TouchPhase::Began, engine::TouchPhase::Stationary, engine::TouchPhase::Ended}) {
      in.SetTouches({engine::Touch{1, at, phase}});
      engine_->Frame(kDt);
    }
    in.SetTouches({});
    engine_->Frame(kDt);
  }

  // Drops a block exactly as wide as the top one, over it, and waits for the landing.
  void LandPerfect() {
    // A hair inside the top block's edges, so float rounding cannot make it overhang.
    const float x = RoundOf(*engine_).gameMain.oldcube_o->GetTransform().Position().x;
    const float w = RoundOf(*engine_).gameMain.oldcube_o->GetTransform().WorldScale().x - 0.1f;
    DragTo(x - w / 2, x + w / 2);
    Release(x + w / 2);
    for (int i = 0; i < 200 && !RoundOf(*engine_).gameMain.canCreateNewCube; ++i) Frames(1);
    ASSERT_TRUE(RoundOf(*engine_).gameMain.canCreateNewCube) << "no landing";
  }
};

// ---- Pause ----

// The scripted round of the determinism test, paused again and again for a
// while (also with the pointer held and blocks falling, rewards and pieces
// pending), ends in the very same dump as when it is played straight through.
std::string PlayScript(bool withPauses) {
  const std::string text = testsupport::ReadScript(TOWER_SCRIPTED_ROUND);
  const app::Options options = testsupport::ScriptedRoundOptions();
  std::string error;
  engine::Random::SetProcessSeed(testsupport::kScriptedRoundSeed);
  MenueMain::ResetClassState();
  std::filesystem::remove(MenueMain::SavePath());              // both runs start from a first run
  engine::Preferences::SetString(PlayHint::landingsKey, "0");  // and show the first-play hint alike
  engine::Engine engine;
  EXPECT_TRUE(app::PrepareEngine(engine, options, error)) << error;
  auto runner = app::ScriptRunner::Parse(text, error);
  EXPECT_TRUE(runner) << error;
  if (!runner) return {};
  int frame = 0, pauses = 0;
  while (runner->BeforeFrame(engine)) {
    engine.Frame(0.016f);
    if (withPauses && ++frame % 53 == 0) {
      engine.SetPaused(true);
      for (int i = 0; i < 25; ++i) engine.Frame(0.016f);
      engine.SetPaused(false);
      ++pauses;
    }
  }
  if (withPauses) {
    EXPECT_GT(pauses, 10);
  }
  return app::DumpJson(engine);
}

TEST_F(FeelTest, PauseStopsGameTimeAndResumesExactly) {
  const std::string straight = PlayScript(false);
  ASSERT_NE(straight.find("\"tag\":\"LevelObject\""), std::string::npos) << "the round was played";
  EXPECT_EQ(PlayScript(true), straight);
}

TEST_F(FeelTest, WhilePausedNothingOfTheRoundMoves) {
  StartRound();
  DragTo(0, 2);
  SceneObject* block = InHand();
  ASSERT_NE(block, nullptr);
  Release(2);  // falling, with the cost text's removal pending
  Frames(5);
  const engine::Vec3 at = block->GetTransform().Position();
  const std::int64_t now = engine_->GetTime().nowUs;
  const std::size_t pending = engine_->Delays().Pending();

  Pause().Open();
  EXPECT_TRUE(engine_->Paused());
  EXPECT_TRUE(Overlay("PauseMenu").ActiveSelf());
  Seconds(3);
  EXPECT_EQ(block->GetTransform().Position(), at);
  EXPECT_EQ(engine_->GetTime().nowUs, now);
  EXPECT_EQ(engine_->Delays().Pending(), pending);
  EXPECT_TRUE(RoundOf(*engine_).uiController.deadMessage.empty());

  Tap(Overlay("ResumeButton"));
  EXPECT_FALSE(engine_->Paused());
  EXPECT_FALSE(Overlay("PauseMenu").ActiveSelf());
  Frames(1);
  EXPECT_LT(block->GetTransform().Position().y, at.y) << "falls on";
}

TEST_F(FeelTest, PauseButtonOpensTheMenuAndItsPressMakesNoBlock) {
  StartRound();
  Tap(Overlay("PauseButton"));
  EXPECT_TRUE(engine_->Paused());
  EXPECT_TRUE(Pause().IsOpen());
  EXPECT_EQ(InHand(), nullptr);
  EXPECT_TRUE(RoundOf(*engine_).gameMain.canCreateNewCube);

  // Escape and Back go through the engine's pause request: open, and again to resume.
  EXPECT_TRUE(engine_->RequestPause(false));
  EXPECT_FALSE(engine_->Paused());
  EXPECT_TRUE(engine_->RequestPause(true));
  EXPECT_TRUE(Pause().IsOpen());
  engine_->RequestPause(false);
  Frames(1);
  EXPECT_EQ(InHand(), nullptr) << "the press on the button was not a block";

  RoundOf(*engine_).GameOver(1);
  Frames(1);
  EXPECT_FALSE(Overlay("PauseButton").ActiveSelf()) << "no pause once the results show";
  Pause().Open();
  EXPECT_FALSE(engine_->Paused());
  EXPECT_FALSE(engine_->RequestPause(true)) << "Escape is free for other uses then";
}

// The lifted finger still counts as one touch in its last frame, after the
// control has taken the release: that frame must not start a block either.
TEST_F(FeelTest, ATouchOnAnOverlayControlNeverReachesTheDrag) {
  StartRound();
  Frames(1);
  const int thrown = Game().thrownAway;
  TouchTap(Overlay("PauseButton"));
  EXPECT_TRUE(Pause().IsOpen());
  EXPECT_EQ(InHand(), nullptr);
  EXPECT_FALSE(Hint().PriceShown()) << "no price behind the menu";

  TouchTap(Overlay("SoundSwitch"));
  EXPECT_TRUE(Pause().IsOpen()) << "the switch keeps the menu";
  TouchTap(Overlay("SoundSwitch"));
  TouchTap(Overlay("ResumeButton"));
  EXPECT_FALSE(engine_->Paused());
  Frames(3);
  EXPECT_EQ(InHand(), nullptr);
  EXPECT_TRUE(RoundOf(*engine_).gameMain.canCreateNewCube);
  EXPECT_EQ(Game().thrownAway, thrown) << "not even a block thrown away";
  EXPECT_FALSE(Hint().NudgeShown());

  TouchTap(Overlay("PauseButton"));
  TouchTap(Overlay("GiveUpButton"));
  Frames(2);
  EXPECT_EQ(RoundOf(*engine_).uiController.deadMessage, GameMain::giveUpMessage);
  EXPECT_EQ(InHand(), nullptr);
  EXPECT_FALSE(Hint().PriceShown());

  // A touch on the open sky still draws a block.
  StartRound();
  engine::Input& in = engine_->GetInput();
  in.SetTouches({engine::Touch{2, {512, 256}, engine::TouchPhase::Began}});
  Frames(1);
  EXPECT_NE(InHand(), nullptr);
  in.SetTouches({});
  Frames(1);
  in.deviceType = engine::DeviceType::Desktop;
}

TEST_F(FeelTest, HintAndNudgeStepAsideWhileThePauseMenuShows) {
  for (const bool nudge : {false, true}) {
    SCOPED_TRACE(nudge ? "nudge" : "hint");
    StartRound();
    Frames(1);
    if (nudge) {
      PointerAt(0, true);  // a tap earns the nudge
      Release(0);
      ASSERT_TRUE(Hint().NudgeShown());
    } else {
      ASSERT_TRUE(Hint().HintShown());
    }
    Tap(Overlay("PauseButton"));
    ASSERT_TRUE(Pause().IsOpen());
    EXPECT_FALSE(Hint().HintShown());
    EXPECT_FALSE(Hint().NudgeShown());
    engine_->RequestPause(true);  // Escape: still open, still hidden
    Frames(2);
    EXPECT_FALSE(Hint().HintShown());
    EXPECT_FALSE(Hint().NudgeShown());
    engine_->RequestPause(false);
    Frames(1);
    EXPECT_EQ(Hint().HintShown() || Hint().NudgeShown(), true) << "back once the menu closes";
  }
}

TEST_F(FeelTest, ALoadEndsThePause) {
  StartRound();
  Pause().Open();
  engine_->LoadScene("Menue");
  Frames(1);
  EXPECT_FALSE(engine_->Paused());
  EXPECT_EQ(engine_->CurrentScene().Name(), "Menue");
  EXPECT_FALSE(engine_->RequestPause(true)) << "the lobby has no pause menu";
}

TEST_F(FeelTest, SoundSwitchSharesTheStoredChoice) {
  StartRound();
  engine::AudioCues::ForgetSession();
  Pause().Open();
  SceneObject& sound = Overlay("SoundSwitch");
  EXPECT_EQ(engine::FindTextLabel(sound)->text, "Sound: On");
  Tap(sound);
  EXPECT_TRUE(engine::AudioCues::Muted());
  EXPECT_EQ(engine::Preferences::GetString("mute", "0"), "1");
  EXPECT_EQ(engine::FindTextLabel(sound)->text, "Sound: Off");
  EXPECT_TRUE(engine_->Paused()) << "the menu stays";
  // The M key (or the lobby's switch) changes the same choice; the caption follows.
  Pause().Resume();
  engine::AudioCues::SetMuted(false);
  Frames(1);
  Pause().Open();
  EXPECT_EQ(engine::FindTextLabel(sound)->text, "Sound: On");
  engine::AudioCues::ForgetSession();
}

// ---- Give up ----

// Give up and a real miss, each after one landed block: each its own heading,
// the same award and highscore, and the same saved bytes.
TEST_F(FeelTest, GiveUpEndsTheRoundAsAMissDoes) {
  std::string saves[2];
  for (int giveUp = 0; giveUp < 2; ++giveUp) {
    SCOPED_TRACE(giveUp ? "give up" : "miss");
    std::filesystem::remove(MenueMain::SavePath());
    MenueMain::gameData.reset();
    StartRound();
    LandPerfect();
    if (giveUp) {
      Pause().Open();
      Tap(Overlay("GiveUpButton"));
      EXPECT_FALSE(engine_->Paused());
    } else {
      DragTo(9, 11);  // far right of the tower
      Release(11);
    }
    for (int i = 0; i < 300 && RoundOf(*engine_).uiController.deadMessage.empty(); ++i) Frames(1);
    EXPECT_EQ(RoundOf(*engine_).uiController.deadMessage, giveUp ? "You gave up" : "You missed the platform");
    Frames(2);
    EXPECT_TRUE(Object("LostPopup").ActiveSelf());
    EXPECT_EQ(engine::FindTextLabel(Object("DeadMessage"))->text, RoundOf(*engine_).uiController.deadMessage);
    EXPECT_EQ(engine_->Shake().Active(), !giveUp) << "only a miss shakes the screen";
    ASSERT_TRUE(MenueMain::gameData);
    EXPECT_EQ(MenueMain::gameData->gold, 100 + 1) << "first-run gold plus one point";
    EXPECT_EQ(MenueMain::gameData->hightScore, 1);
    saves[giveUp] = FileBytes(MenueMain::SavePath());
  }
  ASSERT_FALSE(saves[0].empty());
  EXPECT_EQ(saves[1], saves[0]);
}

// ---- First-play hint ----

TEST_F(FeelTest, HintTeachesUntilThreeLandingsAndRemembersThem) {
  // The perfect tip after a trimmed landing would take the hint's turn.
  engine::Preferences::SetString(PlayHint::perfectTipKey, "1");
  StartRound();
  Frames(1);
  EXPECT_TRUE(Hint().HintShown());
  EXPECT_EQ(engine::FindTextLabel(Overlay("PlayHint"))->text, "Drag to size a block, release to drop");
  DragTo(-1, 0);
  EXPECT_FALSE(Hint().HintShown()) << "out of the way while drawing";
  PointerAt(1, true);
  Release(1);
  for (int i = 0; i < 200 && !RoundOf(*engine_).gameMain.canCreateNewCube; ++i) Frames(1);
  EXPECT_TRUE(Hint().HintShown()) << "back for the next block";
  EXPECT_EQ(PlayHint::Landings(), 1);

  LandPerfect();
  EXPECT_EQ(PlayHint::Landings(), 2);

  // A restart: the count comes from the stored preferences.
  engine::Preferences::Reload();
  StartRound();
  Frames(1);
  EXPECT_TRUE(Hint().HintShown());
  LandPerfect();
  Frames(1);
  EXPECT_EQ(PlayHint::Landings(), 3);
  EXPECT_FALSE(Hint().HintShown());

  engine::Preferences::Reload();
  StartRound();
  Frames(1);
  EXPECT_FALSE(Hint().HintShown()) << "learnt for good";
  LandPerfect();
  EXPECT_EQ(PlayHint::Landings(), 3) << "no more counting";
}

// The first landing that loses an overhang tells what a perfect one is, once for good.
TEST_F(FeelTest, TheFirstTrimmedLandingTellsHowToLandAPerfect) {
  StartRound();
  LandPerfect();
  EXPECT_FALSE(Hint().TipShown()) << "a perfect landing needs no tip";
  auto landTrimmed = [this] {
    const float x = RoundOf(*engine_).gameMain.oldcube_o->GetTransform().Position().x;
    DragTo(x, x + 2);  // half over the top block
    Release(x + 2);
    for (int i = 0; i < 200 && !RoundOf(*engine_).gameMain.canCreateNewCube; ++i) Frames(1);
    Frames(1);
  };
  landTrimmed();
  ASSERT_TRUE(Hint().TipShown());
  EXPECT_EQ(engine::FindTextLabel(Overlay("HintPerfect"))->text, "Land inside the top block for a Perfect");
  EXPECT_FALSE(Hint().HintShown()) << "one line at a time";
  Seconds(2.8);
  EXPECT_TRUE(Hint().TipShown());
  Seconds(0.3);
  EXPECT_FALSE(Hint().TipShown());
  landTrimmed();
  EXPECT_FALSE(Hint().TipShown()) << "once";
  engine::Preferences::Reload();
  StartRound();
  landTrimmed();
  EXPECT_FALSE(Hint().TipShown()) << "once for good, across runs";
}

TEST_F(FeelTest, AThrownAwayBlockShowsTheNudgeForAMoment) {
  StartRound();
  Frames(1);
  EXPECT_FALSE(Hint().NudgeShown());
  PointerAt(0, true);  // a tap
  Release(0);
  EXPECT_TRUE(Hint().NudgeShown());
  EXPECT_EQ(engine::FindTextLabel(Overlay("HintNudge"))->text, "Drag to the right to make a block");
  Seconds(1.4);
  EXPECT_TRUE(Hint().NudgeShown());
  Seconds(0.3);
  EXPECT_FALSE(Hint().NudgeShown());

  DragTo(0, -2);  // to the left
  Release(-2);
  EXPECT_TRUE(Hint().NudgeShown());
  DragTo(0, 2);
  EXPECT_FALSE(Hint().NudgeShown()) << "not over a block being drawn";
  Release(2);
  Frames(1);
  EXPECT_FALSE(Hint().NudgeShown()) << "a real drop earns none";
}

TEST_F(FeelTest, PriceBesideTheBlockIsWhatTheDropCharges) {
  struct Case {
    double money;
    float to;
    const char* price;
    bool capped;
  };
  for (const Case& c : {Case{1000, 2.5f, "$50.00", false}, Case{45, 6, "$70.00", true}}) {
    SCOPED_TRACE(c.price);
    StartRound();
    RoundOf(*engine_).uiController.Money = c.money;
    EXPECT_FALSE(Hint().PriceShown());
    DragTo(0, c.to);
    ASSERT_TRUE(Hint().PriceShown());
    const engine::TextLabel& price = *engine::FindTextLabel(Overlay("BlockPrice"));
    EXPECT_EQ(price.text, c.price);
    EXPECT_EQ(price.color.g < 0.5f, c.capped) << "red when the money cuts the block short";
    Release(c.to);
    Frames(1);
    EXPECT_FALSE(Hint().PriceShown());
    EXPECT_EQ(c.price, engine::FormatNumber(RoundOf(*engine_).gameMain.lastCost, "$0.00"));
  }
}

// ---- Answers to a drop ----

TEST_F(FeelTest, PerfectLandingFlashesAndSparksWithTheChime) {
  StartRound();
  engine::AudioCues::Take();
  EXPECT_TRUE(engine_->Particles().Live().empty());
  DragTo(-0.9f, 0.9f);  // within the starting block
  SceneObject& block = *InHand();
  const engine::Color own = Own(block).color;
  Release(0.9f);
  for (int i = 0; i < 200 && !RoundOf(*engine_).gameMain.canCreateNewCube; ++i) Frames(1);
  ASSERT_EQ(RoundOf(*engine_).gameMain.oldcube_o.Get(), &block) << "landed";
  EXPECT_TRUE(Posted(engine::AudioCues::Take(), "perfect"));
  EXPECT_GT(engine_->Particles().Live().size(), 20u);
  const engine::Color glow = Own(block).color;
  EXPECT_GT(glow.r + glow.g + glow.b, own.r + own.g + own.b + 0.5f) << "brighter while it flashes";
  Seconds(0.6);
  EXPECT_EQ(Own(block).color, own) << "back to its own colour";
  Seconds(1);
  EXPECT_TRUE(engine_->Particles().Live().empty()) << "the sparks die out";
}

TEST_F(FeelTest, TrimmedPiecesFadeOutAndAMissShakes) {
  StartRound();
  engine::AudioCues::Take();
  DragTo(0, 2);  // half over the starting block
  Release(2);
  std::vector<engine::Handle<SceneObject>> pieces;
  for (int i = 0; i < 200 && pieces.empty(); ++i) {
    Frames(1);
    for (SceneObject* o : SceneNow().FindWithTag("Waste")) pieces.emplace_back(o);
  }
  ASSERT_FALSE(pieces.empty());
  EXPECT_TRUE(Posted(engine::AudioCues::Take(), "trim"));
  float alpha = 1.0f;
  int frames = 0;
  while (pieces[0] && frames < 40) {
    const float a = Own(*pieces[0]).color.a;
    EXPECT_LE(a, alpha);
    alpha = a;
    Frames(1);
    ++frames;
  }
  EXPECT_LT(alpha, 0.2f) << "nearly gone before it goes";
  EXPECT_FALSE(pieces[0]);

  EXPECT_FALSE(engine_->Shake().Active());
  DragTo(9, 11);
  Release(11);
  for (int i = 0; i < 300 && RoundOf(*engine_).uiController.deadMessage.empty(); ++i) Frames(1);
  Frames(1);
  EXPECT_TRUE(engine_->Shake().Active());
  EXPECT_NE(engine_->Shake().Offset(), engine::Vec2(0, 0));
  EXPECT_TRUE(Posted(engine::AudioCues::Take(), "miss"));
  Seconds(1);
  EXPECT_FALSE(engine_->Shake().Active());
}

}  // namespace
