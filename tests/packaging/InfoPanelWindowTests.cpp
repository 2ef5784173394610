// Every page of the Credits and privacy panels, drawn in a real window at the
// shapes players have: the canvas drawer logs any line wider than its row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/sdl/FrontEnd.h"
#include "engine/ui/Ui.h"
#include "scenes/InfoPanel.h"
#include "scenes/LobbyArt.h"

namespace {

// A window size in pixels.
struct Shape {
  int w, h;
};

TEST(InfoPanelWindow, EveryLineOfEveryPageFitsItsRow) {
  for (const Shape s : {Shape{1280, 720}, Shape{1080, 2340}, Shape{2560, 800}, Shape{768, 1024}}) {
    for (const char* panel : {"CreditsPanel", "PrivacyPanel"}) {
      SCOPED_TRACE(std::string(panel) + " at " + std::to_string(s.w) + "x" + std::to_string(s.h));
      // The log is shared by the whole program; cleared here, it holds only what this panel at
      // this shape produces.
      engine::Log::ClearRecent();
      engine::Engine e;
      e.RegisterScene("Panels", [](engine::Scene& scene) {
        using namespace lobbyart;
        engine::SceneObject* canvasObject = scene.CreateObject("Canvas");
        auto* canvas = canvasObject->AddComponent<engine::Canvas>();
        canvas->referenceResolution = {1100, 720};
        canvas->screenMatch = engine::ScreenMatch::TurnAndFit;
        engine::SceneObject* home = Layer(scene, *canvasObject, "Home");
        engine::Button* privacy =
            MakeButton(scene, *home, "PrivacyButton", "Privacy", kBottomRight, {-116, 62}, {200, 92}, kQuiet, 28);
        infopanel::AddInfoPanels(scene, *canvasObject, *home, *privacy);
      });
      e.LoadScene("Panels");
      engine::sdl::WindowOptions o;
      o.width = s.w;
      o.height = s.h;
      o.mute = true;
      o.frameSeconds = 1.0 / 60;
      o.ignoreRealPointer = true;
      long frame = 0;
      int pages = 0;
      bool reachedEnd = false;
      // Called once per frame, and returning false ends the window's loop. Turning one page per
      // call gives each page a frame to be drawn in, which is when a line that is too wide gets
      // logged.
      const int code = engine::sdl::RunWindow(e, o, [&](engine::Engine& en) {
        ++frame;
        engine::SceneObject* p = en.CurrentScene().Find(panel);
        // Gives up at frame 10 if the panel never appears; reachedEnd is then still false and the
        // test fails instead of hanging.
        if (!p) return frame < 10;  // the scene loads at the start of the first frame
        auto* pager = p->GetComponent<infopanel::TextPager>();
        if (frame == 3) {
          // Shown directly instead of by a click, so both panels go through the same steps.
          p->SetActive(true);
          pager->ScrollTo(0);
        } else if (frame > 3) {
          const int before = pager->First();
          pager->Page(1);
          ++pages;
          // A page turn that leaves the first line where it was means the end. With 40 lines and
          // 15 rows the top goes 0, 15, 25, and the next turn stays at 25.
          if (pager->First() == before) reachedEnd = true;
        }
        // The cap of 400 frames keeps a pager that never settles from running forever.
        return !reachedEnd && frame < 400;
      });
      EXPECT_EQ(code, 0);
      EXPECT_TRUE(reachedEnd) << "stopped after " << pages << " pages";
      for (const auto& entry : engine::Log::Recent())
        EXPECT_EQ(entry.message.find("does not fit its box"), std::string::npos) << entry.message;
    }
  }
}

}  // namespace
