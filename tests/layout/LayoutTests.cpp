// Every screen of the game on every window shape, with and without a notch:
// what the player can see lies on the screen and inside the safe area, no two
// controls or texts overlap (a text inside its own button or panel aside),
// text is big enough to read and touch targets big enough for a thumb.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/Dump.h"
#include "app/MiniJson.h"
#include "block/Cube_Script.h"
#include "engine/core/Scene.h"
#include "engine/platform/AudioCues.h"
#include "engine/platform/Notice.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "hud/GoldTexController.h"
#include "hud/UiController.h"
#include "round/GameMain.h"
#include "round/PlayHint.h"
#include "state/RoundState.h"
#include "support/GameTestBase.h"

namespace {

using engine::SceneObject;
using engine::ScreenBox;

struct Shape {
  int w, h;
  // Phones and desktops are judged as a phone held that way: its short side
  // is 360 points. Tablet-like and square windows are judged at one point a pixel.
  bool phoneLike;
  // Insets the phone browser reports at this shape, besides none and Notched's.
  std::vector<engine::Insets> browserInsets = {};
};

// Desktop windows, then the phone browser's shapes: 390x844 CSS pixels (and
// at three device pixels a CSS pixel), turned to 844x390 with the notch and
// the home bar, and a tablet's 820x1180.
const Shape kShapes[] = {
    {1080, 2340, true},
    {720, 1280, true},
    {1280, 720, true},
    {1920, 1080, true},
    {2560, 800, true},
    {480, 320, true},
    {1170, 2532, true, {{0, 141, 0, 102}}},
    {2000, 900, true},
    {1024, 768, false},
    {768, 1024, false},
    {1000, 1000, false},
    {390, 844, true, {{0, 47, 0, 34}}},
    {844, 390, true, {{47, 0, 47, 34}, {0, 47, 0, 34}}},
    {2532, 1170, true, {{141, 0, 141, 102}, {0, 141, 0, 102}}},
    {820, 1180, false, {{0, 24, 0, 20}}},
};

// Every inset set a shape is judged with, with its name.
std::vector<std::pair<engine::Insets, std::string>> InsetsFor(const Shape& s);

// A phone's notch (or camera cut-out) on the top edge in portrait and on
// both long edges in landscape, and a home bar at the bottom; a tablet's
// status bar and home bar.
engine::Insets Notched(const Shape& s) {
  const float w = static_cast<float>(s.w), h = static_cast<float>(s.h);
  const float edge = s.phoneLike ? 0.055f : 0.024f, bar = s.phoneLike ? 0.035f : 0.02f;
  if (s.h > s.w) return {0, h * edge, 0, h * bar};
  return {w * edge, 0, w * edge, h * bar};
}

std::string Name(const Shape& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

std::vector<std::pair<engine::Insets, std::string>> InsetsFor(const Shape& s) {
  std::vector<std::pair<engine::Insets, std::string>> out = {{engine::Insets{}, ""}, {Notched(s), " notched"}};
  for (const engine::Insets& e : s.browserInsets) {
    out.emplace_back(e, " insets " + std::to_string(static_cast<int>(e.left)) + "," +
                            std::to_string(static_cast<int>(e.top)) + "," + std::to_string(static_cast<int>(e.right)) +
                            "," + std::to_string(static_cast<int>(e.bottom)));
  }
  return out;
}

const char* kLongNotice = "Saving failed: the data folder is full or read-only. Your progress may be lost.";

struct Item {
  const SceneObject* object;
  ScreenBox box;
  bool text;
  bool control;
};

bool Overlap(const ScreenBox& a, const ScreenBox& b) {
  constexpr float kTouch = 0.5f;  // edges that meet do not overlap
  return a.x + kTouch < b.x + b.w && b.x + kTouch < a.x + a.w && a.y + kTouch < b.y + b.h && b.y + kTouch < a.y + a.h;
}

bool Contains(const ScreenBox& outer, const ScreenBox& inner) {
  constexpr float kSlack = 0.5f;
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.x + inner.w <= outer.x + outer.w + kSlack && inner.y + inner.h <= outer.y + outer.h + kSlack;
}

bool IsAncestor(const SceneObject& a, const SceneObject& b) {
  for (const engine::Transform* t = b.GetTransform().Parent(); t; t = t->Parent())
    if (&t->GetObject() == &a) return true;
  return false;
}

// Room kept free for controls of other features and platforms: a corner
// (left or right, of this many canvas units), or the footer's free row.
enum class Keep { None, TopLeftCorner, TopRightCorner, FooterRow };

class LayoutTest : public GameTestBase {
 public:
  LayoutTest() : GameTestBase("layout") {}
  using GameTestBase::dataDir_;
  using GameTestBase::engine_;
  void TearDown() override {
    engine::Notice::Clear();
    GameTestBase::TearDown();
  }

 public:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_->Frame(1.0f / 60);
  }
  void Open(const Shape& s, const engine::Insets& insets, const char* scene) {
    engine::Input& in = engine_->GetInput();
    in.screenWidth = s.w;
    in.screenHeight = s.h;
    in.safeArea = insets;
    in.deviceType = engine::DeviceType::Desktop;
    in.SetMouse({0, 0}, false);  // a drag held by the case before ends here
    engine_->LoadScene(scene);
    Frames(3);
  }
  // A press on the control's centre and the release a frame later, as a script clicks.
  void Click(const char* name) { ClickIn(engine_->CurrentScene(), engine_->Ui(), name); }
  // The same on the overlay drawn over the scene (the round's pause button and menu).
  void ClickOverlay(const char* name) { ClickIn(engine_->Overlay(), engine_->OverlayUi(), name); }
  void ClickIn(engine::Scene& scene, engine::UiSystem& ui, const char* name) {
    SceneObject* o = scene.Find(name);
    ASSERT_TRUE(o && o->ActiveInHierarchy()) << name << " is not on screen";
    engine::Vec2 at;
    engine::Input& in = engine_->GetInput();
    ASSERT_TRUE(ui.ScreenCentre(*o, at, in.screenWidth, in.screenHeight));
    in.SetMouse(at, true);
    Frames(1);
    in.SetMouse(at, false);
    Frames(2);
  }
  // A press on the play field at these shares of the window (y up), moved to
  // the second point over a few frames; `release` lets go at the end.
  void Drag(engine::Vec2 from, engine::Vec2 to, bool release) {
    engine::Input& in = engine_->GetInput();
    const engine::Vec2 screen{static_cast<float>(in.screenWidth), static_cast<float>(in.screenHeight)};
    in.SetMouse({from.x * screen.x, from.y * screen.y}, true);
    Frames(1);
    for (int i = 1; i <= 4; ++i) {
      const float t = static_cast<float>(i) / 4;
      in.SetMouse({(from.x + (to.x - from.x) * t) * screen.x, (from.y + (to.y - from.y) * t) * screen.y}, true);
      Frames(1);
    }
    if (release) {
      in.SetMouse({to.x * screen.x, to.y * screen.y}, false);
      Frames(1);
    }
  }
  bool OverlayShows(const char* name) {
    const SceneObject* o = engine_->Overlay().Find(name);
    return o && o->ActiveInHierarchy();
  }

  // What the player sees: drawn controls, texts and panels, plus the slots
  // that hold the lobby's world previews. Full-screen layers (backdrops,
  // blockers, dimmers) are not items; a dimmer hides what was drawn before it,
  // and an opaque panel hides what lies wholly under it.
  std::vector<Item> Visible() const {
    const engine::Input& in = engine_->GetInput();
    const ScreenBox screen{0, 0, static_cast<float>(in.screenWidth), static_cast<float>(in.screenHeight)};
    std::vector<Item> drawn;
    std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
      if (o.IsDestroyed() || !o.ActiveSelf()) return;
      ScreenBox box;
      const bool slot = o.name.find("Slot") != std::string::npos;
      if ((engine::IsDrawn(o) || slot) && engine::ScreenRectOf(o, in.screenWidth, in.screenHeight, box)) {
        const auto* img = o.GetComponent<engine::Image>();
        const bool layer = Contains(box, screen);
        if (layer && img && img->raycastTarget && img->color.a >= 0.5f) {
          // A dimmer: only what it holds stays in view.
          std::erase_if(drawn, [](const Item&) { return true; });
        } else if (!layer) {
          drawn.push_back({&o, box, o.GetComponent<engine::TextLabel>() != nullptr,
                           o.GetComponent<engine::Selectable>() != nullptr});
        }
      }
      for (const engine::Transform* c : o.GetTransform().Children()) walk(c->GetObject());
    };
    // The overlay (pause button and menu, hints) is drawn over the whole scene.
    for (const engine::Scene* scene : {&engine_->CurrentScene(), &engine_->Overlay()}) {
      std::vector<const engine::Canvas*> canvases;
      for (const SceneObject* r : scene->Roots())
        if (const auto* c = r->GetComponent<engine::Canvas>(); c && r->ActiveSelf()) canvases.push_back(c);
      std::stable_sort(canvases.begin(), canvases.end(),
                       [](const auto* a, const auto* b) { return a->sortingOrder < b->sortingOrder; });
      for (const auto* c : canvases) walk(c->GetObject());
    }

    std::vector<Item> seen;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      bool covered = false;
      for (std::size_t j = i + 1; j < drawn.size() && !covered; ++j) {
        const auto* img = drawn[j].object->GetComponent<engine::Image>();
        covered = img && img->color.a >= 0.95f && !IsAncestor(*drawn[i].object, *drawn[j].object) &&
                  !IsAncestor(*drawn[j].object, *drawn[i].object) && Contains(drawn[j].box, drawn[i].box);
      }
      if (!covered) seen.push_back(drawn[i]);
    }
    return seen;
  }

  // The room kept free holds nothing but its own control (`keeper`, by name),
  // and that control, when named, lies wholly inside it.
  void CheckFree(const Shape& s, Keep keep, const char* keeper, const std::string& what) {
    if (keep == Keep::None) return;
    const engine::Insets& e = engine_->GetInput().safeArea;
    const float k = engine_->CurrentScene().Find("Canvas")->GetComponent<engine::Canvas>()->ScaleFactor(s.w, s.h);
    const float left = e.left, right = static_cast<float>(s.w) - e.right;
    const float top = e.top, bottom = static_cast<float>(s.h) - e.bottom;
    ScreenBox room;
    if (keep == Keep::TopLeftCorner) room = {left, top, 116 * k, 108 * k};
    if (keep == Keep::TopRightCorner) room = {right - 116 * k, top, 116 * k, 108 * k};
    if (keep == Keep::FooterRow) {
      // Portrait: a whole row above the footer; landscape: the footer's middle.
      if (s.h > s.w)
        room = {left, bottom - 214 * k, right - left, 96 * k};
      else
        room = {(left + right) * 0.5f - 200 * k, bottom - 108 * k, 400 * k, 92 * k};
    }
    bool keeperSeen = false;
    for (const Item& it : Visible()) {
      if (it.object->name.find("Notice") != std::string::npos) continue;  // a passing message may cover it
      const SceneObject* owner = it.object;
      // The footer's room is kept for the save buttons, which the desktop has too.
      const auto keeps = [&](const SceneObject& o) {
        if (keeper && o.name == keeper) return true;
        return keep == Keep::FooterRow && (o.name == "ExportSaveButton" || o.name == "ImportSaveButton");
      };
      while (owner && !keeps(*owner)) {
        const engine::Transform* up = owner->GetTransform().Parent();
        owner = up ? &up->GetObject() : nullptr;
      }
      if (owner) {
        keeperSeen = keeperSeen || owner == it.object;
        EXPECT_TRUE(Contains(room, it.box)) << what << ": " << it.object->Path() << " reaches out of its corner";
        continue;
      }
      EXPECT_FALSE(Overlap(room, it.box)) << what << ": " << it.object->Path() << " takes the room kept free";
    }
    if (keeper) {
      EXPECT_TRUE(keeperSeen) << what << ": " << keeper << " is not in its corner";
    }
  }

  // All the checks on what is in view now; `what` names the screen in failures.
  void CheckScreen(const Shape& s, const std::string& what) {
    const engine::Input& in = engine_->GetInput();
    const engine::Insets& e = in.safeArea;
    const ScreenBox safe{e.left, e.top, static_cast<float>(s.w) - e.left - e.right,
                         static_cast<float>(s.h) - e.top - e.bottom};
    const float pointsPerPixel = s.phoneLike ? 360.0f / static_cast<float>(std::min(s.w, s.h)) : 1.0f;
    const std::vector<Item> items = Visible();
    ASSERT_GT(items.size(), 2u) << what << ": nothing to look at";
    for (const Item& it : items) {
      const std::string n = what + ": " + it.object->Path();
      EXPECT_TRUE(Contains(safe, it.box)) << n << " leaves the safe area (rect " << it.box.x << "," << it.box.y << " "
                                          << it.box.w << "x" << it.box.h << ")";
      if (const auto* label = it.object->GetComponent<engine::TextLabel>()) {
        const auto* rect = it.object->GetComponent<engine::RectTransform>();
        const float px = label->fontSize * rect->GetCanvas()->ScaleFactor(s.w, s.h) *
                         std::fabs(it.object->GetTransform().WorldScale().y);
        EXPECT_GE(px, 12.0f) << n << " text is too small";
        if (s.w == 1080 && s.h == 2340) {
          EXPECT_GE(px, 36.0f) << n << " text is too small for this phone";
        }
      }
      if (it.control) {
        EXPECT_GE(std::min(it.box.w, it.box.h) * pointsPerPixel, 44.0f) << n << " is too small to touch";
      }
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
      for (std::size_t j = i + 1; j < items.size(); ++j) {
        const Item& a = items[i];
        const Item& b = items[j];
        if (IsAncestor(*a.object, *b.object) || IsAncestor(*b.object, *a.object)) continue;
        EXPECT_FALSE(Overlap(a.box, b.box)) << what << ": " << a.object->Path() << " overlaps " << b.object->Path();
      }
    }
  }

  // The dump's entry for `path` in `list` gives the object's screen rect and drawn flag.
  void ExpectDumpedAsOnScreen(const minijson::Value& list, engine::Scene& scene, const std::string& path, bool drawn) {
    const minijson::Value* entry = nullptr;
    for (const auto& o : list.array)
      if (o.Get("path")->string == path) entry = &o;
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->Get("rect"), nullptr);
    const auto& rect = entry->Get("rect")->array;
    ASSERT_EQ(rect.size(), 4u);
    const engine::Input& in = engine_->GetInput();
    ScreenBox box;
    ASSERT_TRUE(engine::ScreenRectOf(*scene.Find(path), in.screenWidth, in.screenHeight, box));
    EXPECT_NEAR(rect[0].number, box.x, 1e-3);
    EXPECT_NEAR(rect[1].number, box.y, 1e-3);
    EXPECT_NEAR(rect[2].number, box.w, 1e-3);
    EXPECT_NEAR(rect[3].number, box.h, 1e-3);
    EXPECT_EQ(entry->Get("drawn")->boolean, drawn);
  }
};

