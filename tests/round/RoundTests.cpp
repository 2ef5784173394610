/*
 * Plays rounds of the "Game" scene without a window and checks the money, block sizes, colours,
 * popup, meter sign and camera framing they end up with. The tests steer through GameRoundFixture:
 * a pointer call sets the input and then runs one frame, so a drag takes two frames and a release
 * a third. Results are read from two places, RoundOf(*engine_) for the round's numbers and the
 * scene's objects for what the player would see. Several tests write the round's fields directly
 * to reach a state that would take long to play. Where cases must not affect each other, the loop
 * loads the scene again for each one, and objects are looked up again after every load.
 */
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/StateRegistry.h"
#include "engine/physics/Physics.h"
#include "engine/platform/AudioCues.h"
#include "engine/text/Text.h"
#include "round/GameMain.h"
#include "round/GameRoundFixture.h"
#include "state/RoundState.h"
#include "support/Catalogue.h"

using engine::Color;
using engine::SceneObject;
using engine::Vec2;

namespace {

// Compares red, green and blue only; a test that cares about alpha checks it separately. The
// tolerance absorbs the rounding of a trip through HSV and back.
void ExpectColorNear(const Color& got, const Color& want, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, 1e-5f) << what;
  EXPECT_NEAR(got.g, want.g, 1e-5f) << what;
  EXPECT_NEAR(got.b, want.b, 1e-5f) << what;
}

// Returns the direct children of the canvas that are cost texts. An object already marked
// destroyed is left out even if it is still listed as a child, so the count means texts that are
// still alive.
std::vector<SceneObject*> CostTexts(SceneObject& canvas) {
  std::vector<SceneObject*> out;
  for (engine::Transform* ch : canvas.GetTransform().Children()) {
    if (ch->GetObject().name == "TextEventMinus" && !ch->GetObject().IsDestroyed()) out.push_back(&ch->GetObject());
  }
  return out;
}

}  // namespace

// ---- Set-up ----

TEST_F(GameRoundFixture, SecondRoundStartsCleanBeforeAnyoneSeesTheOldMessage) {
  StartRound(false);
  // Each value written here differs from what a new round starts with, for example Money -25
  // against 1000 and hight 11 against 4, so a field the next load failed to reset would show up
  // below. The base speed is the exception: it is expected to survive.
  RoundOf(*engine_).baseController.speed = -3;
  RoundOf(*engine_).GameOver(1);
  RoundOf(*engine_).uiController.Money = -25;
  RoundOf(*engine_).uiController.HPoints = 40;
  RoundOf(*engine_).uiController.pointMultiplikator = 3;
  RoundOf(*engine_).uiController.perfektCounter = 7;
  RoundOf(*engine_).goldTexController.x5Sore = 2;
  RoundOf(*engine_).gameMain.Blockhight = 9;
  RoundOf(*engine_).gameMain.hight = 11;
  RoundOf(*engine_).gameMain.canCreateNewCube = false;
  // GameOver only leaves its message in the state; the popup and the halt of physics are checked
  // after a frame has run.
  Frames(1);
  ASSERT_TRUE(Hud().lostPopup_o->ActiveSelf());
  EXPECT_FALSE(engine_->Physics().AutoSimulation());

  // Both popup operations request their scene and save on the way.
  std::filesystem::remove(MenueMain::SavePath());
  // The save file is deleted before each of the two calls, so finding it afterwards proves that
  // this very call wrote it.
  Game().ToMenue();
  EXPECT_EQ(engine_->PendingSceneLoad(), "Menue");
  EXPECT_TRUE(std::filesystem::exists(MenueMain::SavePath()));
  std::filesystem::remove(MenueMain::SavePath());
  // The scene change waits for the next frame, so this second request replaces the pending "Menue"
  // and only "Game" gets loaded.
  Game().Again();
  EXPECT_EQ(engine_->PendingSceneLoad(), "Game");
  EXPECT_TRUE(std::filesystem::exists(MenueMain::SavePath()));
  Frames(1);  // the new scene's first frame

  EXPECT_EQ(RoundOf(*engine_).uiController.deadMessage, "");
  EXPECT_EQ(RoundOf(*engine_).uiController.Money, 1000.0);
  EXPECT_EQ(RoundOf(*engine_).uiController.HPoints, 0);
  EXPECT_EQ(RoundOf(*engine_).uiController.pointMultiplikator, 1);
  EXPECT_EQ(RoundOf(*engine_).uiController.perfektCounter, 0);
  EXPECT_EQ(RoundOf(*engine_).goldTexController.x5Sore, 0);
  EXPECT_EQ(RoundOf(*engine_).gameMain.Blockhight, 2.5f);
  EXPECT_EQ(RoundOf(*engine_).gameMain.hight, 4.0f);
  EXPECT_TRUE(RoundOf(*engine_).gameMain.canCreateNewCube);
  EXPECT_EQ(RoundOf(*engine_).gameMain.oldcube_o.Get(), Game().originalWood_o.Get());
  EXPECT_EQ(RoundOf(*engine_).gameMain.mainCube_o_s.Get(), &Object("MainCube"));
  // Nobody saw the old message: no popup, physics on, and the base already
  // moving on with the speed the last round left it (not reset).
  EXPECT_FALSE(Hud().lostPopup_o->ActiveSelf());
  EXPECT_TRUE(engine_->Physics().AutoSimulation());
  // One frame at speed -3 is -3 * 0.02 = -0.06, measured from x 0. The base therefore moves in the
  // set-up frame itself.
  EXPECT_FLOAT_EQ(Object("Base").GetTransform().Position().x, -3 * kDt);
  EXPECT_FLOAT_EQ(RoundOf(*engine_).baseController.speed, -3);
}

