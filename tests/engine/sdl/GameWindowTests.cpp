// The round as a player sees it in the window: a scripted drop, the HUD's
// money and the lost popup, checked on the pixels of the screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WindowRun.h"
#include "app/ScriptRunner.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "hud/UiController.h"
#include "persistence/MenueMain.h"
#include "round/GameMain.h"
#include "scenes/Scenes.h"
#include "state/RoundState.h"

namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

float Distance(Color a, Color b) {
  return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

// A rectangle of the screen in pixels (y up) around a canvas object's rect.
struct ScreenRect {
  int x0, y0, x1, y1;
};

class GameInWindow : public ::testing::Test {
 protected:
  void SetUp() override { NewRound(); }
  // A fresh engine (and with it a fresh round state), with the round scene requested.
  void NewRound() {
    const std::string dir = ::testing::TempDir() + "tower-sdl-game-data";
    std::filesystem::remove_all(dir);
    engine::DataDirectory::SetOverride(dir);
    engine::Preferences::Reload();
    MenueMain::ResetClassState();
    engine::Random::SetProcessSeed(11);
    engine_ = std::make_unique<engine::Engine>();
    RegisterScenes(*engine_);
    engine_->LoadScene("Game");
  }
  void TearDown() override {
    engine::Random::ClearProcessSeed();
    engine::DataDirectory::ClearOverride();
  }

  // Plays a script (the --script language) and shoots the window after `frames` frames.
  Picture Play(const std::string& script, long frames, const std::function<void(engine::Engine&)>& each = {}) {
    std::string error;
    std::optional<app::ScriptRunner> runner = app::ScriptRunner::Parse(script, error);
    EXPECT_TRUE(runner) << error;
    if (!runner) return {};
    return RunAndShoot(*engine_, frames, [&](engine::Engine& e) {
      runner->BeforeFrame(e);
      if (each) each(e);
      return !runner->Failed();
    });
  }

  UiController* Hud() {
    for (const auto& o : engine_->CurrentScene().Objects()) {
      if (auto* u = o->GetComponent<UiController>()) return u;
    }
    return nullptr;
  }

  ScreenRect RectOf(const engine::SceneObject& o) {
    const auto* r = o.GetComponent<engine::RectTransform>();
    const engine::Canvas* c = r ? r->GetCanvas() : nullptr;
    if (!c) return {0, 0, 0, 0};
    Vec2 centre, size;
    r->CanvasRect(centre, size);
    const engine::Input& in = engine_->GetInput();
    const float s = c->ScaleFactor(in.screenWidth, in.screenHeight);
    const Vec2 p = c->CanvasToScreen(centre, in.screenWidth, in.screenHeight);
    return {static_cast<int>(p.x - size.x * s / 2), static_cast<int>(p.y - size.y * s / 2),
            static_cast<int>(p.x + size.x * s / 2), static_cast<int>(p.y + size.y * s / 2)};
  }

  Vec3 ScreenOf(Vec3 world) {
    engine::Camera* cam = engine::Camera::Main(engine_->CurrentScene());
    return cam ? cam->WorldToScreenPoint(world) : Vec3{-1, -1, 0};
  }

  static int CountNear(const Picture& pic, const ScreenRect& r, Color want, float tolerance) {
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y) {
      for (int x = r.x0; x < r.x1; ++x) n += Distance(pic.At(x, y), want) <= tolerance;
    }
    return n;
  }

  std::unique_ptr<engine::Engine> engine_;
};

// A wide block, so that a good part of it stays on the tower after trimming.
constexpr const char* kDropOnTheTower =
    "wait 20\n"
    "pressw -3\n"
    "movew 0\n"
    "movew 3\n"
    "release\n"
    "wait 110\n";

TEST_F(GameInWindow, TheDroppedBlockShowsItsColourWhereItLanded) {
  const Picture pic = Play(kDropOnTheTower, 140);
  ASSERT_GT(pic.width, 0);
  ASSERT_TRUE(RoundOf(*engine_).uiController.deadMessage.empty()) << RoundOf(*engine_).uiController.deadMessage;
  engine::SceneObject* block = RoundOf(*engine_).gameMain.oldcube_o.Get();
  ASSERT_NE(block, nullptr);
  ASSERT_GT(RoundOf(*engine_).uiController.HPoints, 0) << "the block should have landed on the tower";
  const engine::Renderer* r = block->GetComponent<engine::Renderer>();
  ASSERT_TRUE(r && r->DrawMaterial());

  const Vec3 at = block->GetTransform().Position();
  const Vec3 p = ScreenOf(at);
  float hue = 0, sat = 0, wantHue = 0, wantSat = 0, skyHue = 0, skySat = 0;
  HueSat(r->DrawMaterial()->color, wantHue, wantSat);
  // The check can only tell block from sky if their hues differ.
  const Vec3 sky = ScreenOf({at.x, at.y + 4, at.z});
  HueSat(pic.At(static_cast<int>(sky.x), static_cast<int>(sky.y)), skyHue, skySat);
  ASSERT_GT(HueDistance(skyHue, wantHue), 0.12f) << "pick another seed: block and sky look alike";

  // The centre and a point on either side within the block.
  const float halfW = block->GetTransform().WorldScale().x * 0.3f;
  for (float dx : {-halfW, 0.0f, halfW}) {
    SCOPED_TRACE(dx);
    const Vec3 q = ScreenOf({at.x + dx, at.y, at.z});
    HueSat(pic.At(static_cast<int>(q.x), static_cast<int>(p.y)), hue, sat);
    EXPECT_LT(HueDistance(hue, wantHue), 0.06f);
    EXPECT_GT(sat, wantSat * 0.5f);
  }
}

