// Less motion for the players who ask for it: the stored switch against the
// system's wish, what each effect leaves out, the pause menu's switch, and a
// round that plays the same either way. Also the words a round's end leaves
// for assistive technology.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Dump.h"
#include "app/Flags.h"
#include "app/Runner.h"
#include "app/ScriptRunner.h"
#include "engine/animation/Animation.h"
#include "engine/platform/Announce.h"
#include "engine/render/CameraShake.h"
#include "engine/render/Motion.h"
#include "engine/render/ParticleSystem.h"
#include "round/GameRoundFixture.h"
#include "round/MotionSwitch.h"
#include "round/Spoken.h"
#include "state/RoundState.h"
#include "support/ScriptedRound.h"

using engine::SceneObject;
namespace motion = engine::motion;

namespace {

// Drives a real round through the engine while the motion choice, the system's wish and the count
// of shakes live outside any engine. That is why set-up and tear-down put the choice and the wish
// back by hand, and why tests compare the shake count with an earlier reading.
class MotionTest : public GameRoundFixture {
 protected:
  void SetUp() override {
    GameRoundFixture::SetUp();
    // Must follow the base set-up: the next question about motion then reads this test's
    // preferences, not a choice remembered from the test before.
    motion::Forget();  // a fresh data folder
  }
  void TearDown() override {
    // The system's wish is process-wide: back to full motion for the next test.
    motion::SetSystemWish(false);
    GameRoundFixture::TearDown();
    motion::Forget();
  }

  // Null when the overlay holds no such object, which one test below relies on; the others must
  // check or be sure it exists.
  SceneObject* OverlayObject(const char* name) { return engine_->Overlay().Find(name); }

  // Needs a running round. The answer to the request is dropped, so in the lobby or after the
  // round's end nothing would open and nothing would say so.
  void OpenPause() {
    engine_->RequestPause(true);
    Frames(1);
  }

  // Press and release get a frame each, so the control sees the pointer go down and then up. A
  // failed assertion leaves only this helper, not the calling test.
  void Tap(SceneObject& control) {
    engine::Input& in = engine_->GetInput();
    engine::Vec2 at;
    ASSERT_TRUE(engine_->OverlayUi().ScreenCentre(control, at, in.screenWidth, in.screenHeight));
    in.SetMouse(at, true);
    engine_->Frame(kDt);
    in.SetMouse(at, false);
    engine_->Frame(kDt);
  }

  void Miss() {
    DragTo(9, 11);  // far right of the tower
    Release(11);
    // Stops at the first frame with a message; the cap of 300 frames turns a block that never ends
    // the round into a failure instead of a hang.
    for (int i = 0; i < 300 && RoundOf(*engine_).uiController.deadMessage.empty(); ++i) Frames(1);
    ASSERT_EQ(RoundOf(*engine_).uiController.deadMessage, "You missed the platform");
    Frames(2);
  }