// The registry maps "Class.field" to a reader that turns that field of a given engine into text.
// The expected values fix the format: plain numbers without trailing zeros, strings in quotes, an
// object reference as its quoted name, and a list in brackets.
TEST_F(GameRoundFixture, RoundStateShowsInDumps) {
  StartRound();
  const auto& all = engine::StateRegistry::All();
  for (const char* key : {"GameMain.Blockhight", "GameMain.oldcube_o", "GameMain.deadMessages", "UiController.Money",
                          "UiController.deadMessage", "BaseController.speed"}) {
    // Has to stop the test on a missing name, because the lookups with at() further down need the
    // key to exist.
    ASSERT_TRUE(all.count(key)) << key;
  }
  EXPECT_EQ(all.at("GameMain.Blockhight")(*engine_), "2.5");
  EXPECT_EQ(all.at("UiController.Money")(*engine_), "1000");
  EXPECT_EQ(all.at("GameMain.oldcube_o")(*engine_), "\"StartBlock\"");
  EXPECT_EQ(all.at("GameMain.deadMessages")(*engine_), "[\"You missed the platform\",\"You're broke\"]");
}

// Where the round can find its record. None means neither memory nor disk has one, Memory means
// gameData is set and no file exists, and File means the file exists and gameData is empty.
enum class RecordSource { None, Memory, File };

// Keeps the stored indices apart from the ones shown, because an index outside its list falls back
// to 0: the row with 9 and 7 shows design 0 and background 0. In each row the base's tiling is
// four times the block's, such as {8, 4} against {2, 1}.
struct DesignCase {
  const char* what;
  RecordSource source;
  int design, background;          // in the record
  int usedDesign, usedBackground;  // what the round shows
  Vec2 baseTiling, blockTiling;
};

TEST_F(GameRoundFixture, RoundDressesTheSceneFromTheRecord) {
  const DesignCase cases[] = {
      {"no record anywhere: a first-run record", RecordSource::None, 0, 0, 0, 0, {8, 4}, {2, 1}},
      {"design 4 in memory", RecordSource::Memory, 4, 1, 4, 1, {4, 2}, {1, 0.5f}},
      {"design 5 from the save file", RecordSource::File, 5, 2, 5, 2, {16, 4}, {4, 1}},
      {"indices outside the lists", RecordSource::Memory, 9, 7, 0, 0, {8, 4}, {2, 1}},
  };
  for (const DesignCase& c : cases) {
    SCOPED_TRACE(c.what);
    // gameData is static and outlives the scene, so both memory and file are cleared first.
    // Otherwise a case would pick up the record of the one before it.
    MenueMain::ResetClassState();
    std::filesystem::remove(MenueMain::SavePath());
    if (c.source != RecordSource::None) {
      auto rec = MenueMain::NewFirstRunRecord(testsupport::Catalogue(7, 3));
      rec->selectedMaterilaIndex = c.design;
      rec->selectedBackgroundIndex = c.background;
      MenueMain::gameData = rec;
      if (c.source == RecordSource::File) {
        // Write the file, then empty the memory, so that the round has to load from disk. A failed
        // save must stop here, or the case would turn into the one without a record.
        ASSERT_TRUE(MenueMain::SaveData());
        MenueMain::gameData.reset();
      }
    }
    StartRound();

    ASSERT_NE(MenueMain::gameData, nullptr);
    // Without any record the round runs the first run, which saves; a record in memory is left alone.
    EXPECT_EQ(std::filesystem::exists(MenueMain::SavePath()), c.source != RecordSource::Memory);
    GameMain& g = Game();
    SceneObject& base = Object("Base");
    SceneObject& start = Object("StartBlock");
    EXPECT_EQ(base.GetComponent<engine::Renderer>()->SharedMaterial(), g.materials[c.usedDesign]);
    EXPECT_EQ(start.GetComponent<engine::Renderer>()->SharedMaterial(), g.materials[c.usedDesign]);
    EXPECT_EQ(g.background_rend->SharedMaterial(), g.backgrounds[c.usedBackground]);
    EXPECT_EQ(Own(base).mainTextureScale, c.baseTiling);
    EXPECT_EQ(Own(start).mainTextureScale, c.blockTiling);
  }
}

