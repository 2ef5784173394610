#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/ScriptRunner.h"
#include "engine/Engine.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "round/GameRoundFixture.h"
#include "round/KeyCursor.h"
#include "state/RoundState.h"

namespace {

using app::ScriptRunner;
using engine::TouchPhase;

constexpr float kDt = 0.02f;

// What a frame saw of the input, read right after the script wrote it.
struct Seen {
  engine::Vec2 mouse;
  bool down = false;
  std::vector<engine::Touch> touches;
  engine::DeviceType device = engine::DeviceType::Desktop;
};

// A tiny scene: a camera away from the origin and one button on a canvas.
class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.RegisterScene("Tiny", [this](engine::Scene& s) {
      engine::SceneObject* cam = s.CreateObject("Main Camera");
      cam->tag = "MainCamera";
      cam->GetTransform().SetLocalPosition({3, 4, -10});
      cam->AddComponent<engine::Camera>();
      engine::SceneObject* canvas = s.CreateObject("Canvas");
      canvas->AddComponent<engine::Canvas>();
      canvas->AddComponent<engine::RectTransform>();
      engine::SceneObject* go = s.CreateObject("Go", canvas);
      auto* rect = go->AddComponent<engine::RectTransform>();
      rect->sizeDelta = {200, 80};
      rect->SetAnchoredPosition({300, -200});
      go->AddComponent<engine::Button>()->onClick.push_back([this] { ++clicks; });
    });
    engine.RegisterScene("Other", [](engine::Scene& s) { s.CreateObject("Lonely"); });
    engine.LoadScene("Tiny");
    engine.Frame(kDt);
  }

  ScriptRunner Parse(const std::string& text) {
    std::string error;
    auto r = ScriptRunner::Parse(text, error);
    EXPECT_TRUE(r) << error;
    return r ? std::move(*r) : *ScriptRunner::Parse("", error);
  }

  // Runs the script to its end (plus `extra` frames after it), recording every frame's input.
  std::vector<Seen> Run(ScriptRunner& script, int extra = 0, int maxFrames = 200) {
    std::vector<Seen> seen;
    while (static_cast<int>(seen.size()) < maxFrames) {
      if (!script.BeforeFrame(engine) && extra-- <= 0) break;
      const engine::Input& in = engine.GetInput();
      seen.push_back({in.MousePosition(), in.MouseButton(0), in.Touches(), in.deviceType});
      engine.Frame(kDt);
    }
    return seen;
  }

  engine::Engine engine;
  int clicks = 0;
};

TEST_F(ScriptTest, PressMovesAndReleaseTakeOneFrameEach) {
  ScriptRunner script = Parse("press 100 200\nmove 150 200\nmove 300 210.5\nrelease\n");
  const auto seen = Run(script);
  ASSERT_EQ(seen.size(), 4u);
  const Seen expected[] = {
      {{100, 200}, true, {}, engine::DeviceType::Desktop},
      {{150, 200}, true, {}, engine::DeviceType::Desktop},
      {{300, 210.5f}, true, {}, engine::DeviceType::Desktop},
      {{300, 210.5f}, false, {}, engine::DeviceType::Desktop},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].mouse, expected[i].mouse);
    EXPECT_EQ(seen[i].down, expected[i].down);
    EXPECT_TRUE(seen[i].touches.empty());
  }
  EXPECT_TRUE(script.Finished());
  EXPECT_FALSE(script.Failed());
}

TEST_F(ScriptTest, TouchPhasesAgeAndTheListEmptiesAfterTheEnd) {
  ScriptRunner script = Parse("device handheld\ntouch 10 20\nwait 1\ntouchmove 30 20\ntouchend\n");
  const auto seen = Run(script, /*extra=*/1);
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].device, engine::DeviceType::Handheld);
  EXPECT_TRUE(seen[0].touches.empty());
  const std::pair<TouchPhase, engine::Vec2> expected[] = {
      {TouchPhase::Began, {10, 20}},
      {TouchPhase::Stationary, {10, 20}},
      {TouchPhase::Moved, {30, 20}},
      {TouchPhase::Ended, {30, 20}},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(seen[i + 1].touches.size(), 1u);
    EXPECT_EQ(seen[i + 1].touches[0].phase, expected[i].first);
    EXPECT_EQ(seen[i + 1].touches[0].position, expected[i].second);
  }
  EXPECT_TRUE(seen[5].touches.empty());
  EXPECT_FALSE(seen[5].down);
}

