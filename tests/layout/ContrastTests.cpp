// Text that must read against what is drawn behind it: WCAG contrast of at
// least 4.5:1 for the HUD's figures on their strips (over the brightest sky
// and the darkest stars), the chosen item's "Selected", and the round's event
// texts on their outlines; the chosen slot is marked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "block/Cube_Script.h"
#include "engine/core/Scene.h"
#include "engine/ui/Ui.h"
#include "lobby/SelectionMark.h"
#include "support/GameTestBase.h"

namespace {

using engine::Color;
using engine::SceneObject;

float Linear(float c) { return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float Luminance(Color c) { return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b); }
float Contrast(Color a, Color b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
// `top` drawn over `under`.
Color Over(Color top, Color under) {
  const float a = top.a;
  return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}
Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

class ContrastTest : public GameTestBase {
 protected:
  ContrastTest() : GameTestBase("contrast") {}
  void Open(const char* scene) {
    engine_->GetInput().screenWidth = 1080;
    engine_->GetInput().screenHeight = 2340;
    engine_->LoadScene(scene);
    for (int i = 0; i < 3; ++i) engine_->Frame(1.0f / 60);
  }
  SceneObject& Find(const std::string& name) {
    SceneObject* o = engine_->CurrentScene().Find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  static Color Fill(const SceneObject& o) { return o.GetComponent<engine::Image>()->color; }
};

TEST_F(ContrastTest, HudFiguresReadOnTheirStripsOverAnySky) {
  Open("Game");
  struct Case {
    const char* label;
    const char* strip;
  };
  for (const Case& c : {Case{"Money_t", "MoneyBox"}, Case{"HPoints_t", "PointsBox"}, Case{"PointsCaption", "PointsBox"},
                        Case{"Best_t", "BestBox"}}) {
    SCOPED_TRACE(c.label);
    const Color text = Find(c.label).GetComponent<engine::TextLabel>()->color;
    for (const Color sky : {Color{1, 1, 1, 1}, Color{0, 0, 0, 1}, Color{0.45f, 0.62f, 0.85f, 1}}) {
      EXPECT_GE(Contrast(text, Over(Fill(Find(c.strip)), sky)), 4.5f);
    }
  }
}

TEST_F(ContrastTest, TheChosenItemReadsSelectedAndItsSlotIsMarked) {
  Open("Menue");
  // Into the design shop, as its button does.
  engine::Input& in = engine_->GetInput();
  engine::Vec2 at;
  ASSERT_TRUE(engine_->Ui().ScreenCentre(Find("DesignShopButton"), at, in.screenWidth, in.screenHeight));
  in.SetMouse(at, true);
  engine_->Frame(1.0f / 60);
  in.SetMouse(at, false);
  for (int i = 0; i < 3; ++i) engine_->Frame(1.0f / 60);

  SceneObject& chosen = Find("DesignSelect1");
  const auto* button = chosen.GetComponent<engine::Button>();
  ASSERT_FALSE(button->interactable);
  const engine::TextLabel* label = engine::FindTextLabel(chosen);
  ASSERT_EQ(label->text, "Selected");
  // The drawer tints a chosen button's fill and fades what it holds by the same alpha.
  const Color fill = Over(Times(Fill(chosen), button->disabledColor), Color{0.11f, 0.12f, 0.28f, 1});
  const Color text = Over({label->color.r, label->color.g, label->color.b, button->disabledColor.a}, fill);
  EXPECT_GE(Contrast(text, fill), 4.5f);

  EXPECT_TRUE(Find("DesignSlot1").GetComponent<SelectionMark>()->Marked());
  EXPECT_FALSE(Find("DesignSlot2").GetComponent<SelectionMark>()->Marked());
}

TEST_F(ContrastTest, EventTextsReadOnTheirOutlines) {
  Open("Game");
  for (const char* name : {"PerfectWord", "TextEventPerfekt", "TextEventPlus", "TextGetPointMultiplikator",
                           "TextLostPointMultiplikator", "GetPointsForHightText"}) {
    SCOPED_TRACE(name);
    const engine::TextLabel* label = Find(name).GetComponent<engine::TextLabel>();
    ASSERT_GE(label->outline.a, 1.0f) << "a solid outline round every letter";
    const Color text = std::string(name) == "TextEventPerfekt" ? Cube_Script::streakColor : label->color;
    EXPECT_GE(Contrast(text, label->outline), 4.5f);
  }
}

}  // namespace