TEST_F(GameRoundFixture, BaseStartBlockAndFirstBlockFollowTheColourWalk) {
  StartRound();
  GameMain& g = Game();
  const engine::Hsv design = engine::RgbToHsv(g.materials[0]->color);
  const Color baseColor = Own(Object("Base")).color;
  const Color startColor = Own(Object("StartBlock")).color;

  // The base has a random hue from the 80 steps, with the design's saturation and value.
  const engine::Hsv b = engine::RgbToHsv(baseColor);
  // A hue on the grid gives a whole number here, for example 0.3 / 0.0125 = 24. The division
  // enlarges any rounding error 80 times, which is why this check is looser than those for
  // saturation and value.
  const float steps = b.h / 0.0125f;
  EXPECT_NEAR(steps, std::round(steps), 1e-3f);
  EXPECT_NEAR(b.s, design.s, 1e-5f);
  EXPECT_NEAR(b.v, design.v, 1e-5f);
  // The starting block is one step on, and the first drawn block gets its colour.
  const float step = g.plusOnColor ? 0.0125f : -0.0125f;
  // Passing an end lands on the opposite end instead of wrapping by the remainder: one step above
  // 1 gives 0, and one step below 0 gives 1.
  float expected = b.h + step;
  if (expected > 1) expected = 0;
  if (expected < 0) expected = 1;
  ExpectColorNear(startColor, engine::HsvToRgb(expected, design.s, design.v), "starting block");
  ExpectColorNear(g.currentCubeColor, startColor, "next colour");

  DragTo(0, 1);
  SceneObject* block = InHand();
  ASSERT_NE(block, nullptr);
  ExpectColorNear(Own(*block).color, startColor, "first drawn block");
  Release(1);
  // The limit of 0.01 lies just under one step of 0.0125, so a single step passes and no step
  // fails. The absolute value is taken because the walk may run in either direction.
  EXPECT_GT(std::fabs(engine::RgbToHsv(g.currentCubeColor).h - engine::RgbToHsv(startColor).h), 0.01f)
      << "the walk steps on at the drop";
  ExpectColorNear(Own(*block).color, startColor, "the dropped block keeps its colour");
}

// One walk: the starting colour, the direction, and the colour expected after each following call
// of NewColor(false).
struct WalkCase {
  const char* what;
  Color start;
  bool up;
  std::vector<Color> then;
};

TEST_F(GameRoundFixture, ColourWalkWrapsAroundRed) {
  StartRound();
  GameMain& g = Game();
  const float s = 0.8f, v = 0.9f;
  auto at = [&](float h) { return engine::HsvToRgb(h, s, v); };
  // The cyan row in numbers: cyan is hue 0.5, one step down is 0.4875, and 0.4875 * 6 = 2.925, so
  // green stays full while blue drops to 0.925. The grey row has no saturation, so changing its
  // hue leaves the colour as it was.
  const WalkCase cases[] = {
      {"down through red: 0, then 1 (red twice), then 0.9875", at(0.0125f), false, {at(0), at(1), at(0.9875f)}},
      {"up through red: 1 is kept, then 0 (red twice), then 0.0125", at(0.9875f), true, {at(1), at(0), at(0.0125f)}},
      {"cyan one step down", Color(0, 1, 1), false, {Color(0, 1, 0.925f)}},
      {"a grey design stays grey", Color(0.6f, 0.6f, 0.6f), true, {Color(0.6f, 0.6f, 0.6f), Color(0.6f, 0.6f, 0.6f)}},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.what);
    g.currentCubeColor = c.start;
    g.plusOnColor = c.up;
    g.NewColor(true);  // forget the previous case's hue
    // Set a second time so that the walk begins at the case's colour whatever the reset call left
    // there. The reset itself matters because hue 0 and hue 1 are the same red, and a remembered
    // hue would decide which of the two the walk believes it is on.
    g.currentCubeColor = c.start;
    for (std::size_t i = 0; i < c.then.size(); ++i) {
      g.NewColor(false);
      ExpectColorNear(g.currentCubeColor, c.then[i], "step " + std::to_string(i + 1));
      EXPECT_EQ(g.currentCubeColor.a, 1.0f);
    }
  }
}