TEST_F(ScriptTest, WaitsCountFramesAndVirtualTime) {
  // 20 ms frames: waitms 50 holds for 3 frames, waitms 40 for 2, waitms 0 for none.
  ScriptRunner script = Parse("wait 3\npress 1 1\nwaitms 50\nmove 2 2\nwaitms 40\nwait 0\nwaitms 0\nrelease\n");
  const auto seen = Run(script);
  ASSERT_EQ(seen.size(), 3u + 1 + 3 + 1 + 2 + 1);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(seen[static_cast<std::size_t>(i)].down);
  EXPECT_TRUE(seen[3].down);
  EXPECT_EQ(seen[6].mouse, (engine::Vec2{1, 1}));
  EXPECT_EQ(seen[7].mouse, (engine::Vec2{2, 2}));
  EXPECT_TRUE(seen[9].down);
  EXPECT_FALSE(seen[10].down);
}

TEST_F(ScriptTest, WorldXCommandsAimAtThatXAtMidHeight) {
  engine.GetInput().screenWidth = 900;
  engine.GetInput().screenHeight = 1600;  // portrait
  ScriptRunner script = Parse("pressw 2.5\nmovew -4\nrelease\ntouchw 6\ntouchmovew 0\n");
  const auto seen = Run(script);
  ASSERT_EQ(seen.size(), 5u);
  engine::Camera* cam = engine::Camera::Main(engine.CurrentScene());
  ASSERT_NE(cam, nullptr);
  auto worldX = [&](engine::Vec2 p) { return cam->ScreenToWorldPoint({p.x, p.y, 10}).x; };
  EXPECT_NEAR(worldX(seen[0].mouse), 2.5f, 1e-3);
  EXPECT_TRUE(seen[0].down);
  EXPECT_NEAR(worldX(seen[1].mouse), -4.0f, 1e-3);
  EXPECT_TRUE(seen[1].down);
  EXPECT_FLOAT_EQ(seen[1].mouse.y, 800.0f);
  ASSERT_EQ(seen[3].touches.size(), 1u);
  EXPECT_EQ(seen[3].touches[0].phase, TouchPhase::Began);
  EXPECT_NEAR(worldX(seen[3].touches[0].position), 6.0f, 1e-3);
  EXPECT_FLOAT_EQ(seen[3].touches[0].position.y, 800.0f);
  ASSERT_EQ(seen[4].touches.size(), 1u);
  EXPECT_EQ(seen[4].touches[0].phase, TouchPhase::Moved);
  EXPECT_NEAR(worldX(seen[4].touches[0].position), 0.0f, 1e-3);
}

TEST_F(ScriptTest, ClickPressesTheControlThenReleasesOnBothInputPaths) {
  for (const char* device : {"desktop", "handheld"}) {
    SCOPED_TRACE(device);
    clicks = 0;
    ScriptRunner script = Parse(std::string("device ") + device + "\nclick Go\nwait 1\n");
    const auto seen = Run(script);
    ASSERT_EQ(seen.size(), 4u);
    engine::Vec2 centre;
    engine::Input& in = engine.GetInput();
    ASSERT_TRUE(engine.Ui().ScreenCentre(*engine.CurrentScene().Find("Go"), centre, in.screenWidth, in.screenHeight));
    if (std::string(device) == "desktop") {
      EXPECT_TRUE(seen[1].down);
      EXPECT_EQ(seen[1].mouse, centre);
      EXPECT_FALSE(seen[2].down);
    } else {
      ASSERT_EQ(seen[1].touches.size(), 1u);
      EXPECT_EQ(seen[1].touches[0].phase, TouchPhase::Began);
      EXPECT_EQ(seen[1].touches[0].position, centre);
      ASSERT_EQ(seen[2].touches.size(), 1u);
      EXPECT_EQ(seen[2].touches[0].phase, TouchPhase::Ended);
      EXPECT_TRUE(seen[3].touches.empty());
    }
    EXPECT_EQ(clicks, 1);
  }
}