struct ScreenCase {
  const char* name;
  const char* scene;
  std::function<void(LayoutTest&)> reach;
  Keep keep = Keep::None;
  const char* keeper = nullptr;  // the control the kept room is for
};

TEST_F(LayoutTest, EveryScreenFitsEveryShapeInsideTheSafeAreaWithoutOverlaps) {
  const std::vector<ScreenCase> screens = {
      {"lobby with its sound switch", "Menue", [](LayoutTest&) {}, Keep::TopLeftCorner, "SoundSwitch"},
      {"lobby with the sound off", "Menue",
       [](LayoutTest& t) {
         t.Click("SoundSwitch");
         ASSERT_EQ(engine::FindTextLabel(*t.engine_->CurrentScene().Find("SoundSwitch"))->text, "Off");
       },
       Keep::TopLeftCorner, "SoundSwitch"},
      {"lobby footer", "Menue", [](LayoutTest&) {}, Keep::FooterRow},
      {"lobby after an unreadable save", "Menue",
       [](LayoutTest& t) {
         std::ofstream(t.dataDir_ / "data.dat", std::ios::binary | std::ios::trunc) << "not a save file";
         t.engine_->LoadScene("Menue");
         t.Frames(3);
         const SceneObject* notice = t.engine_->CurrentScene().Find("SaveNotice");
         ASSERT_TRUE(notice && notice->ActiveInHierarchy());
       }},
      {"design shop", "Menue", [](LayoutTest& t) { t.Click("DesignShopButton"); }},
      {"design shop, page 4", "Menue",
       [](LayoutTest& t) {
         t.Click("DesignShopButton");
         for (int i = 0; i < 3; ++i) t.Click("DesignChooserNext");
       }},
      {"background shop", "Menue", [](LayoutTest& t) { t.Click("BackgroundShopButton"); }},
      {"effect shop", "Menue", [](LayoutTest& t) { t.Click("EffectShopButton"); }},
      {"confirm panel", "Menue",
       [](LayoutTest& t) {
         t.Click("EffectShopButton");
         t.Click("CloseEffectShop");
         t.Click("DesignShopButton");
         t.Click("DesignBuy2");
       }},
      {"too little gold for the item", "Menue",
       [](LayoutTest& t) {
         t.Click("DesignShopButton");
         t.Click("DesignBuy2");
         ASSERT_TRUE(t.engine_->CurrentScene().Find("BuyMissing")->ActiveInHierarchy());
         t.Click("ConfirmBuy");
         ASSERT_TRUE(t.engine_->CurrentScene().Find("TooLessGoldText"));
       }},
      {"too little gold for a background", "Menue",
       [](LayoutTest& t) {
         t.Click("BackgroundShopButton");
         t.Click("BackgroundBuy2");
         t.Click("ConfirmBuy");
       }},
      {"round with the perfect tip", "Game",
       [](LayoutTest& t) {
         engine::Preferences::SetString(PlayHint::perfectTipKey, "0");  // shown once for good otherwise
         // From the middle of the starting block to a block width past its right end.
         engine::Scene& round = t.engine_->CurrentScene();
         const engine::Camera* cam = engine::Camera::Main(round);
         const engine::Vec3 at = round.Find("StartBlock")->GetTransform().Position();
         const float w = static_cast<float>(t.engine_->GetInput().screenWidth);
         const float from = cam->WorldToScreenPoint(at).x / w;
         const float to = cam->WorldToScreenPoint({at.x + 2, at.y, at.z}).x / w;
         t.Drag({from, 0.45f}, {to, 0.45f}, true);
         for (int i = 0; i < 120 && !t.OverlayShows("HintPerfect"); ++i) t.Frames(1);
         ASSERT_TRUE(t.OverlayShows("HintPerfect"));
         engine::Preferences::SetString(PlayHint::landingsKey, "0");  // the cases after still see the hint
       },
       Keep::TopRightCorner, "PauseButton"},
      {"round with the hint showing", "Game", [](LayoutTest& t) { ASSERT_TRUE(t.OverlayShows("HintText")); },
       Keep::TopRightCorner, "PauseButton"},
      {"round with the pause menu open", "Game",
       [](LayoutTest& t) {
         t.ClickOverlay("PauseButton");
         ASSERT_TRUE(t.OverlayShows("PauseBox"));
       }},
      {"round with the nudge", "Game",
       [](LayoutTest& t) {
         t.Drag({0.5f, 0.45f}, {0.5f, 0.45f}, true);  // a tap throws the block away
         ASSERT_TRUE(t.OverlayShows("HintNudge"));
       },
       Keep::TopRightCorner, "PauseButton"},
      {"round with a block in hand and its price", "Game",
       [](LayoutTest& t) {
         t.Drag({0.3f, 0.45f}, {0.6f, 0.45f}, false);
         ASSERT_TRUE(t.OverlayShows("BlockPrice"));
       },
       Keep::TopRightCorner, "PauseButton"},
      {"lost popup with results", "Game",
       [](LayoutTest& t) {
         RoundOf(*t.engine_).uiController.HPoints = 12;
         RoundOf(*t.engine_).goldTexController.x5Sore = 3;
         RoundOf(*t.engine_).GameOver(0);
         t.Frames(180);  // past the bonus line, before the pulse
       }},
      {"lost popup at its pulse", "Game",
       [](LayoutTest& t) {
         RoundOf(*t.engine_).uiController.HPoints = 12;
         RoundOf(*t.engine_).goldTexController.x5Sore = 3;
         RoundOf(*t.engine_).GameOver(1);
         t.Frames(288);  // the panel at its largest
       }},
  };
  for (const Shape& s : kShapes) {
    for (const auto& [insets, insetsName] : InsetsFor(s)) {
      for (const bool notice : {false, true}) {
        for (const ScreenCase& screen : screens) {
          const std::string what = Name(s) + insetsName + (notice ? " with a notice" : "") + ", " + screen.name;
          SCOPED_TRACE(what);
          // The next case starts from a fresh round state, as a new round would.
          RoundOf(*engine_) = RoundState{};
          MenueMain::ResetClassState();
          engine::AudioCues::SetMuted(false);
          engine_->SetPaused(false);  // a pause menu left open by the case before
          if (notice)
            engine::Notice::Set(kLongNotice);
          else
            engine::Notice::Clear();
          Open(s, insets, screen.scene);
          screen.reach(*this);
          Frames(1);
          if (notice) {
            const SceneObject* banner = engine_->CurrentScene().Find("NoticeBanner");
            ASSERT_TRUE(banner && banner->ActiveInHierarchy()) << what << ": the notice is not shown";
          }
          CheckScreen(s, what);
          CheckFree(s, screen.keep, screen.keeper, what);
          if (HasFailure()) return;  // one broken screen is enough to read
        }
      }
    }
  }
}