// The walk as a round takes it: every step reads the hue back from the stored
// colour, so rounding in the colour conversion must not skip a red block.
TEST_F(GameRoundFixture, ColourWalkThroughRedFromEveryStartNearTheWrap) {
  StartRound();
  GameMain& g = Game();
  auto hue = [](int step) { return static_cast<float>(step) * 0.0125f; };  // step 80 is hue 1
  struct Walk {
    bool up;
    std::vector<int> steps;  // hue steps from the start, in order
  };
  // Both walks cross red, which takes two steps, 0 and 80, with an identical colour. Starting at
  // the third entry of the downward walk, the order is 1, 0, 80, 79, 78, 77.
  const Walk walks[] = {
      {false, {3, 2, 1, 0, 80, 79, 78, 77}},
      {true, {77, 78, 79, 80, 0, 1, 2, 3}},
  };
  const std::pair<float, float> satVal[] = {{0.8f, 0.9f}, {1.0f, 1.0f}, {0.35f, 0.6f}, {0.55f, 0.75f}};
  for (const auto& [s, v] : satVal) {
    for (const Walk& w : walks) {
      // Start from each of the three hues before the wrap and walk on to the far side.
      for (std::size_t first = 0; first < 3; ++first) {
        SCOPED_TRACE(std::string(w.up ? "up" : "down") + " from step " + std::to_string(w.steps[first]) + " s " +
                     std::to_string(s) + " v " + std::to_string(v));
        g.plusOnColor = w.up;
        g.NewColor(true);  // forget the previous walk's hue
        g.currentCubeColor = engine::HsvToRgb(hue(w.steps[first]), s, v);
        // No reset inside this loop: the walk has to get past the two equal reds on its own, with
        // only what it kept from the previous call.
        for (std::size_t i = first + 1; i < w.steps.size(); ++i) {
          g.NewColor(false);
          ExpectColorNear(g.currentCubeColor, engine::HsvToRgb(hue(w.steps[i]), s, v),
                          "to step " + std::to_string(w.steps[i]));
        }
      }
    }
    // One step from each of the 80 start hues keeps saturation and value and lands on the neighbour.
    for (int start = 0; start < 80; ++start) {
      for (const bool up : {false, true}) {
        SCOPED_TRACE("one step " + std::string(up ? "up" : "down") + " from step " + std::to_string(start));
        g.plusOnColor = up;
        // Each pass is a single step from a fresh start, so a plain red here counts as step 0: up
        // leads to 1 and down leads to 80.
        g.NewColor(true);
        g.currentCubeColor = engine::HsvToRgb(hue(start), s, v);
        g.NewColor(false);
        // Only the downward step needs a wrap. The starts end at 79, and one up from there is 80,
        // which is still a valid step.
        const int next = up ? start + 1 : (start == 0 ? 80 : start - 1);
        ExpectColorNear(g.currentCubeColor, engine::HsvToRgb(hue(next), s, v), "neighbour");
      }
    }
  }
}

TEST_F(GameRoundFixture, MorningTurnsTheSceneLightInsteadOfSettingIt) {
  struct Case {
    std::vector<std::string> effects;
    engine::Quat rotation;
    float intensity;
  };
  // The lower-case row expects the same light as the row without effects, so the effect's name is
  // matched by exact case. For "Morning" the expected rotation is a product of two, the second a
  // turn of -4 degrees about x, and the intensity drops from 2.5 to 0.8.
  const Case cases[] = {
      {{}, engine::Quat::Euler(50, 0, 0), 2.5f},
      {{"Morning"}, engine::Quat::Euler(50, -30, 0) * engine::Quat::Euler(-4, 0, 0), 0.8f},
      {{"morning"}, engine::Quat::Euler(50, 0, 0), 2.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effects.empty() ? "no effects" : c.effects.front());
    // A new record for each case, put in memory before the scene loads, so effects don't pile up
    // from one case to the next and the round finds them during its set-up.
    MenueMain::gameData = MenueMain::NewFirstRunRecord(testsupport::Catalogue(7, 3));
    for (const auto& e : c.effects) MenueMain::gameData->activetedEffects->Add(e);
    StartRound();
    const engine::Quat q = Game().mainLight->GetTransform().Rotation();
    const float dot = q.x * c.rotation.x + q.y * c.rotation.y + q.z * c.rotation.z + q.w * c.rotation.w;
    // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1.
    // Its absolute value is compared instead of the four components.
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f);
    EXPECT_EQ(Game().mainLight->intensity, c.intensity);
  }
}

TEST_F(GameRoundFixture, GameOverKeepsTheLatestReasonAndStopsTheRound) {
  StartRound();
  // Takes out the cues collected so far, so that the count at the end covers only what happens
  // from here on.
  engine::AudioCues::Take();
  // The argument is an index into the list of messages, and a later call overwrites the message of
  // an earlier one.
  RoundOf(*engine_).GameOver(0);
  EXPECT_EQ(RoundOf(*engine_).uiController.deadMessage, "You missed the platform");
  RoundOf(*engine_).GameOver(1);
  EXPECT_EQ(RoundOf(*engine_).uiController.deadMessage, "You're broke");
  Frames(1);
  EXPECT_FALSE(engine_->Physics().AutoSimulation());
  PointerAt(0, true);
  PointerAt(2, true);
  EXPECT_EQ(InHand(), nullptr);
  int cues = 0;
  // The comparison adds 1 for a match and 0 otherwise. Two calls of GameOver before the frame
  // still give a single cue.
  for (const auto& cue : engine::AudioCues::Take()) cues += cue.name == "gameover";
  EXPECT_EQ(cues, 1);
}

// ---- Drawing ----