TEST_F(ScriptTest, LoadSwitchesTheSceneInTheNextFrame) {
  ScriptRunner script = Parse("load Other\n");
  Run(script);
  EXPECT_EQ(engine.CurrentScene().Name(), "Other");
  EXPECT_FALSE(script.Failed());
}

TEST(ScriptParse, BadLinesAreReportedWithTheirLineNumbers) {
  const std::pair<const char*, const char*> cases[] = {
      {"press 1 2\nfly 3\n", "script:2: unknown command \"fly\""},
      {"# comment\n\n   \npress 1\n", "script:4: press takes 2 arguments, got 1"},
      {"move 1 2 3", "script:1: move takes 2 arguments"},
      {"release now", "script:1: release takes 0 arguments"},
      {"press 1 nan", "script:1:"},
      {"press 1e60 0", "script:1:"},
      {"pressw x", "script:1:"},
      {"wait -1", "script:1: wait"},
      {"wait 2.5", "script:1: wait"},
      {"wait", "script:1: wait takes 1 argument, got 0"},
      {"waitms -3", "script:1: waitms"},
      {"device tablet", "script:1: device must be"},
      {"click", "script:1: click needs an argument"},
      {"click # only a comment", "script:1: click needs an argument"},
      {"load\n", "script:1: load needs an argument"},
      {"Press 1 2", "script:1: unknown command \"Press\""},
      {"keydown", "script:1: keydown needs an argument"},
      {"keydown Spcae", "script:1: no key named \"Spcae\" (keys: Left, Right,"},
      {"keyup Q", "script:1: no key named \"Q\""},
      {"paddown", "script:1: paddown needs an argument"},
      {"padup z", "script:1: no pad button named \"z\" (buttons: a, b,"},
      {"padaxis leftx", "script:1: padaxis takes 2 arguments, got 1"},
      {"padaxis rightx 0.5", "script:1: padaxis: no axis named \"rightx\""},
      {"padaxis leftx 1.5", "script:1: padaxis needs a value from -1 to 1, not \"1.5\""},
      {"padaxis lefty -32768", "script:1: padaxis needs a value from -1 to 1"},
      {"padaxis lefty nan", "script:1: padaxis needs a value"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    std::string error;
    EXPECT_FALSE(ScriptRunner::Parse(text, error));
    EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
  }
}

TEST(ScriptParse, LimitsHoldOnTheParsedNumberAndErrorsQuoteLittle) {
  struct Case {
    const char* text;
    bool ok;
  };
  // A float cannot tell 1e9 from 1e9 + 1; the whole number of microseconds can.
  const Case limits[] = {{"waitms 1000000000", true}, {"waitms 1000000001", false},          {"waitms 0.5", true},
                         {"waitms 1e9", true},        {"waitms 1.0000001e9", false},         {"wait 1000000000", true},
                         {"wait 1000000001", false},  {"waitms 99999999999999999999", false}};
  for (const Case& c : limits) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_EQ(ScriptRunner::Parse(c.text, error).has_value(), c.ok) << error;
  }

  // A huge token is quoted by its first 80 bytes, never whole.
  for (const char* prefix : {"", "wait ", "waitms ", "press 1 ", "device "}) {
    SCOPED_TRACE(prefix);
    const std::string token(1'000'000, 'x');
    std::string error;
    EXPECT_FALSE(ScriptRunner::Parse(std::string(prefix) + token, error));
    EXPECT_LT(error.size(), 200u);
    EXPECT_NE(error.find(std::string(80, 'x') + "...\""), std::string::npos) << error;
  }
  // The cut never splits a character.
  std::string error;
  EXPECT_FALSE(
      ScriptRunner::Parse("device " + std::string(79, 'y') + "\xc3\xa9\xc3\xa9" + std::string(50, 'z'), error));
  EXPECT_NE(error.find(std::string(79, 'y') + "...\""), std::string::npos) << error;
}

