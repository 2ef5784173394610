// The focus ring in a real window: drawn round the focused control once keys
// steer the menus, light between dark edges, at every window shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "WindowRun.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Ui.h"
#include "persistence/MenueMain.h"
#include "scenes/Scenes.h"

namespace {

float Brightness(engine::Color c) { return (c.r + c.g + c.b) / 3; }

struct Shape {
  int w, h;
};

TEST(FocusRingInWindow, DrawnRoundTheFocusedControlAtEveryShape) {
  const std::string dir = ::testing::TempDir() + "tower-focus-ring-data";
  for (const Shape s : {Shape{1280, 720}, Shape{1080, 2340}, Shape{2560, 800}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    std::filesystem::remove_all(dir);
    engine::DataDirectory::SetOverride(dir);
    engine::Preferences::Reload();
    MenueMain::ResetClassState();
    engine::sdl::WindowOptions options;
    options.width = s.w;
    options.height = s.h;
    Picture plain, ringed;
    engine::ScreenBox box;
    float scale = 1;
    for (const bool keys : {false, true}) {
      engine::Engine engine;
      RegisterScenes(engine);
      engine.LoadScene("Menue");
      long frame = 0;
      const Picture pic = RunAndShoot(
          engine, 12,
          [&](engine::Engine& e) {
            // Tab to PLAY: it sits on the plain backdrop in every shape.
            if (keys && frame++ > 2) {
              engine::Selectable* f = engine::FocusedControl(e);
              if (!f || f->GetObject().name != "StartButton") e.GetInput().PushNav(engine::NavAction::Next);
            }
            return true;
          },
          options);
      if (!keys) {
        plain = pic;
        continue;
      }
      ringed = pic;
      engine::Selectable* f = engine::FocusedControl(engine);
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(f->GetObject().name, "StartButton");
      ASSERT_TRUE(engine::FocusRingShown(engine));
      ASSERT_TRUE(engine::ScreenRectOf(f->GetObject(), pic.width, pic.height, box));
      scale = f->GetObject().GetComponent<engine::RectTransform>()->GetCanvas()->ScaleFactor(pic.width, pic.height);
    }
    ASSERT_EQ(ringed.width, s.w);
    ASSERT_EQ(ringed.height, s.h);
    // The ring lies 5 units out, 4 wide, with 2 of dark either side (a few pixels at least).
    const float k = scale;
    const float light = std::max(3.0f, 5.0f * k) + std::max(3.0f, 4.0f * k) * 0.5f;
    const float dark = std::max(3.0f, 5.0f * k) + std::max(3.0f, 4.0f * k) + std::max(1.5f, 2.0f * k) * 0.5f;
    const float cx = box.x + box.w / 2, cyDown = box.y + box.h / 2;
    struct Side {
      float dx, dy;  // from the box's middle to its edge, window pixels, y down
    };
    for (const Side side : {Side{0, -1}, Side{0, 1}, Side{-1, 0}, Side{1, 0}}) {
      auto at = [&](const Picture& p, float out) {
        const float x = cx + side.dx * (box.w / 2 + out);
        const float yDown = cyDown + side.dy * (box.h / 2 + out);
        return p.At(static_cast<int>(x), p.height - 1 - static_cast<int>(yDown));
      };
      EXPECT_GT(Brightness(at(ringed, light)), 0.95f) << "the light line";
      EXPECT_LT(Brightness(at(ringed, dark)), 0.2f) << "its dark edge";
      EXPECT_GT(std::fabs(Brightness(at(ringed, light)) - Brightness(at(plain, light))), 0.1f)
          << "not there without keys";
    }
  }
  engine::DataDirectory::ClearOverride();
  engine::Preferences::Reload();
}

}  // namespace