TEST_F(GameRoundFixture, DragSetsHalfTheLengthRoundedToCents) {
  struct Case {
    float from, to;
    float localX;  // two decimals, an exact half to the even neighbour
  };
  // Half the drag is rounded to two decimals. From 0 to 0.25 the half is 0.125, an exact tie that
  // goes to the even 0.12; from 0 to 0.125 it is 0.0625, which gives 0.06; from 2 to 2.15625 it is
  // 0.078125, which gives 0.08.
  const Case cases[] = {
      {-1, 1, 1.0f},
      {0, 0.125f, 0.06f},
      {0, 0.25f, 0.12f},
      {2, 2.15625f, 0.08f},
  };
  StartRound();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    DragTo(c.from, c.to);
    SceneObject* block = InHand();
    ASSERT_NE(block, nullptr);
    const engine::Transform& t = block->GetTransform();
    EXPECT_EQ(t.LocalScale().x, c.localX);
    // The local x is half the world width, so adding it to the press point gives the block's
    // centre. Pressing at -1 and dragging to 1 puts the centre at 0.
    EXPECT_NEAR(t.Position().x, c.from + c.localX, 1e-6f);  // spans from the press point
    // Stays at 4 for every row although they share one round, because a block that is thrown away
    // does not raise the next one.
    EXPECT_EQ(t.Position().y, 4.0f);
    EXPECT_EQ(block->tag, "LevelObject");
    EXPECT_EQ(Own(*block).mainTextureScale, Vec2(t.WorldScale().x, 1));
    PointerAt(c.from, true);  // back to the press point, then let go: thrown away
    Release(c.from);
  }
}