TEST(ScriptParse, AScriptOverOneMebibyteIsRefusedWhole) {
  const std::size_t limit = ScriptRunner::kMaxScriptBytes;
  ASSERT_EQ(limit, 1u << 20);
  // Comment lines that pad "wait 1" out to the exact size.
  auto script = [](std::size_t bytes) {
    std::string text = "wait 1\n";
    while (text.size() + 100 <= bytes) text += "#" + std::string(98, '-') + "\n";
    text += "#" + std::string(bytes - text.size() - 1, '-');
    return text;
  };
  std::string error;
  EXPECT_TRUE(ScriptRunner::Parse(script(limit), error)) << error;
  EXPECT_FALSE(ScriptRunner::Parse(script(limit + 1), error));
  EXPECT_EQ(error, "script: the script holds 1048577 bytes, more than the 1048576 a script may have");

  // From a file the same, and a huge one is never read whole.
  const std::string path = ::testing::TempDir() + "/app_script_long.txt";
  for (const auto& [bytes, ok] : {std::pair{limit, true}, std::pair{limit + 1, false}, std::pair{limit * 40, false}}) {
    SCOPED_TRACE(bytes);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << script(bytes);
    EXPECT_EQ(ScriptRunner::Load(path, error).has_value(), ok) << error;
    if (!ok) {
      EXPECT_NE(error.find("more than the 1048576 bytes a script may have"), std::string::npos) << error;
    }
  }
  std::remove(path.c_str());
}

TEST(ScriptParse, AScriptWrongThroughoutReportsItsFirstTwentyBadLines) {
  std::string text;
  for (int i = 0; i < 200'000; ++i) text += "jump\n";
  std::string error;
  EXPECT_FALSE(ScriptRunner::Parse(text, error));
  std::vector<std::string> lines;
  std::istringstream in(error);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 21u) << error.substr(0, 2000);
  EXPECT_EQ(lines[0], "script:1: unknown command \"jump\"");
  EXPECT_EQ(lines[19], "script:20: unknown command \"jump\"");
  EXPECT_EQ(lines[20], "script: and 199980 more");

  // Twenty exactly: no tail.
  text.clear();
  for (int i = 0; i < 20; ++i) text += "jump\n";
  EXPECT_FALSE(ScriptRunner::Parse(text, error));
  EXPECT_EQ(error.find("more"), std::string::npos);
}

TEST(ScriptParse, EveryBadLineIsReportedBeforeAnythingRuns) {
  std::string error;
  EXPECT_FALSE(ScriptRunner::Parse("press 1 2\njump\nwait 1\nwait x\n", error));
  EXPECT_EQ(error,
            "script:2: unknown command \"jump\"\nscript:4: wait needs a whole number of frames from 0, not \"x\"");
}

TEST_F(ScriptTest, RuntimeFailuresStopTheScriptAtTheirLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"wait 1\nclick Nope\npress 1 1\n", "script:2: no object named \"Nope\""},
      {"click Main Camera", "script:1: \"Main Camera\" is not a control"},
      {"load Nowhere", "script:1: no scene named \"Nowhere\""},
      {"# names keep inner spaces, comments go\nclick No Such Thing # here\n",
       "script:2: no object named \"No Such Thing\""},
      {"dump /nonexistent-dir/x/dump.json", "script:1: cannot write"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    ScriptRunner script = Parse(text);
    Run(script);
    ASSERT_TRUE(script.Failed());
    EXPECT_EQ(script.Error().rfind(expected, 0), 0u) << script.Error();
    EXPECT_FALSE(script.BeforeFrame(engine));
    EXPECT_FALSE(engine.GetInput().MouseButton(0)) << "nothing after the failing line ran";
  }
}

