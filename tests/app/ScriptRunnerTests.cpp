#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/ScriptRunner.h"
#include "engine/Engine.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"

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