TEST_F(GameRoundFixture, DropChargesWidthAndFixedCostAndShowsIt) {
  struct Case {
    float width;
    double cost;
    const char* text;
    double moneyLeft;
  };
  // The cost is 25 plus 10 per unit of width, rounded to cents: width 2 costs 25 + 20 = 45, and
  // 1.2345 costs 25 + 12.345, so 37.35. The money left is 1000 minus that and may go below zero.
  // From a thousand up the text puts a space between the digit groups.
  const Case cases[] = {
      {2, 45, "-$45.00", 955},          {1.2345f, 37.35, "-$37.35", 962.65}, {0.5f, 30, "-$30.00", 970},
      {97.45f, 999.5, "-$999.50", 0.5}, {97.5f, 1000, "-$1 000.00", 0},      {120.95f, 1234.5, "-$1 234.50", -234.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StartRound();
    const float hightBefore = RoundOf(*engine_).gameMain.hight;
    DragTo(0, 1);
    SceneObject* block = InHand();
    ASSERT_NE(block, nullptr);
    // Sets the width between drag and release, because the drop charges the block's width at that
    // moment. A drag could not produce these widths: 97.45 is wider than the screen's 32 units,
    // and 1.2345 would be lost to the rounding.
    block->GetTransform().SetLocalScale({c.width / 2, 1, 1});  // the holder doubles x
    Release(1);

    EXPECT_DOUBLE_EQ(RoundOf(*engine_).gameMain.lastCost, c.cost);
    EXPECT_DOUBLE_EQ(RoundOf(*engine_).uiController.Money, c.moneyLeft);
    EXPECT_EQ(InHand(), nullptr);
    EXPECT_FALSE(RoundOf(*engine_).gameMain.canCreateNewCube);
    EXPECT_EQ(RoundOf(*engine_).gameMain.hight, hightBefore + 0.5f);
    EXPECT_TRUE(block->GetComponent<engine::RigidBody>()->UseGravity());
    auto texts = CostTexts(Object("Canvas"));
    // Must stop the test when it fails, since the next lines use the first element.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(engine::FindTextLabel(*texts[0])->text, c.text);
    EXPECT_TRUE(texts[0]->ActiveInHierarchy());
    // Brackets the text's lifetime from both sides: 30 frames make 600 ms and it is still there, 4
    // more make 680 ms and it is gone.
    Seconds(0.6);
    EXPECT_EQ(CostTexts(Object("Canvas")).size(), 1u);
    Seconds(0.08);
    EXPECT_EQ(CostTexts(Object("Canvas")).size(), 0u) << "gone 650 ms after the drop";
  }
}

TEST_F(GameRoundFixture, LastMoneyCapsTheWidthAndTheDeadCounterEndsTheRound) {
  for (bool moneyComesBack : {false, true}) {
    SCOPED_TRACE(moneyComesBack ? "a reward brings money back" : "still broke");
    StartRound();
    // The cap leaves out the fixed cost: 45 / 10 = 4.5 units of width, although the drag is 6. The
    // drop then charges 45 + 25 = 70 and leaves -25, so the last block may push the money below
    // zero.
    RoundOf(*engine_).uiController.Money = 45;
    DragTo(0, 6);
    SceneObject* block = InHand();
    ASSERT_NE(block, nullptr);
    EXPECT_FLOAT_EQ(block->GetTransform().WorldScale().x, 4.5f);
    EXPECT_FLOAT_EQ(block->GetTransform().Position().x, 2.25f);
    Release(6);
    EXPECT_DOUBLE_EQ(RoundOf(*engine_).gameMain.lastCost, 70);
    EXPECT_DOUBLE_EQ(RoundOf(*engine_).uiController.Money, -25);
    EXPECT_FLOAT_EQ(block->GetComponent<engine::RigidBody>()->Mass(), 3.0f) << "the half drag, not capped";

    // The waits add up to 0.5 s, then 1.1 s, then 1.24 s after the drop, so the last two checks
    // stand on either side of 1200 ms. Money returned at 0.5 s prevents the end, which shows that
    // the balance counts when the delay runs out and not at the drop.
    Seconds(0.5);
    if (moneyComesBack) RoundOf(*engine_).uiController.Money = 10;
    Seconds(0.6);
    EXPECT_NE(RoundOf(*engine_).uiController.deadMessage, "You're broke") << "not before 1200 ms";
    Seconds(0.14);
    EXPECT_EQ(RoundOf(*engine_).uiController.deadMessage == "You're broke", !moneyComesBack);
  }
}

TEST_F(GameRoundFixture, NoBlockWithoutMoneyAndTheLastCentBuysAThinOne) {
  StartRound();
  RoundOf(*engine_).uiController.Money = 0;
  DragTo(0, 3);
  EXPECT_EQ(InHand(), nullptr);
  EXPECT_TRUE(RoundOf(*engine_).gameMain.canCreateNewCube);
  // The value while no press point is taken: holding the button without money does not start a
  // drag.
  EXPECT_EQ(Game().startPosition, -2000.0f);
  Release(3);

  RoundOf(*engine_).uiController.Money = 0.01;
  DragTo(0, 3);
  ASSERT_NE(InHand(), nullptr);
  // 0.01 / 10 = 0.001. The cap is not rounded to two decimals as the drag is, or the width would
  // become 0.
  EXPECT_FLOAT_EQ(InHand()->GetTransform().WorldScale().x, 0.001f);
}

TEST_F(GameRoundFixture, TapsAndLeftDragsAreThrownAwayForFree) {
  StartRound();
  const Color next = Game().currentCubeColor;

  PointerAt(0, true);  // a tap
  // A handle is used instead of a plain pointer because it turns false once its object is
  // destroyed, and the test can still ask it after the release.
  engine::Handle<SceneObject> tapped = InHand();
  ASSERT_TRUE(tapped);
  EXPECT_EQ(tapped->GetTransform().LocalScale().x, 0.0f);
  Release(0);
  EXPECT_FALSE(tapped) << "destroyed";
  EXPECT_TRUE(RoundOf(*engine_).gameMain.canCreateNewCube);
  PointerAt(0.5f, true);
  ASSERT_NE(InHand(), nullptr) << "the next press starts a block at once";

  PointerAt(-1, true);  // left of the press point
  // Left of the press point the block shrinks to zero on all axes but stays in hand, so moving
  // right again brings the same drag back: from 0.5 to 1.5 is a width of 1.
  EXPECT_EQ(InHand()->GetTransform().LocalScale(), engine::Vec3(0, 0, 0));
  PointerAt(1.5f, true);
  EXPECT_FLOAT_EQ(InHand()->GetTransform().WorldScale().x, 1.0f) << "back on the right it reappears";
  PointerAt(-1, true);
  engine::Handle<SceneObject> dragged = InHand();
  Release(-1);
  EXPECT_FALSE(dragged);
  EXPECT_EQ(InHand(), nullptr);

  // A thrown-away block leaves no trace in the round: no charge, no colour step and no rise of the
  // next block's height.
  EXPECT_EQ(RoundOf(*engine_).uiController.Money, 1000.0);
  EXPECT_EQ(Game().currentCubeColor, next) << "no colour step without a drop";
  EXPECT_EQ(RoundOf(*engine_).gameMain.hight, 4.0f);
}

TEST_F(GameRoundFixture, APressHeldWhileTheBlockFallsStartsTheNextOneAfterTheLanding) {
  StartRound();
  DragTo(0, 2);
  Release(2);
  PointerAt(-2, true);
  PointerAt(-1, true);
  EXPECT_EQ(InHand(), nullptr) << "still waiting for the landing";
  // Set by hand, so the test does not depend on the physics of a real fall.
  RoundOf(*engine_).gameMain.canCreateNewCube = true;  // what a landing does
  PointerAt(-1, true);
  ASSERT_NE(InHand(), nullptr);
  // The press point is where the pointer is once blocks are allowed again, -1, and not -2, where
  // the button first went down.
  EXPECT_FLOAT_EQ(Game().startPosition, -1.0f);
  EXPECT_EQ(InHand()->GetTransform().Position().y, 4.5f) << "half a unit higher than the last one";
}

// ---- Meter sign ----

TEST_F(GameRoundFixture, MeterSignAdvancesInStepsOf25Metres) {
  struct Case {
    float stackHeight;
    int frames;
    bool shown;
    const char* text;  // nullptr: not checked
    float y;
  };
  // One world unit counts as 2 metres, so a step of 25 metres lifts the sign by 12.5: 2.7, 15.2,
  // 27.7. The last row needs 41 steps, 41 * 25 = 1025 and 2.7 + 41 * 12.5 = 515.2, and the frame
  // counts leave at least one frame for each step.
  const Case cases[] = {
      {5.0f, 2, false, nullptr, 2.7f},
      {5.5f, 1, true, "  25 Meter", 15.2f},
      {18.0f, 3, true, "  50 Meter", 27.7f},
      {512.5f, 60, true, " 1 025 Meter", 515.2f},  // past 1000 the number holds a space
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stackHeight);
    StartRound();
    RoundOf(*engine_).gameMain.Blockhight = c.stackHeight;
    Frames(c.frames);
    SceneObject& sign = Object("MeterText");
    EXPECT_EQ(sign.ActiveSelf(), c.shown);
    if (c.text) {
      EXPECT_EQ(sign.GetComponent<engine::Text3D>()->text, c.text);
    }
    EXPECT_NEAR(sign.GetTransform().Position().y, c.y, 1e-3f);
    EXPECT_FLOAT_EQ(sign.GetTransform().Position().x, 8.76f);
  }
}