// The event texts of a round as the block behaviour shows them: all five kinds
// at their shared anchored position at once, two perfect placements' words and
// counts, and the cost text of a drop. Each
// must be readable, apart from the others and the HUD, in every frame it lives.
TEST_F(LayoutTest, EventTextsShownTogetherStayApartInEveryFrame) {
  for (const Shape& s : kShapes) {
    for (const auto& [insets, insetsName] : InsetsFor(s)) {
      const std::string what = Name(s) + insetsName;
      SCOPED_TRACE(what);
      // The next case starts from a fresh round state, as a new round would.
      RoundOf(*engine_) = RoundState{};
      MenueMain::ResetClassState();
      Open(s, insets, "Game");
      engine::Scene& scene = engine_->CurrentScene();
      const auto* cube = scene.Find("StartBlock")->GetComponent<Cube_Script>();
      auto* game = scene.Find("GameMain")->GetComponent<GameMain>();
      ASSERT_TRUE(cube && game);
      engine::Transform& canvas = cube->Canvas->GetTransform();
      // Every kind at once as the block behaviour shows them over the tower's
      // top, with the word of a perfect placement, and a second perfect
      // placement (word and count) before the first one's are gone.
      auto* top = scene.Find("StartBlock")->GetComponent<Cube_Script>();
      for (int twice = 0; twice < 2; ++twice) {
        top->ShowPerfectWord();
        top->PLayEventAnimation(Cube_Script::EventText::Streak, 25 + twice);
      }
      top->PLayEventAnimation(Cube_Script::EventText::MoneyBack, 1015);
      top->PLayEventAnimation(Cube_Script::EventText::MultiplierGained, 12);
      top->PLayEventAnimation(Cube_Script::EventText::MultiplierLost, 12);
      top->PLayEventAnimation(Cube_Script::EventText::HeightMilestone, 1000);
      SceneObject* costTemplate = game->textEventMinus_o.Get();
      SceneObject* cost = engine_->Instantiate(*costTemplate);
      cost->GetTransform().SetParent(&canvas, true);
      const engine::Vec3 at = costTemplate->GetTransform().Position();
      cost->GetComponent<engine::RectTransform>()->SetAnchoredPosition({at.x, at.y});
      engine::FindTextLabel(*cost)->text = "-$1 234.50";
      cost->SetActive(true);

      // A frame of no time, as in the frame they appear in: the overlay's
      // first-play hint sees the copies and steps aside.
      engine_->Frame(0);
      for (int frame = 0; frame < 60; ++frame) {
        CheckScreen(s, what + ", frame " + std::to_string(frame));
        if (HasFailure()) return;
        Frames(1);
      }
    }
  }
}