TEST_F(ScriptTest, WorldCommandsNeedACamera) {
  ScriptRunner load = Parse("load Other\nwait 1\npressw 1\n");
  Run(load);
  ASSERT_TRUE(load.Failed());
  EXPECT_EQ(load.Error().rfind("script:3: no camera", 0), 0u) << load.Error();
}

}  // namespace

// ---- Keyboard, switch and gamepad ----

namespace {

// The menu commands of each frame, read right after the script wrote them.
std::vector<std::vector<engine::NavAction>> NavsOf(ScriptRunner& script, engine::Engine& engine, int extra = 0) {
  std::vector<std::vector<engine::NavAction>> out;
  while (out.size() < 400) {
    if (!script.BeforeFrame(engine) && extra-- <= 0) break;
    out.push_back(engine.GetInput().NavActions());
    engine.Frame(kDt);
  }
  return out;
}

std::vector<engine::NavAction> Flat(const std::vector<std::vector<engine::NavAction>>& frames) {
  std::vector<engine::NavAction> all;
  for (const auto& f : frames) all.insert(all.end(), f.begin(), f.end());
  return all;
}

}  // namespace

TEST_F(ScriptTest, KeysAndButtonsAreMenuCommandsWhereNoPlayFieldTakesThem) {
  using engine::NavAction;
  const struct {
    const char* script;
    std::vector<NavAction> expected;
  } cases[] = {
      {"keydown Tab\nkeyup Tab\n", {NavAction::Next}},
      {"keydown Left Shift\nkeydown tab\nkeyup Tab\nkeyup Left Shift\nkeydown Tab\n",
       {NavAction::Previous, NavAction::Next}},
      {"keydown Return\nkeydown Space\nkeydown Keypad Enter\n", {NavAction::Press, NavAction::Press}},
      {"keydown Escape\nkeydown Backspace\nkeydown AC Back\n", {NavAction::Back, NavAction::Back, NavAction::Back}},
      {"keydown Left\nkeydown Right\nkeydown Up\nkeydown Down\n",
       {NavAction::Left, NavAction::Right, NavAction::Up, NavAction::Down}},
      {"paddown a\npaddown b\npaddown back\npaddown start\n", {NavAction::Press, NavAction::Back, NavAction::Back}},
      {"paddown dpleft\npadup dpleft\npaddown dpleft\npaddown dpdown\n",
       {NavAction::Left, NavAction::Left, NavAction::Down}},
      // The stick counts past half-way, once until it comes back, in both directions of both axes.
      {"padaxis leftx 0.3\npadaxis leftx 0.6\npadaxis leftx 0.9\npadaxis leftx 0.45\npadaxis leftx -1\n"
       "padaxis leftx 0\npadaxis lefty 1\npadaxis lefty -0.7\n",
       {NavAction::Right, NavAction::Left, NavAction::Down, NavAction::Up}},
      // Keys that only move the cursor mean nothing to the menus.
      {"keydown A\nkeydown D\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    ScriptRunner script = Parse(c.script);
    EXPECT_EQ(Flat(NavsOf(script, engine)), c.expected);
  }
}

TEST_F(ScriptTest, AHeldDirectionRepeatsAfterAPauseAndStopsWhenLetGo) {
  // 0.02 s frames: the first repeat 0.4 s after the press, then every 0.12 s.
  ScriptRunner script = Parse("keydown Down\nwait 40\nkeyup Down\nwait 20\n");
  const auto frames = NavsOf(script, engine);
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    for (engine::NavAction a : frames[i]) {
      EXPECT_EQ(a, engine::NavAction::Down);
      at.push_back(i);
    }
  }
  EXPECT_EQ(at, (std::vector<std::size_t>{0, 20, 26, 32, 38}));
}