TEST_F(GameRoundFixture, OnAHandheldTheTouchDrawsTheBlock) {
  StartRound();
  engine::Input& in = engine_->GetInput();
  in.deviceType = engine::DeviceType::Handheld;
  // The same mapping as the fixture's pointer, without the camera's x, so it holds only while the
  // camera stands at x 0.
  auto touchAt = [&](float worldX) {
    engine::Touch t;
    t.position = {(worldX + 16.0f) * 32.0f, 256.0f};
    in.SetTouches({t});
    Frames(1);
  };
  touchAt(-1);
  touchAt(1);
  ASSERT_NE(InHand(), nullptr);
  EXPECT_EQ(InHand()->GetTransform().LocalScale().x, 1.0f);
  // An empty list of touches is the release. The drag from -1 to 1 is 2 wide and costs 45, as it
  // does with the mouse.
  in.SetTouches({});
  Frames(1);
  EXPECT_EQ(InHand(), nullptr);
  EXPECT_DOUBLE_EQ(RoundOf(*engine_).uiController.Money, 955);
}

// ---- The scene ----

TEST_F(GameRoundFixture, CameraShowsThePlayFieldOnAnyWindowShape) {
  // Loads the scene directly, because StartRound overwrites the camera's visible size and offset,
  // which are the very values under test here.
  engine_->LoadScene("Game");
  engine_->Frame(kDt);
  engine::Camera* cam = Game().mainCamera.Get();
  ASSERT_NE(cam, nullptr);
  EXPECT_TRUE(cam->orthographic);
  EXPECT_EQ(engine::Camera::Main(SceneNow()), cam);
  const SceneObject& background = Object("Background");
  // No frame runs between the shapes, so the background has to cover all of them at the one size
  // and place it got at the start.
  for (Vec2 screen : {Vec2(1280, 720), Vec2(720, 1560), Vec2(1080, 2340), Vec2(800, 800), Vec2(2560, 800)}) {
    SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
    engine_->GetInput().screenWidth = static_cast<int>(screen.x);
    engine_->GetInput().screenHeight = static_cast<int>(screen.y);
    float minX, minY, maxX, maxY;
    cam->VisibleRect(minX, minY, maxX, maxY);
    EXPECT_LE(minX, -7.9f) << "the base at its left turn";
    EXPECT_GE(maxX, 8.76f) << "the meter sign, whose text ends at x 8.76";
    EXPECT_LE(minY, 0.3f) << "the base at the start";
    EXPECT_GE(maxY, 12.5f) << "the sign when it moves up";
    const engine::Vec3 c = background.GetTransform().Position();
    const engine::Vec3 s = background.GetTransform().WorldScale();
    EXPECT_EQ(c.z, 5.0f);
    EXPECT_LE(c.x - s.x / 2, minX);
    EXPECT_GE(c.x + s.x / 2, maxX);
    EXPECT_LE(c.y - s.y / 2, minY);
    EXPECT_GE(c.y + s.y / 2, maxY);
  }
}