TEST_F(GameInWindow, TheHudDrawsTheMoneyText) {
  // Once as it is, once with the money label hidden: only the text may tell them apart.
  const Picture shown = Play("wait 5\n", 20);
  UiController* hud = Hud();
  ASSERT_TRUE(hud && hud->Money_t.Get());
  engine::TextLabel& money = *hud->Money_t.Get();
  ASSERT_FALSE(money.text.empty());
  const ScreenRect rect = RectOf(money.GetObject());
  const Color ink = money.color;

  NewRound();  // the same round from the start
  const Picture hidden = Play("wait 5\n", 20, [this](engine::Engine&) {
    if (UiController* u = Hud(); u && u->Money_t.Get()) u->Money_t->GetObject().SetActive(false);
  });
  const int area = (rect.x1 - rect.x0) * (rect.y1 - rect.y0);
  ASSERT_GT(area, 0);
  const int inkShown = CountNear(shown, rect, ink, 0.12f);
  const int inkHidden = CountNear(hidden, rect, ink, 0.12f);
  EXPECT_GT(inkShown, area / 40) << "text pixels in the money label's rect";
  EXPECT_LT(inkShown, area / 2) << "a filled box is not text";
  EXPECT_GT(inkShown, 4 * inkHidden + 20);
}

TEST_F(GameInWindow, AMissShowsTheLostPopup) {
  // Drawn far to the right of the tower, the block falls past it.
  const Picture pic = Play("wait 20\npressw 7.2\nmovew 7.8\nmovew 8.2\nrelease\nwait 200\n", 240);
  ASSERT_EQ(RoundOf(*engine_).uiController.deadMessage, GameMain::deadMessages[0]);
  UiController* hud = Hud();
  ASSERT_TRUE(hud && hud->lostPopup_o.Get() && hud->deadMessage_t.Get());
  engine::SceneObject& popup = *hud->lostPopup_o.Get();
  ASSERT_TRUE(popup.ActiveInHierarchy());
  const engine::Image* panel = popup.GetComponent<engine::Image>();
  ASSERT_NE(panel, nullptr);

  // The panel's colour wherever none of its children (with their shadows) lies over it.
  const ScreenRect r = RectOf(popup);
  std::vector<ScreenRect> covered;
  std::function<void(engine::SceneObject&)> collect = [&](engine::SceneObject& o) {
    for (engine::Transform* t : o.GetTransform().Children()) {
      engine::SceneObject& c = t->GetObject();
      if (!c.ActiveSelf()) continue;
      if (c.GetComponent<engine::RectTransform>()) {
        const ScreenRect cr = RectOf(c);
        covered.push_back({cr.x0 - 16, cr.y0 - 16, cr.x1 + 16, cr.y1 + 16});
      }
      collect(c);
    }
  };
  collect(popup);
  const int inset = 40;  // clear of the rounded corners
  int onPanel = 0, samples = 0;
  for (int i = 0; i <= 20; ++i) {
    for (int j = 0; j <= 20; ++j) {
      const int x = r.x0 + inset + (r.x1 - r.x0 - 2 * inset) * i / 20;
      const int y = r.y0 + inset + (r.y1 - r.y0 - 2 * inset) * j / 20;
      const bool underChild = std::any_of(covered.begin(), covered.end(), [&](const ScreenRect& c) {
        return x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
      });
      if (underChild) continue;
      onPanel += Distance(pic.At(x, y), panel->color) < 0.08f;
      ++samples;
    }
  }
  ASSERT_GT(samples, 30) << "too little of the panel is uncovered to tell";
  EXPECT_GT(onPanel, samples * 9 / 10) << onPanel << " of " << samples << " points show the popup's panel";

  // And the reason, in the message label's colour.
  const engine::TextLabel& line = *hud->deadMessage_t.Get();
  EXPECT_EQ(line.text, GameMain::deadMessages[0]);
  const ScreenRect lr = RectOf(line.GetObject());
  EXPECT_GT(CountNear(pic, lr, line.color, 0.12f), (lr.x1 - lr.x0) * (lr.y1 - lr.y0) / 50);
}

}  // namespace