// A round played by keys and buttons. World x = screen x / 32 - 16 here.
class KeyPlay : public GameRoundFixture {
 protected:
  ScriptRunner Script(const std::string& text) {
    std::string error;
    auto r = ScriptRunner::Parse(text, error);
    EXPECT_TRUE(r) << error;
    return r ? std::move(*r) : *ScriptRunner::Parse("", error);
  }
  // Runs the script to its end, or until `until` holds.
  int Play(ScriptRunner& script, const std::function<bool()>& until = {}) {
    int frames = 0;
    while (script.BeforeFrame(*engine_)) {
      engine_->Frame(kDt);
      ++frames;
      if (until && until()) break;
    }
    EXPECT_FALSE(script.Failed()) << script.Error();
    return frames;
  }
  KeyCursor& Cursor() { return *Object("GameMain").GetComponent<KeyCursor>(); }
  // The round, with one frame more so that the play field reports the test's camera.
  void StartRound(bool holdBase = true) {
    GameRoundFixture::StartRound(holdBase);
    Frames(1);
  }
};

TEST_F(KeyPlay, SpaceAlonePlaysAWholeRound) {
  StartRound(/*holdBase=*/false);
  EXPECT_EQ(Cursor().marker_o.Get(), nullptr) << "no cursor before a key is used";
  std::string text;
  for (int i = 0; i < 60; ++i) text += "keydown Space\nwait 40\nkeyup Space\nwait 80\n";
  ScriptRunner script = Script(text);
  bool cursorSeen = false;
  float highest = RoundOf(*engine_).gameMain.Blockhight;
  Play(script, [&] {
    cursorSeen = cursorSeen || Cursor().MarkerShown();
    highest = std::max(highest, RoundOf(*engine_).gameMain.Blockhight);
    return RoundOf(*engine_).RoundOver();
  });
  EXPECT_TRUE(cursorSeen);
  EXPECT_GT(highest, 2.5f) << "no block landed";
  EXPECT_LT(RoundOf(*engine_).uiController.Money, 1000.0);
  EXPECT_TRUE(RoundOf(*engine_).RoundOver()) << "the round never ended";
  Frames(1);
  EXPECT_FALSE(Cursor().MarkerShown()) << "the cursor stays up after the round";
}

TEST_F(KeyPlay, AHeldPressSizesFourUnitsASecondOnEveryDevice) {
  for (const char* device : {"desktop", "handheld"}) {
    for (const auto& [press, release] :
         {std::pair{"keydown Space", "keyup Space"}, std::pair{"keydown Return", "keyup Return"},
          std::pair{"paddown a", "padup a"}}) {
      SCOPED_TRACE(std::string(device) + ", " + press);
      StartRound();
      ScriptRunner script =
          Script(std::string("device ") + device + "\n" + press + "\nwait 50\n" + release + "\nwait 2\n");
      Play(script);
      // Pressed at the cursor (world 0 at first), let go one second later.
      EXPECT_EQ(Game().startPosition, -2000.0f) << "the block was not dropped";
      EXPECT_DOUBLE_EQ(RoundOf(*engine_).gameMain.lastCost, 4 * GameMain::costProMeter + GameMain::extraCost);
      EXPECT_DOUBLE_EQ(RoundOf(*engine_).uiController.Money, 1000 - RoundOf(*engine_).gameMain.lastCost);
      // The next case starts from a fresh round state, as a new round would.
      RoundOf(*engine_) = RoundState{};
      MenueMain::ResetClassState();
    }
  }
}