// Portrait phones frame the round so that the top of the stack, where the
// blocks land, stays between 55 % and 70 % of the height from the top as the
// tower grows and the camera rises with it, the base's whole travel and the
// sign's place in the width, the base itself on screen.
TEST_F(GameRoundFixture, PortraitKeepsTheLandingZoneUnderTheThumb) {
  const std::pair<int, int> shapes[] = {{1080, 2340}, {1170, 2532}, {720, 1280}, {820, 1180}, {768, 1024}};
  for (const auto& [w, h] : shapes) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    engine_->GetInput().screenWidth = w;
    engine_->GetInput().screenHeight = h;
    engine_->LoadScene("Game");  // the scene's own camera
    engine_->Frame(kDt);
    RoundOf(*engine_).baseController.speed = 0;
    engine::Camera* camera = Object("MainCamera").GetComponent<engine::Camera>();
    auto* rise = Object("MainCamera").GetComponent<CameraAnimtionHelper>();
    for (int landed = 0; landed < 12; ++landed) {
      float minX, minY, maxX, maxY;
      camera->VisibleRect(minX, minY, maxX, maxY);
      // Blockhight lies a quarter unit below the top edge, half of a block 0.5 high: at the start
      // 2.5 gives a top of 2.75. The share below is measured downwards, 0 at the upper edge of the
      // screen and 1 at the lower.
      const float top = RoundOf(*engine_).gameMain.Blockhight + 0.25f;
      const float share = (maxY - top) / (maxY - minY);
      EXPECT_GE(share, 0.55f) << landed;
      EXPECT_LE(share, 0.70f) << landed;
      EXPECT_LE(minX, -7.9f);
      EXPECT_GE(maxX, 7.9f);
      EXPECT_GE(maxX, 8.76f);
      const engine::Transform& base = Object("Base").GetTransform();
      EXPECT_GT(base.Position().y - base.WorldScale().y * 0.5f, minY) << "the base stands on screen";
      // A landing: the stack grows a block and the camera rises with it.
      RoundOf(*engine_).gameMain.Blockhight += 0.5f;
      rise->MoveUp();
      // 40 frames are 0.8 s, time for the camera's rise to play out before the next measurement.
      Frames(40);
    }
  }
}

// The meter sign, drawn at the side the tower leaves free, is whole on screen
// and clear of the tower at its own height, wherever the base has carried the
// tower and whatever the window's shape.
TEST_F(GameRoundFixture, TheMeterSignIsWholeOnScreenAndClearOfTheTower) {
  const std::pair<int, int> shapes[] = {{1080, 2340}, {1170, 2532}, {820, 1180}, {768, 1024},  {2560, 800},
                                        {2532, 1170}, {844, 390},   {480, 320},  {1000, 1000}, {1280, 720}};
  for (const auto& [w, h] : shapes) {
    for (const float baseX : {-3.9f, 0.0f, 3.9f}) {
      for (const float topWidth : {2.0f, 6.0f}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h << ", base at " << baseX << ", top block " << topWidth);
        engine_->GetInput().screenWidth = w;
        engine_->GetInput().screenHeight = h;
        engine_->LoadScene("Game");
        engine_->Frame(kDt);
        RoundOf(*engine_).baseController.speed = 0;
        engine::Transform& base = Object("Base").GetTransform();
        // Moved while the start block is still its child, so the tower goes along with the base.
        base.SetPosition({baseX, base.Position().y, 0});
        engine::Transform& top = Object("StartBlock").GetTransform();
        // Detached first so that the local scale set next is the world size. Under the base it
        // would be multiplied by the base's own scale. Attaching it again then keeps the size and
        // place it has in the world.
        top.SetParent(nullptr, true);
        top.SetLocalScale({topWidth, 0.5f, 2});
        top.SetParent(&base, true);
        // The sign at the top block's height, as when the tower reaches it.
        engine::SceneObject& sign = Object("MeterText");
        sign.SetActive(true);
        // Sign and top block share a height, so only the horizontal gap can keep them apart.
        sign.GetTransform().SetPosition({8.76f, top.Position().y, 0});
        // The plate is measured only after these frames, which let the sign react to the moved
        // tower.
        Frames(2);
        float minX, minY, maxX, maxY;
        Object("MainCamera").GetComponent<engine::Camera>()->VisibleRect(minX, minY, maxX, maxY);
        const engine::Transform& plate = Object("MeterPlate").GetTransform();
        const float left = plate.Position().x - plate.WorldScale().x * 0.5f;
        const float right = plate.Position().x + plate.WorldScale().x * 0.5f;
        EXPECT_GE(left, minX);
        EXPECT_LE(right, maxX);
        EXPECT_GE(plate.Position().y - plate.WorldScale().y * 0.5f, minY);
        EXPECT_LE(plate.Position().y + plate.WorldScale().y * 0.5f, maxY);
        const float topLeft = top.Position().x - top.WorldScale().x * 0.5f;
        const float topRight = top.Position().x + top.WorldScale().x * 0.5f;
        // Either side of the tower will do, and edges that just touch count as clear.
        EXPECT_TRUE(right <= topLeft || left >= topRight)
            << "sign " << left << ".." << right << " over the tower " << topLeft << ".." << topRight;
        // The letters are on the plate.
        const engine::Transform& face = Object("MeterFace").GetTransform();
        // Checks the position of the letters, not their full width.
        EXPECT_LE(face.Position().x, right);
        EXPECT_GE(face.Position().x, left);
      }
    }
  }
}