  // A perfect drop on the starting block; the live sparks just after it lands.
  std::size_t SparksOfAPerfect() {
    DragTo(-0.9f, 0.9f);
    Release(0.9f);
    // Counts on the release having cleared canCreateNewCube; it turns true again on landing. Were
    // it still true here, the sparks would be counted before the block came down.
    for (int i = 0; i < 200 && !RoundOf(*engine_).gameMain.canCreateNewCube; ++i) Frames(1);
    // EXPECT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(RoundOf(*engine_).gameMain.canCreateNewCube) << "no landing";
    return engine_->Particles().Live().size();
  }
};

// ---- The choice ----

TEST_F(MotionTest, TheSwitchWinsOverTheSystemUntilTheSystemChanges) {
  EXPECT_FALSE(motion::Reduced()) << "full motion unless someone asks";
  motion::SetSystemWish(true);
  EXPECT_TRUE(motion::Reduced()) << "the system's wish while the switch is untouched";
  motion::SetReduced(false);
  EXPECT_FALSE(motion::Reduced());
  EXPECT_EQ(engine::Preferences::GetString(motion::kPreferenceKey, ""), "0");
  motion::SetSystemWish(true);  // the same word again is no change
  EXPECT_FALSE(motion::Reduced());
  motion::SetSystemWish(false);  // a change: the player's newest choice
  // A changed wish removes the stored key rather than overwriting it, so the switch counts as
  // untouched and the next wish decides again.
  EXPECT_FALSE(engine::Preferences::HasKey(motion::kPreferenceKey));
  motion::SetSystemWish(true);
  EXPECT_TRUE(motion::Reduced());

  // Kept across a restart: the file is read again.
  motion::SetSystemWish(false);
  // With the wish back at full motion, a reduced answer after the restart can come only from the
  // stored choice.
  motion::SetReduced(true);
  // Both steps are needed: Reload rereads the preferences, Forget drops the choice already held in
  // memory.
  engine::Preferences::Reload();
  motion::Forget();
  EXPECT_TRUE(motion::Reduced());
  EXPECT_EQ(engine::Preferences::GetString(motion::kPreferenceKey, ""), "1");
  engine::Preferences::SetString(motion::kPreferenceKey, "0");
  motion::Forget();
  EXPECT_FALSE(motion::Reduced());
}

// ---- The effects ----

TEST_F(MotionTest, ReducedLeavesOutTheShakeAndThinsTheSparks) {
  // Reduced keeps a quarter, rounded up: 10 asked gives 2.5, so 3, and a single spark survives as
  // 1. Zero or a negative count gives none in either mode.
  const struct {
    int asked, full, reduced;
  } bursts[] = {{36, 36, 9}, {48, 48, 12}, {10, 10, 3}, {1, 1, 1}, {0, 0, 0}, {-5, 0, 0}};
  for (bool reduce : {false, true}) {
    SCOPED_TRACE(reduce ? "reduced" : "full");
    motion::SetReduced(reduce);
    engine::CameraShake shake;
    const std::uint64_t before = motion::ShakesStarted();
    shake.Start(0.35f, 0.45f);
    EXPECT_EQ(shake.Active(), !reduce);
    EXPECT_EQ(motion::ShakesStarted(), before + (reduce ? 0 : 1));
    for (const auto& b : bursts) {
      engine::ParticleSystem p;
      engine::BurstShape shape;
      shape.count = b.asked;
      p.Burst({0, 0, 0}, shape, {1, 1, 1, 1});
      EXPECT_EQ(static_cast<int>(p.Live().size()), reduce ? b.reduced : b.full) << b.asked;
    }
  }
}

// Pops and drifts of canvas rects stand where they settle; world moves (the
// camera's rise, a block's growth) are the rules' and play as always.
TEST_F(MotionTest, ScreenPopsAndDriftsStandStillWhileWorldMovesPlay) {
  engine::Scene& scene = engine_->CurrentScene();
  SceneObject* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<engine::Canvas>();
  SceneObject* text = scene.CreateObject("Text", canvas);
  auto* rect = text->AddComponent<engine::RectTransform>();
  text->AddComponent<engine::RectDrift>();
  // Has no RectTransform, so it stands for an object of the world, whose moves must play in both
  // modes.
  SceneObject* body = scene.CreateObject("Body");

  engine::AnimationClip pop;
  using Target = engine::CurveBinding::Target;
  pop.SetCurve("", Target::RectTransform, "localScale.x", engine::AnimationCurve::Linear(0, 0.5f, 0.2f, 1));
  pop.SetBehaviourCurve<engine::RectDrift>("", "offsetY", engine::AnimationCurve::Linear(0, 0, 0.6f, 18));
  engine::AnimationClip rise;
  rise.SetCurve("", Target::Transform, "localPosition.y", engine::AnimationCurve::Linear(0, 0, 1, 10));

  for (bool reduce : {false, true}) {
    SCOPED_TRACE(reduce ? "reduced" : "full");
    motion::SetReduced(reduce);
    // A time inside both curves, since past their ends the two modes would agree. Full motion
    // gives 0.5 + 0.5 * 0.1 / 0.2 = 0.75 for the scale and 18 * 0.1 / 0.6 = 3 for the drift;
    // reduced gives the end values, 1 and 18.
    pop.SampleInto(*text, 0.1f);
    rise.SampleInto(*body, 0.5f);
    EXPECT_FLOAT_EQ(text->GetTransform().LocalScale().x, reduce ? 1.0f : 0.75f);
    EXPECT_FLOAT_EQ(rect->offset.y, reduce ? 18.0f : 3.0f);
    EXPECT_FLOAT_EQ(body->GetTransform().LocalPosition().y, 5.0f);
  }
}

TEST_F(MotionTest, AMissWithReducedMotionDoesNotShakeAndAPerfectSparksLess) {
  StartRound();
  const std::size_t full = SparksOfAPerfect();
  ASSERT_GT(full, 40u);
  motion::SetReduced(true);
  // Sparks still alive from the first landing would otherwise be counted with the second.
  engine_->Particles().Clear();
  const std::size_t fewer = SparksOfAPerfect();
  EXPECT_GT(fewer, 0u);
  // A quarter rounded up, plus 2 in case several bursts are each rounded up on their own: 41 in
  // full allows 11 + 2 = 13.
  EXPECT_LE(fewer, (full + 3) / 4 + 2);
  const std::uint64_t shakes = motion::ShakesStarted();
  Miss();
  EXPECT_FALSE(engine_->Shake().Active());
  EXPECT_EQ(engine_->Shake().Offset(), engine::Vec2(0, 0));
  // Active tells only about this frame; the count also rules out a shake that started and ended
  // while Miss was waiting.
  EXPECT_EQ(motion::ShakesStarted(), shakes);
  EXPECT_TRUE(OverlayObject("RoundOverlayControls")) << "the round ends as always";
}

// The perfect landing's glow is a flash of the whole block: left out.
TEST_F(MotionTest, APerfectWithReducedMotionKeepsTheBlocksOwnColour) {
  motion::SetReduced(true);
  StartRound();
  DragTo(-0.9f, 0.9f);
  SceneObject& block = *InHand();
  // A copy taken before the drop, to compare with on every frame, so that even a one-frame flash
  // is caught.
  const engine::Color own = Own(block).color;
  Release(0.9f);
  for (int i = 0; i < 200 && !RoundOf(*engine_).gameMain.canCreateNewCube; ++i) {
    Frames(1);
    EXPECT_EQ(Own(block).color, own);
  }
  ASSERT_EQ(RoundOf(*engine_).gameMain.oldcube_o.Get(), &block) << "landed";
  Frames(10);
  EXPECT_EQ(Own(block).color, own);
}

// ---- The round itself ----

// The scripted round of the determinism test with and without the switch:
// the state it leaves is the same to the byte.
std::string StateOfTheScriptedRound(bool reduce) {
  const std::string text = testsupport::ReadScript(TOWER_SCRIPTED_ROUND);
  const app::Options options = testsupport::ScriptedRoundOptions();
  std::string error;
  // Seed, class state and save file are reset before the engine is built, so that both runs start
  // alike and the switch is the only difference.
  engine::Random::SetProcessSeed(testsupport::kScriptedRoundSeed);
  MenueMain::ResetClassState();
  std::filesystem::remove(MenueMain::SavePath());
  motion::SetReduced(reduce);
  engine::Engine engine;
  EXPECT_TRUE(app::PrepareEngine(engine, options, error)) << error;
  auto runner = app::ScriptRunner::Parse(text, error);
  EXPECT_TRUE(runner) << error;
  // The expectation above does not stop the function, so a script that failed to parse must leave
  // here before it is used.
  if (!runner) return {};
  while (runner->BeforeFrame(engine)) engine.Frame(0.016f);
  const std::string dump = app::DumpJson(engine);
  const std::size_t at = dump.find("\n\"state\":");
  EXPECT_NE(at, std::string::npos);
  // Only the dump from its state part on is compared. The frame count goes in front, so a run that
  // ends earlier or later also differs.
  return "frame " + std::to_string(engine.GetTime().frameCount) + dump.substr(at);
}

TEST_F(MotionTest, TheScriptedRoundLeavesTheSameStateEitherWay) {
  const std::string full = StateOfTheScriptedRound(false);
  // Guards against two empty results passing as equal, which is what a failed parse would return.
  ASSERT_NE(full.find("\"GameMain.Blockhight\""), std::string::npos);
  EXPECT_EQ(StateOfTheScriptedRound(true), full);
}

// ---- The pause menu's switch ----

TEST_F(MotionTest, ThePauseMenuSwitchTogglesTheStoredChoice) {
  StartRound();
  EXPECT_EQ(OverlayObject("MotionSwitch"), nullptr) << "a round that never paused keeps its overlay as it was";
  OpenPause();
  // This local does not get in the way of motion::Reduced() below: a name before :: is looked up
  // among namespaces and types only.
  SceneObject* motion = OverlayObject("MotionSwitch");
  ASSERT_NE(motion, nullptr);
  ASSERT_TRUE(motion->ActiveInHierarchy());
  EXPECT_EQ(engine::FindTextLabel(*motion)->text, MotionSwitch::offText);
  // Every row inside the box, none over another.
  engine::Vec2 boxAt, boxSize;
  OverlayObject("PauseBox")->GetComponent<engine::RectTransform>()->CanvasRect(boxAt, boxSize);
  // Holds the lowest edge reached so far, starting at the box's top; y grows upwards. A row
  // centred at 40 and 20 high has its top at 50 and moves this to 30, so the next row must start
  // at 30 or lower.
  float lastTop = boxAt.y + boxSize.y / 2;
  for (const char* row : {"PauseTitle", "ResumeButton", "SoundSwitch", "MotionSwitch", "GiveUpButton"}) {
    SCOPED_TRACE(row);
    engine::Vec2 at, size;
    OverlayObject(row)->GetComponent<engine::RectTransform>()->CanvasRect(at, size);
    EXPECT_LE(at.y + size.y / 2, lastTop);
    lastTop = at.y - size.y / 2;
  }
  EXPECT_GE(lastTop, boxAt.y - boxSize.y / 2);

  Tap(*motion);
  EXPECT_TRUE(motion::Reduced());
  EXPECT_EQ(engine::Preferences::GetString(motion::kPreferenceKey, ""), "1");
  EXPECT_EQ(engine::FindTextLabel(*motion)->text, MotionSwitch::onText);
  EXPECT_TRUE(engine_->Paused()) << "the menu stays";
  Tap(*motion);
  EXPECT_FALSE(motion::Reduced());
  // Switching off stores an explicit "0" rather than removing the key, so it still wins over the
  // system's wish.
  EXPECT_EQ(engine::Preferences::GetString(motion::kPreferenceKey, ""), "0");
  // Opening again builds no second switch.
  engine_->RequestPause(false);
  Frames(1);
  OpenPause();
  int switches = 0;
  // Walks all objects because Find would return just one; destroyed ones may still be in the list
  // and do not count.
  for (const auto& o : engine_->Overlay().Objects()) switches += !o->IsDestroyed() && o->name == "MotionSwitch";
  EXPECT_EQ(switches, 1);
}

// ---- Words for assistive technology ----

TEST_F(MotionTest, ARoundsEndIsSaidOnceWithItsPointsAndGold) {
  StartRound();
  SparksOfAPerfect();  // one point
  // Read after the landing but before the miss, because the award is paid when the round ends.
  const std::int64_t goldBefore = MenueMain::gameData->gold;
  // Clears the last words, so that nothing said earlier can pass for the round's end.
  engine::announce::Say("");
  Miss();
  ASSERT_TRUE(MenueMain::gameData);
  const std::string said = engine::announce::Last();
  EXPECT_EQ(said, spoken::RoundEnd("You missed the platform", 1, MenueMain::gameData->gold - goldBefore,
                                   MenueMain::gameData->gold));
  EXPECT_EQ(said,
            "You missed the platform. Points: 1. Gold earned: 1. Gold in all: " + std::to_string(goldBefore + 1) + ".");
  // Replaces the last words; an announcement repeated on any of the next 30 frames would overwrite
  // them.
  engine::announce::Focus("Play again");
  Frames(30);
  EXPECT_EQ(engine::announce::Last(), "Play again") << "said once, not every frame";
}

TEST(Spoken, TextsInTheirPartsAndWithoutARecord) {
  // With 0 earned and -1 in all, both gold sentences fall away. A full stop is added after
  // "broke", but not after the "!" of the next case.
  EXPECT_EQ(spoken::RoundEnd("You're broke", 0, 0, -1), "You're broke. Points: 0.");
  EXPECT_EQ(spoken::RoundEnd("Done!", 3, 8, 20), "Done! Points: 3. Gold earned: 8. Gold in all: 20.");
  EXPECT_EQ(spoken::Purchase(400, 600), "Bought for 400 gold. Gold left: 600.");
}

}  // namespace