TEST_F(KeyPlay, TheCursorMovesByKeysPadAndStickAndAPressStartsThere) {
  const struct {
    const char* script;
    float worldX;
  } cases[] = {
      // A tap steps 0.25; held, 8 units a second from the next frame.
      {"keydown Right\nwait 49\nkeyup Right\n", 0.25f + 49 * 0.16f},
      {"keydown D\nwait 49\nkeyup D\n", 0.25f + 49 * 0.16f},
      {"paddown dpright\nwait 49\npadup dpright\n", 0.25f + 49 * 0.16f},
      {"keydown Left\nwait 24\nkeyup Left\n", -(0.25f + 24 * 0.16f)},
      {"keydown A\nkeyup A\nkeydown A\nkeyup A\n", -0.5f},
      {"paddown dpleft\npadup dpleft\n", -0.25f},
      // The stick: in proportion past its dead zone, no step.
      {"padaxis leftx 1\nwait 49\npadaxis leftx 0\n", 49 * 0.16f},
      {"padaxis leftx -0.625\nwait 10\npadaxis leftx 0\n", -10 * 0.08f},
      // Off the screen's edge it stops: x 16 is the right edge.
      {"keydown Right\nwait 200\nkeyup Right\n", 16.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    StartRound();
    ScriptRunner script = Script(std::string(c.script) + "keydown Space\nwait 1\n");
    Play(script);
    ASSERT_NE(InHand(), nullptr);
    EXPECT_NEAR(Game().startPosition, c.worldX, 0.02f);
    EXPECT_TRUE(Cursor().MarkerShown());
    EXPECT_NEAR(Cursor().marker_o->GetTransform().Position().x, c.worldX, 0.02f);
    // The next case starts from a fresh round state, as a new round would.
    RoundOf(*engine_) = RoundState{};
    MenueMain::ResetClassState();
  }
}

TEST_F(KeyPlay, EscapeBackspaceAndPadButtonsOpenAndCloseThePauseMenu) {
  for (const char* key : {"keydown Escape\nkeyup Escape", "keydown Backspace\nkeyup Backspace", "paddown b\npadup b",
                          "paddown start\npadup start"}) {
    SCOPED_TRACE(key);
    StartRound();
    ScriptRunner open = Script(std::string(key) + "\n");
    Play(open);
    EXPECT_TRUE(engine_->Paused());
    ScriptRunner close = Script(std::string(key) + "\n");
    Play(close);
    EXPECT_FALSE(engine_->Paused());
    // The next case starts from a fresh round state, as a new round would.
    RoundOf(*engine_) = RoundState{};
    MenueMain::ResetClassState();
  }
}

TEST_F(KeyPlay, APressHeldIntoThePauseIsLetGoAndTheMouseTakesThePointerBack) {
  StartRound();
  ScriptRunner script = Script(
      "keydown Space\nwait 10\nkeydown Escape\nwait 3\nkeyup Escape\nkeydown Escape\nkeyup Space\nwait 2\n"
      "press 100 256\nwait 1\n");
  struct Frame {
    bool paused, down, marker;
    engine::Vec2 mouse;
  };
  std::vector<Frame> frames;
  Play(script, [&] {
    const engine::Input& in = engine_->GetInput();
    frames.push_back({engine_->Paused(), in.MouseButton(0), Cursor().MarkerShown(), in.MousePosition()});
    return false;
  });
  ASSERT_EQ(frames.size(), 22u);
  EXPECT_TRUE(frames[5].down && frames[5].marker);
  EXPECT_TRUE(frames[11].paused);
  EXPECT_FALSE(frames[13].down) << "the key pointer still holds a press under the pause menu";
  EXPECT_FALSE(frames[16].paused);
  EXPECT_EQ(Game().startPosition, -2000.0f) << "the block let go of in the pause is dropped";
  // The mouse (here the script's) hides the cursor and owns the pointer.
  EXPECT_FALSE(frames[21].marker);
  EXPECT_EQ(frames[21].mouse, (engine::Vec2{100, 256}));
  EXPECT_TRUE(frames[21].down);
}

TEST_F(KeyPlay, ClickReachesTheRoundOverlaysControls) {
  StartRound();
  ScriptRunner script = Script("click PauseButton\nwait 1\n");
  Play(script);
  EXPECT_TRUE(engine_->Paused()) << "the overlay's pause button was not pressed";
}