// The dump tells scripts and browser tests where each canvas object is on the
// screen and whether the player sees it, and lists every class-wide field.
TEST_F(LayoutTest, DumpGivesCanvasRectsDrawnFlagsAndEveryClassWideField) {
  const Shape portrait{1080, 2340, true};
  Open(portrait, Notched(portrait), "Menue");
  Click("DesignShopButton");
  const std::string text = app::DumpJson(*engine_);
  const auto dump = minijson::Reader(text).Parse();
  ASSERT_TRUE(dump) << "the dump is not JSON";

  struct Want {
    const char* path;
    bool drawn;
  };
  const Want wants[] = {
      {"Canvas/DesignShop/DesignShopSafe/CloseDesignShop", true},
      {"Canvas/DesignShop/DesignShopSafe/DesignLocker2/DesignBuy2", true},
      {"Canvas/Home/HomeSafe/StartButton", false},              // the lobby's home is hidden under the shop
      {"Canvas/DesignShop/DesignShopSafe/DesignSlot1", false},  // a bare rect: nothing of its own to see
      {"Canvas/EventTemplates/TooLessGoldText", false},
  };
  const engine::Input& in = engine_->GetInput();
  for (const Want& w : wants) {
    SCOPED_TRACE(w.path);
    ExpectDumpedAsOnScreen(*dump->Get("objects"), engine_->CurrentScene(), w.path, w.drawn);
  }
  // Back sits in the top-left corner below the notch, in window pixels from the top.
  for (const auto& o : dump->Get("objects")->array) {
    if (o.Get("path")->string != "Canvas/DesignShop/DesignShopSafe/CloseDesignShop") continue;
    EXPECT_GE(o.Get("rect")->array[1].number, in.safeArea.top);
    EXPECT_LT(o.Get("rect")->array[1].number, in.safeArea.top + 60);
    EXPECT_LT(o.Get("rect")->array[0].number, 60);
  }
  // World objects keep their old fields only.
  for (const auto& o : dump->Get("objects")->array) {
    if (o.Get("path")->string == "MainCamera") {
      EXPECT_EQ(o.Get("rect"), nullptr);
    }
  }
  for (const char* field :
       {"GoldTexController.x5Sore", "GetPointsByHightTextAnimationHelper.newValue", "LobbyUiController.effectNames",
        "LobbyUiController.effectCost", "LobbyUiController.materialTillingx", "LobbyUiController.materialTillingy",
        "UiController.Money", "BaseController.speed"}) {
    EXPECT_NE(dump->Get("state")->Get(field), nullptr) << field;
  }
  EXPECT_EQ(dump->Get("state")->Get("LobbyUiController.effectNames")->array.at(0).string, "Morning");
}

// The round's overlay (pause button and menu, hints) has its own array with
// the same fields, and none of it mixes into the scene's objects.
TEST_F(LayoutTest, DumpListsTheOverlayApartWithItsRects) {
  const Shape phone{1080, 2340, true};
  Open(phone, Notched(phone), "Game");
  const auto dump = minijson::Reader(app::DumpJson(*engine_)).Parse();
  ASSERT_TRUE(dump) << "the dump is not JSON";
  ASSERT_NE(dump->Get("overlay"), nullptr);
  for (const auto& o : dump->Get("objects")->array)
    EXPECT_EQ(o.Get("path")->string.rfind("RoundOverlay", 0), std::string::npos) << o.Get("path")->string;

  struct Want {
    const char* path;
    bool drawn;
  };
  for (const Want& w : {Want{"RoundOverlay/RoundOverlayControls/RoundOverlaySafe/PauseButton", true},
                        Want{"RoundOverlay/RoundOverlayControls/PauseMenu/PauseMenuSafe/PauseBox", false}}) {
    SCOPED_TRACE(w.path);
    ExpectDumpedAsOnScreen(*dump->Get("overlay"), engine_->Overlay(), w.path, w.drawn);
  }
}

}  // namespace
