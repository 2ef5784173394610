/*
 * Drives the UI through a whole Engine: a test builds a scene from a lambda, sets the screen size
 * and input, runs frames, and then checks rects, hits, clicks and focus. Setting the size, the
 * mouse or a menu command only stores it; the next Frame lays out the rects and acts on the input,
 * so a Frame normally stands between a change and its check. Canvas points are measured from the
 * canvas centre with y up, and screen points from the bottom left in pixels. ScreenRectOf is the
 * exception, measuring from the top left with y down. The focus tests build on the same fixture
 * and add commands that are queued and handled in one frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/platform/Announce.h"
#include "engine/platform/Input.h"
#include "engine/ui/Ui.h"

using namespace engine;

namespace {

// The default tolerance serves both canvas units and pixels. Checks that go through uneven scales
// such as the square root of 2 pass a wider one.
constexpr float kEps = 1e-3f;

void ExpectNear(Vec2 got, Vec2 want, float eps = kEps) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
}

// The size is added to the span of the anchors. With the default centre anchors the span is zero
// and size is the real size; with anchors {0,0} to {1,0} on a canvas 1280 wide, a size of {-100,
// 80} gives a rect of 1180 by 80. The anchors are set before the position because the position is
// measured from them.
SceneObject* MakeRect(Scene& s, const char* name, SceneObject* parent, Vec2 anchored, Vec2 size,
                      Vec2 anchorMin = {0.5f, 0.5f}, Vec2 anchorMax = {0.5f, 0.5f}) {
  SceneObject* o = s.CreateObject(name, parent);
  auto* r = o->AddComponent<RectTransform>();
  r->anchorMin = anchorMin;
  r->anchorMax = anchorMax;
  r->sizeDelta = size;
  r->SetAnchoredPosition(anchored);
  return o;
}

SceneObject* MakeCanvas(Scene& s, const char* name) {
  SceneObject* c = s.CreateObject(name);
  c->AddComponent<Canvas>();
  return c;
}

// GoogleTest makes a new fixture for each test, so scenes, input and focus start fresh with the
// engine.
class UiFixture : public ::testing::Test {
 protected:
  // Loads the scene and runs one frame, so the rects are laid out when the test gets them. A test
  // that needs a certain screen size for that first layout calls SetScreen before this.
  Scene& Build(std::function<void(Scene&)> builder) {
    engine.RegisterScene("UI", std::move(builder));
    engine.LoadScene("UI");
    Frame();
    return engine.CurrentScene();
  }
  void Frame() { engine.Frame(1.0f / 60); }
  // Only stores the size; the rects keep their old places until the next frame or layout call.
  void SetScreen(int w, int h) {
    engine.GetInput().screenWidth = w;
    engine.GetInput().screenHeight = h;
  }
  int W() { return engine.GetInput().screenWidth; }
  int H() { return engine.GetInput().screenHeight; }
  // The named canvas must exist, as the result of Find is used unchecked.
  Canvas& CanvasOf(const char* name) { return *engine.CurrentScene().Find(name)->GetComponent<Canvas>(); }
  Vec2 ToScreen(const char* canvas, Vec2 canvasPoint) { return CanvasOf(canvas).CanvasToScreen(canvasPoint, W(), H()); }
  // The point starts at {-1, -1}, off the screen, so after a failed lookup the test is marked
  // failed and the later comparisons do not use a stray value.
  Vec2 CentreOf(SceneObject& o) {
    Vec2 p{-1, -1};
    EXPECT_TRUE(engine.Ui().ScreenCentre(o, p, W(), H()));
    return p;
  }
  void Press(Vec2 screen) {
    engine.GetInput().SetMouse(screen, true);
    Frame();
  }
  void Release(Vec2 screen) {
    engine.GetInput().SetMouse(screen, false);
    Frame();
  }
  // Press and release each need a frame of their own: the control is caught in the first, and the
  // click fires in the second.
  void Click(Vec2 screen) {
    Press(screen);
    Release(screen);
  }
  Engine engine;
};

// scale is the expected number of screen pixels per canvas unit.
struct ScaleCase {
  int w, h;
  float scale;
};

TEST_F(UiFixture, CanvasScalesBetweenWidthAndHeightFitAndAnchorsFollowTheScreen) {
  const Canvas canvas;
  const ScaleCase cases[] = {
      {1280, 720, 1}, {2560, 1440, 2}, {640, 360, 0.5f}, {720, 1280, 1}, {1280, 1440, std::sqrt(2.0f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_NEAR(canvas.ScaleFactor(c.w, c.h), c.scale, 1e-4f);
    ExpectNear(canvas.Size(c.w, c.h), {c.w / c.scale, c.h / c.scale}, 1e-2f);
    ExpectNear(canvas.CanvasToScreen({0, 0}, c.w, c.h), {c.w / 2.0f, c.h / 2.0f});
    ExpectNear(canvas.ScreenToCanvas(canvas.CanvasToScreen({-300, 125}, c.w, c.h), c.w, c.h), {-300, 125});
  }
  // The canvas size is the screen size divided by the scale, so an empty or negative screen must
  // still give a scale above zero.
  EXPECT_GT(canvas.ScaleFactor(0, -5), 0.0f);

  SetScreen(1280, 720);
  Scene& s = Build([](Scene& sc) {
    SceneObject* c = MakeCanvas(sc, "Canvas");
    MakeRect(sc, "Panel", c, {0, 0}, {0, 0}, {0, 0}, {1, 1});
    MakeRect(sc, "Corner", c, {-50, -25}, {100, 50}, {1, 1}, {1, 1});
    SceneObject* bar = MakeRect(sc, "Bar", c, {0, 40}, {-100, 80}, {0, 0}, {1, 0});
    MakeRect(sc, "Inner", bar, {10, 0}, {20, 20}, {0, 0.5f}, {0, 0.5f});
  });
  auto* panel = s.Find("Panel")->GetComponent<RectTransform>();
  auto* corner = s.Find("Corner")->GetComponent<RectTransform>();
  Transform& canvasT = s.Find("Canvas")->GetTransform();
  SceneObject* inner = s.Find("Inner");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    SetScreen(c.w, c.h);
    // Cloned after the resize but before the next layout: the copy must catch up like the original.
    const Transform& barT = s.Find("Bar")->GetTransform();
    SceneObject* barCopy = engine.Instantiate(barT.GetObject(), barT.Position(), barT.Rotation(), &canvasT);
    Frame();
    // The child shows more than the bar would: it hangs on the bar's left end, so it is right only
    // if the copied bar got its new width and the child was placed after it.
    ExpectNear(CentreOf(*barCopy->FindChild("Inner")), CentreOf(*inner), 1e-2f);
    engine.Destroy(barCopy);
    const float sc = CanvasOf("Canvas").ScaleFactor(c.w, c.h);
    // A full-screen panel covers the screen.
    Vec2 centre, size;
    panel->CanvasRect(centre, size);
    ExpectNear(size, CanvasOf("Canvas").Size(c.w, c.h), 1e-2f);
    ExpectNear(CentreOf(*s.Find("Panel")), {c.w / 2.0f, c.h / 2.0f});
    // The corner rect stays in the top right corner, its anchored position unchanged.
    ExpectNear(corner->AnchoredPosition(), {-50, -25}, 1e-2f);
    ExpectNear(CentreOf(*s.Find("Corner")), {c.w - 50 * sc, c.h - 25 * sc}, 1e-2f);
    // A bar stretched along the bottom, 50 short of each side; its child at its left end.
    auto* bar = s.Find("Bar")->GetComponent<RectTransform>();
    // At 2560 x 1440 the scale is 2, so the canvas is 1280 wide and the bar 1180.
    ExpectNear(bar->Size(), {c.w / sc - 100, 80}, 1e-2f);
    ExpectNear(CentreOf(*s.Find("Bar")), {c.w / 2.0f, 40 * sc}, 1e-2f);
    ExpectNear(CentreOf(*s.Find("Inner")), {(50 + 10) * sc, 40 * sc}, 1e-2f);
  }
}

// Later siblings lie on top, in the order A, B, T, Cover. One scene serves the whole test, and its
// state carries over: B stays disabled once it is switched off, and A is hidden towards the end.
TEST_F(UiFixture, PressGoesToTheTopmostLiveControl) {
  SetScreen(1920, 1080);  // canvas scale 1.5
  std::vector<std::string> clicks;
  std::vector<bool> toggled;
  Scene& s = Build([&](Scene& sc) {
    SceneObject* c = MakeCanvas(sc, "Canvas");
    SceneObject* a = MakeRect(sc, "A", c, {0, 0}, {200, 100});
    a->AddComponent<Image>();
    a->AddComponent<Button>()->onClick.push_back([&] { clicks.push_back("A"); });
    SceneObject* b = MakeRect(sc, "B", c, {50, 0}, {200, 100});  // no image: only the control takes the pointer
    b->AddComponent<Button>()->onClick.push_back([&] { clicks.push_back("B"); });
    MakeRect(sc, "Icon", b, {0, 0}, {20, 20})->AddComponent<Image>();
    MakeRect(sc, "Caption", b, {60, 0}, {40, 40})->AddComponent<TextLabel>();
    SceneObject* t = MakeRect(sc, "T", c, {-400, 0}, {60, 60});
    t->AddComponent<Toggle>()->onValueChanged.push_back([&](bool on) { toggled.push_back(on); });
    SceneObject* cover = MakeRect(sc, "Cover", c, {0, 0}, {600, 300});
    cover->AddComponent<Image>();
    cover->SetActive(false);
  });
  Button* b = s.Find("B")->GetComponent<Button>();
  // x 80 lies in A (-100 to 100) and in B (-50 to 150), but outside B's icon (40 to 60) and
  // caption (90 to 130). Once B is disabled, a press here reaches A.
  const Vec2 overlap = ToScreen("Canvas", {80, 0});
  // The icon lies over A as well as B, so a click here shows whether the picture lets the pointer
  // through.
  const Vec2 icon = ToScreen("Canvas", {50, 0});

  Click(overlap);
  Click(icon);                          // the icon belongs to B
  Click(ToScreen("Canvas", {110, 0}));  // the caption is no target; B's rect is
  EXPECT_EQ(clicks, (std::vector<std::string>{"B", "B", "B"}));

  clicks.clear();
  b->interactable = false;
  Click(overlap);  // the disabled control is passed over
  Click(icon);     // but the picture it holds still stops the pointer
  EXPECT_EQ(clicks, (std::vector<std::string>{"A"}));

  // A press that leaves the control before the release does not click; the press stays captured.
  clicks.clear();
  // B is still disabled, so this press catches A.
  Press(overlap);
  EXPECT_TRUE(engine.Ui().PointerCaptured());
  EXPECT_TRUE(s.Find("A")->GetComponent<Button>()->IsPressed());
  // The button stays down while the pointer moves past A's right edge at x 100.
  engine.GetInput().SetMouse(ToScreen("Canvas", {300, 0}), true);
  Frame();
  EXPECT_FALSE(s.Find("A")->GetComponent<Button>()->IsHovered());
  Release(ToScreen("Canvas", {300, 0}));
  EXPECT_FALSE(engine.Ui().PointerCaptured());
  EXPECT_TRUE(clicks.empty());

  // A panel on top blocks the button; hidden, it does not.
  s.Find("Cover")->SetActive(true);
  Click(overlap);
  // The hit is the covering image itself, although it has no control: the pointer stops there
  // instead of falling through to A.
  EXPECT_EQ(engine.Ui().HitTest(s, overlap, W(), H()), s.Find("Cover"));
  EXPECT_FALSE(engine.Ui().PointerCaptured());
  s.Find("Cover")->SetActive(false);
  Click(overlap);
  EXPECT_EQ(clicks, (std::vector<std::string>{"A"}));

  // Hidden controls take nothing; a toggle flips on each click.
  s.Find("A")->SetActive(false);
  // With A hidden and B disabled nothing is left at this point, so the count stays at the one
  // click from before.
  Click(overlap);
  EXPECT_EQ(clicks.size(), 1u);
  const Vec2 toggle = CentreOf(*s.Find("T"));
  Click(toggle);
  Click(toggle);
  EXPECT_EQ(toggled, (std::vector<bool>{true, false}));
  EXPECT_FALSE(s.Find("T")->GetComponent<Toggle>()->IsOn());

  // A touch that ends without a position is released where it was.
  engine.GetInput().SetMouse({0, 0}, false);
  engine.GetInput().deviceType = DeviceType::Handheld;
  engine.GetInput().SetTouches({Touch{0, toggle, TouchPhase::Began}});
  Frame();
  // The list is empty and holds no Ended touch. The release therefore has to use the last known
  // position, which is still on the toggle, and flips it a third time.
  engine.GetInput().SetTouches({});
  Frame();
  EXPECT_EQ(toggled, (std::vector<bool>{true, false, true}));
}

// The sorting order outranks build order: "Bottom" is built later, but its order is below Top's 1.
TEST_F(UiFixture, LaterCanvasOrderDrawsOnTop) {
  Scene& s = Build([](Scene& sc) {
    SceneObject* top = MakeCanvas(sc, "Top");
    top->GetComponent<Canvas>()->sortingOrder = 1;
    MakeRect(sc, "Over", top, {0, 0}, {100, 100})->AddComponent<Button>();
    SceneObject* bottom = MakeCanvas(sc, "Bottom");
    MakeRect(sc, "Under", bottom, {0, 0}, {100, 100})->AddComponent<Button>();
  });
  const Vec2 mid{W() / 2.0f, H() / 2.0f};
  EXPECT_EQ(engine.Ui().HitTest(s, mid, W(), H()), s.Find("Over"));
  // HitTest reads the order at the time of the call, so no frame is needed before the next check.
  CanvasOf("Top").sortingOrder = -1;
  EXPECT_EQ(engine.Ui().HitTest(s, mid, W(), H()), s.Find("Under"));
  EXPECT_EQ(engine.Ui().HitTest(s, {0, 0}, W(), H()), nullptr);
}

// The anchor is in canvas units from the centre: top anchors on a canvas 720 high sit at y 360.
// name only labels the trace.
struct CloneCase {
  const char* name;
  const char* templ;
  Vec2 anchor;  // anchor point of the template's anchors in the canvas (1280 x 720)
};

// Follows the life of a floating text: copied from a template, moved to the canvas without a
// visible jump, then given its own anchored position. The templates differ in anchors and in the
// scale of their parents, since both enter the sum when the parent changes.
TEST_F(UiFixture, CanvasTextCloneKeepsItsSpotThenMovesToItsAnchoredPosition) {
  SetScreen(1920, 1080);
  Scene& s = Build([](Scene& sc) {
    SceneObject* c = MakeCanvas(sc, "Canvas");
    SceneObject* holder = MakeRect(sc, "Holder", c, {200, 100}, {400, 200});
    holder->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    SceneObject* centred = MakeRect(sc, "Centred", holder, {40, -20}, {300, 60});
    centred->GetTransform().SetLocalScale({0.8f, 0.8f, 1});
    centred->AddComponent<TextLabel>()->text = "template";
    SceneObject* top = MakeRect(sc, "TopText", c, {100, -50}, {300, 60}, {0.5f, 1}, {0.5f, 1});
    top->AddComponent<TextLabel>()->text = "template";
    MakeRect(sc, "HeldTop", holder, {0, -30}, {100, 40}, {0.5f, 1}, {0.5f, 1})->AddComponent<TextLabel>()->text =
        "template";
  });
  SceneObject* canvas = s.Find("Canvas");
  const CloneCase cases[] = {{"centre anchors under a scaled holder", "Centred", {0, 0}},
                             {"top anchors on the canvas", "TopText", {0, 360}},
                             {"top anchors under a scaled holder", "HeldTop", {0, 360}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The round before left the window at 1080 x 1920, so the size is put back and laid out before
    // the template is measured.
    SetScreen(1920, 1080);
    Frame();
    SceneObject* templ = s.Find(c.templ);
    // For "Centred" the holder is at {200, 100} and halves the offset {40, -20}, giving canvas
    // point {220, 90}. At scale 1.5 that is screen pixel {1290, 675}.
    const Vec2 spot = CentreOf(*templ);

    SceneObject* clone = engine.Instantiate(*templ);
    // Passing true keeps the place in the scene while the parent changes; the anchored position
    // has to be worked out anew against the canvas.
    clone->GetTransform().SetParent(&canvas->GetTransform(), true);
    auto* rect = clone->GetComponent<RectTransform>();
    ExpectNear(CentreOf(*clone), spot);
    Frame();  // a layout pass must not move a rect that just changed parent
    ExpectNear(CentreOf(*clone), spot);

    // Its label is its own.
    TextLabel* label = FindTextLabel(*clone);
    ASSERT_NE(label, nullptr);
    label->text = "-$45.00";
    EXPECT_EQ(FindTextLabel(*templ)->text, "template");

    rect->SetAnchoredPosition({-20, -370});
    ExpectNear(rect->AnchoredPosition(), {-20, -370});
    ExpectNear(CentreOf(*clone), ToScreen("Canvas", c.anchor + Vec2{-20, -370}));

    // A window of another shape keeps the anchored position.
    SetScreen(1080, 1920);
    Frame();
    ExpectNear(rect->AnchoredPosition(), {-20, -370}, 1e-2f);
    // At 1080 x 1920 the scale is again 1.5 and the canvas is 720 x 1280. A top anchor moves from
    // y 360 to 640, while a centre anchor stays at 0.
    const Vec2 anchorNow{c.anchor.x, c.anchor.y == 0 ? 0 : CanvasOf("Canvas").CurrentSize().y / 2};
    ExpectNear(CentreOf(*clone), ToScreen("Canvas", anchorNow + Vec2{-20, -370}), 1e-2f);
  }
}

// start is set silently and input goes through SetValue; expected is the value afterwards, and
// callbacks tells how often listeners ran.
struct SliderCase {
  const char* name;
  float min, max;
  bool whole;
  float start, input;
  float expected;
  int callbacks;
};

// The order is clamp, round, compare: listeners run only if the stored value really changed. NaN
// is refused and leaves the value as it was.
TEST(Slider, ClampsRoundsAndCallsBackOnlyOnChange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const SliderCase cases[] = {
      {"inside", 0, 1, false, 0, 0.25f, 0.25f, 1},
      {"above", 0, 1, false, 0, 2, 1, 1},
      {"below", 0, 1, false, 0.5f, -3, 0, 1},
      {"same value", 0, 1, false, 0.5f, 0.5f, 0.5f, 0},
      {"clamped to where it is", 0, 1, false, 1, 7, 1, 0},
      {"whole rounds half to even", 0, 3, true, 0, 2.5f, 2, 1},
      {"whole rounds up", 0, 3, true, 0, 1.5f, 2, 1},
      {"whole rounds down to same", 0, 3, true, 0, 0.4f, 0, 0},
      {"not a number", 0, 1, false, 0.5f, nan, 0.5f, 0},
      {"maximum below minimum wins", 0, -1, true, 0, 2, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Slider sl;
    sl.minValue = c.min;
    sl.maxValue = c.max;
    sl.wholeNumbers = c.whole;
    // This clamps as well. In the last row the range 0 to -1 turns start 0 into -1, so the input
    // 2, also clamped to -1, changes nothing and gives no callback.
    sl.SetValueWithoutNotify(c.start);
    std::vector<float> seen;
    sl.onValueChanged.push_back([&](float v) { seen.push_back(v); });
    sl.SetValue(c.input);
    EXPECT_EQ(sl.Value(), c.expected);
    // An assert, because seen[0] is read next and must exist.
    ASSERT_EQ(static_cast<int>(seen.size()), c.callbacks);
    if (c.callbacks) {
      EXPECT_EQ(seen[0], c.expected);
    }
  }
  // Narrowing the range pulls the value in and says so.
  Slider sl;
  sl.maxValue = 3;
  sl.SetValue(3);
  float last = -1;
  sl.onValueChanged.push_back([&](float v) { last = v; });
  sl.SetMaxValue(2);
  EXPECT_EQ(sl.Value(), 2);
  EXPECT_EQ(last, 2);
  EXPECT_FLOAT_EQ(sl.NormalisedValue(), 1);
}

// The value follows the pointer's share of the width: x 190 is 290/400 = 0.725 along, times 3 is
// 2.175, rounded to 2. Beyond the right end it clamps to 3. The release at the same spot adds no
// callback.
TEST_F(UiFixture, DraggingASliderMapsThePointerAcrossItsRect) {
  std::vector<float> seen;
  Scene& s = Build([&](Scene& sc) {
    SceneObject* c = MakeCanvas(sc, "Canvas");
    SceneObject* o = MakeRect(sc, "Chooser", c, {100, 0}, {400, 40});
    auto* sl = o->AddComponent<Slider>();
    sl->maxValue = 3;
    sl->wholeNumbers = true;
    sl->onValueChanged.push_back([&](float v) { seen.push_back(v); });
    MakeRect(sc, "Handle", o, {0, 0}, {30, 30})->AddComponent<Image>();
  });
  // The rect runs from x -100 to 300: a quarter along gives 0.75, rounded to 1.
  Press(ToScreen("Canvas", {0, 0}));
  engine.GetInput().SetMouse(ToScreen("Canvas", {190, 300}), true);  // off the rect vertically: still its drag
  Frame();
  engine.GetInput().SetMouse(ToScreen("Canvas", {5000, 0}), true);
  Frame();
  Release(ToScreen("Canvas", {5000, 0}));
  EXPECT_EQ(seen, (std::vector<float>{1, 2, 3}));
  // The handle belongs to the slider; a disabled slider does not move.
  Press(CentreOf(*s.Find("Handle")));
  Release(CentreOf(*s.Find("Handle")));
  // The handle is in the middle of the rect, so the value there is 1.5, which rounds to the even
  // 2.
  EXPECT_EQ(s.Find("Chooser")->GetComponent<Slider>()->Value(), 2);
  s.Find("Chooser")->GetComponent<Slider>()->interactable = false;
  // The left end would set 0 if the slider still took the pointer.
  Click(ToScreen("Canvas", {-100, 0}));
  EXPECT_EQ(s.Find("Chooser")->GetComponent<Slider>()->Value(), 2);
}

TEST_F(UiFixture, FindTextLabelSearchesTheObjectThenItsDescendants) {
  Scene& s = Build([](Scene& sc) {
    SceneObject* button = sc.CreateObject("Button");
    SceneObject* frame = sc.CreateObject("Frame", button);
    SceneObject* deep = sc.CreateObject("Deep", frame);
    deep->AddComponent<TextLabel>()->text = "deep";
    deep->SetActive(false);
    sc.CreateObject("Second", button)->AddComponent<TextLabel>()->text = "second";
    SceneObject* own = sc.CreateObject("Own");
    own->AddComponent<TextLabel>()->text = "own";
    sc.CreateObject("OwnChild", own)->AddComponent<TextLabel>()->text = "child";
    sc.CreateObject("Empty");
  });
  ASSERT_NE(FindTextLabel(*s.Find("Button")), nullptr);
  EXPECT_EQ(FindTextLabel(*s.Find("Button"))->text, "deep");  // depth first, hidden ones too
  EXPECT_EQ(FindTextLabel(*s.Find("Own"))->text, "own");
  EXPECT_EQ(FindTextLabel(*s.Find("Empty")), nullptr);
  // No frame runs before the next check: a destroyed object's label must stop counting at once.
  engine.Destroy(s.Find("Deep"));
  EXPECT_EQ(FindTextLabel(*s.Find("Button"))->text, "second");
}

}  // namespace

// ---- Layout per orientation, safe areas, screen rects ----

TEST(CanvasTurnAndFit, ShortSideKeepsTheReferenceShortSideUnlessTheLongSideIsTighter) {
  Canvas c;
  c.referenceResolution = {1100, 720};
  c.screenMatch = ScreenMatch::TurnAndFit;
  struct Case {
    int w, h;
    float scale;
  };
  // The scale is the smaller of short side over 720 and long side over 1100, whichever way the
  // screen is turned. For 1080 x 2340 these are 1.5 and about 2.13, so 1.5 wins; for 480 x 320
  // they are 0.444 and 0.436, so the long side decides.
  const Case cases[] = {
      {1280, 720, 1.0f},
      {1080, 2340, 1.5f},
      {720, 1280, 1.0f},
      {2560, 800, 800.0f / 720},
      {480, 320, 480.0f / 1100},  // 3:2: the long side is the tighter fit
      {1000, 1000, 1000.0f / 1100},
      {1, 1, 1.0f / 1100},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.w) + "x" + std::to_string(k.h));
    EXPECT_NEAR(c.ScaleFactor(k.w, k.h), k.scale, 1e-5f);
    const Vec2 size = c.Size(k.w, k.h);
    EXPECT_GE(std::min(size.x, size.y), 720 - 1e-2f) << "at least the reference's short side";
    EXPECT_GE(std::max(size.x, size.y), 1100 - 1e-2f) << "at least the reference's long side";
  }
}

TEST_F(UiFixture, OrientedLayoutFollowsTheOrientationAndAnchorsCarryItBetweenFlips) {
  SetScreen(1280, 720);
  Build([](Scene& s) {
    SceneObject* c = MakeCanvas(s, "Canvas");
    c->GetComponent<Canvas>()->screenMatch = ScreenMatch::TurnAndFit;
    c->GetComponent<Canvas>()->referenceResolution = {1280, 720};
    SceneObject* b = MakeRect(s, "Button", c, {0, 0}, {10, 10});
    auto* l = b->AddComponent<OrientedLayout>();
    // A placement holds the anchor, the anchored position, the size and a font size, where 0
    // leaves the label's own size alone.
    l->landscape = {{0.5f, 0.0f}, {-300, 80}, {260, 90}, 0};
    l->portrait = {{0.5f, 0.5f}, {0, -100}, {420, 92}, 0};
    b->AddComponent<TextLabel>()->fontSize = 30;
    l->portrait.fontSize = 40;
  });
  SceneObject& b = *engine.CurrentScene().Find("Button");
  auto centre = [&] {
    Vec2 c, s;
    b.GetComponent<RectTransform>()->CanvasRect(c, s);
    return std::pair{c, s};
  };
  // The landscape anchor is the middle of the bottom edge, y -360 on a canvas 720 high, and the
  // rect lies 80 above it.
  ExpectNear(centre().first, {-300, -360 + 80});
  ExpectNear(centre().second, {260, 90});
  EXPECT_EQ(b.GetComponent<TextLabel>()->fontSize, 30) << "no font size in the landscape placement: kept";

  SetScreen(720, 1280);
  Frame();
  ExpectNear(centre().first, {0, -100});
  ExpectNear(centre().second, {420, 92});
  EXPECT_EQ(b.GetComponent<TextLabel>()->fontSize, 40);

  // Same orientation, other shape: the anchor carries the rect, and a rect
  // moved by code is not put back while the orientation stays.
  b.GetComponent<RectTransform>()->SetAnchoredPosition({10, -100});
  SetScreen(1080, 2340);
  Frame();
  ExpectNear(b.GetComponent<RectTransform>()->AnchoredPosition(), {10, -100});

  SetScreen(2560, 800);
  Frame();
  // The turn to landscape applies that placement afresh and discards the position set by code. The
  // canvas is still 720 high here, because 800 / 720 is the tighter fit, so the rect's centre is
  // where it was at first.
  ExpectNear(b.GetComponent<RectTransform>()->AnchoredPosition(), {-300, 80});
  ExpectNear(centre().first, {-300, -360 + 80});
}

TEST_F(UiFixture, SafeAreaKeepsItsContentClearOfTheInsets) {
  SetScreen(1000, 2000);
  Build([](Scene& s) {
    SceneObject* c = MakeCanvas(s, "Canvas");
    c->GetComponent<Canvas>()->screenMatch = ScreenMatch::TurnAndFit;
    c->GetComponent<Canvas>()->referenceResolution = {1000, 500};  // scale 2 on this screen
    // Stretched over the whole canvas with no size of its own, so any gap at the edges comes from
    // the insets.
    SceneObject* safe = MakeRect(s, "Safe", c, {0, 0}, {0, 0}, {0, 0}, {1, 1});
    safe->AddComponent<SafeArea>();
    MakeRect(s, "TopLeft", safe, {50, -50}, {100, 100}, {0, 1}, {0, 1});
    MakeRect(s, "BottomRight", safe, {-50, 50}, {100, 100}, {1, 0}, {1, 0});
  });
  struct Case {
    Insets px;
    Vec2 topLeft, bottomRight;  // screen pixels (y up) of the two corner rects' centres
  };
  // Insets are left, top, right and bottom in screen pixels. Without them a corner rect's centre
  // is 50 units, or 100 pixels, from its edges. A top inset of 120 lowers TopLeft from 1900 to
  // 1780, and a bottom inset of 80 lifts BottomRight from 100 to 180.
  const Case cases[] = {
      {{0, 0, 0, 0}, {100, 1900}, {900, 100}},
      {{0, 120, 0, 80}, {100, 1780}, {900, 180}},  // a notch and a home bar
      {{60, 0, 40, 0}, {160, 1900}, {860, 100}},
      {{-5, std::numeric_limits<float>::quiet_NaN(), 0, 0}, {100, 1900}, {900, 100}},  // junk counts as none
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.px.left) + "," + std::to_string(k.px.top));
    engine.GetInput().safeArea = k.px;
    Frame();
    ExpectNear(CentreOf(*engine.CurrentScene().Find("TopLeft")), k.topLeft, 0.05f);
    ExpectNear(CentreOf(*engine.CurrentScene().Find("BottomRight")), k.bottomRight, 0.05f);
  }
}

TEST_F(UiFixture, ScreenRectIsInWindowPixelsFromTheTopLeftAndFollowsTheDrift) {
  SetScreen(1280, 720);
  Build([](Scene& s) {
    SceneObject* c = MakeCanvas(s, "Canvas");
    c->GetComponent<Canvas>()->referenceResolution = {640, 360};  // scale 2
    SceneObject* r = MakeRect(s, "Rect", c, {-100, 50}, {40, 20});
    r->AddComponent<RectDrift>();
  });
  SceneObject& r = *engine.CurrentScene().Find("Rect");
  ScreenBox box;
  ASSERT_TRUE(ScreenRectOf(r, W(), H(), box));
  // Half the window is 640; the centre lies 100 units left of it, 200 pixels at scale 2, and half
  // the width is another 40, so the left edge is at 400.
  EXPECT_NEAR(box.x, 640 - 200 - 40, 1e-3f);
  EXPECT_NEAR(box.y, 360 - 100 - 20, 1e-3f);
  EXPECT_NEAR(box.w, 80, 1e-3f);
  EXPECT_NEAR(box.h, 40, 1e-3f);

  // A clip drives the drift through the behaviour's number fields; the anchored position stays.
  FieldTable t;
  r.GetComponent<RectDrift>()->ListFields(t);
  ASSERT_NE(t.Find("offsetY"), nullptr);
  // Writing through the table changes the drift itself, and the box shows it without a frame. An
  // offset of 30 units up is 60 pixels, so y gets smaller, from 240 to 180.
  FieldTable::Write(*t.Find("offsetY"), 30);
  ASSERT_TRUE(ScreenRectOf(r, W(), H(), box));
  EXPECT_NEAR(box.y, 360 - 100 - 20 - 60, 1e-3f);
  ExpectNear(r.GetComponent<RectTransform>()->AnchoredPosition(), {-100, 50});

  SceneObject* loose = engine.CurrentScene().CreateObject("Loose");
  EXPECT_FALSE(ScreenRectOf(*loose, W(), H(), box)) << "not on a canvas";
}

// Being active is not enough: the object needs something to show and active parents. A fully clear
// image or an empty label does not count, while a button counts even without an image.
TEST_F(UiFixture, DrawnMeansVisibleToThePlayer) {
  Build([](Scene& s) {
    SceneObject* c = MakeCanvas(s, "Canvas");
    MakeRect(s, "Holder", c, {0, 0}, {10, 10});
    MakeRect(s, "Panel", c, {0, 0}, {10, 10})->AddComponent<Image>();
    MakeRect(s, "Clear", c, {0, 0}, {10, 10})->AddComponent<Image>()->color = {0, 0, 0, 0};
    MakeRect(s, "Label", c, {0, 0}, {10, 10})->AddComponent<TextLabel>()->text = "hi";
    MakeRect(s, "Empty", c, {0, 0}, {10, 10})->AddComponent<TextLabel>();
    MakeRect(s, "Button", c, {0, 0}, {10, 10})->AddComponent<Button>();
    SceneObject* off = MakeRect(s, "Off", c, {0, 0}, {10, 10});
    MakeRect(s, "UnderOff", off, {0, 0}, {10, 10})->AddComponent<Image>();
    off->SetActive(false);
    SceneObject* c2 = MakeCanvas(s, "Hidden");
    MakeRect(s, "OnHidden", c2, {0, 0}, {10, 10})->AddComponent<Image>();
    c2->SetActive(false);
  });
  const std::pair<const char*, bool> cases[] = {
      {"Canvas", false}, {"Holder", false}, {"Panel", true},     {"Clear", false},    {"Label", true},
      {"Empty", false},  {"Button", true},  {"UnderOff", false}, {"OnHidden", false},
  };
  for (const auto& [name, drawn] : cases) {
    SceneObject* o = engine.CurrentScene().Find(name);
    ASSERT_NE(o, nullptr) << name;
    EXPECT_EQ(IsDrawn(*o), drawn) << name;
  }
}

// The layout runs only when something it reads changed, and then leaves every
// rect where a layout run every frame would: after each change below, a forced
// full layout moves nothing further.
TEST_F(UiFixture, LayoutRunsOnlyWhenWhatItReadsChangedAndLandsWhereAFullLayoutWould) {
  SetScreen(1280, 720);
  Build([](Scene& s) {
    SceneObject* c = MakeCanvas(s, "Canvas");
    c->GetComponent<Canvas>()->screenMatch = ScreenMatch::TurnAndFit;
    SceneObject* safe = MakeRect(s, "Safe", c, {0, 0}, {0, 0}, {0, 0}, {1, 1});
    safe->AddComponent<SafeArea>();
    SceneObject* panel = MakeRect(s, "Panel", safe, {0, 0}, {400, 300});
    MakeRect(s, "Corner", panel, {-20, -20}, {40, 40}, {1, 1}, {1, 1});
    SceneObject* b = MakeRect(s, "Turning", safe, {0, 0}, {10, 10});
    auto* l = b->AddComponent<OrientedLayout>();
    l->landscape = {{0.5f, 0.0f}, {-300, 80}, {260, 90}, 0};
    l->portrait = {{0.5f, 1.0f}, {0, -100}, {420, 92}, 0};
  });
  Scene& scene = engine.CurrentScene();
  // Gathers the centre and size of each rect in scene order, hidden ones included, so that two
  // snapshots can be compared number by number.
  auto places = [&] {
    std::vector<float> out;
    for (const auto& o : scene.Objects()) {
      if (const auto* r = o->GetComponent<RectTransform>()) {
        Vec2 c, s;
        r->CanvasRect(c, s);
        out.insert(out.end(), {c.x, c.y, s.x, s.y});
      }
    }
    return out;
  };
  // Looks the rect up at each call, so a change acts on the scene as the earlier changes left it.
  auto rect = [&](const char* name) { return scene.Find(name)->GetComponent<RectTransform>(); };
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  // The changes build on each other, so their order matters: showing the canvas again only tests
  // something because the entry before hid it and turned the screen.
  const Change changes[] = {
      {"the screen turned", [&] { SetScreen(720, 1280); }},
      {"the screen grew in the same orientation", [&] { SetScreen(1080, 2340); }},
      {"a notch",
       [&] {
         engine.GetInput().safeArea = {0, 90, 0, 40};
       }},
      {"a panel resized by code",
       [&] {
         rect("Panel")->sizeDelta = {500, 200};
       }},
      {"anchors changed by code",
       [&] {
         rect("Panel")->anchorMin = rect("Panel")->anchorMax = {0.5f, 1.0f};
       }},
      {"a safe-area margin", [&] { scene.Find("Safe")->GetComponent<SafeArea>()->margin = 12; }},
      {"the canvas's reference",
       [&] {
         CanvasOf("Canvas").referenceResolution = {1000, 600};
       }},
      {"a new turning rect",
       [&] {
         SceneObject* n = MakeRect(scene, "Late", scene.Find("Panel"), {0, 0}, {10, 10});
         n->AddComponent<OrientedLayout>()->portrait = {{0, 0}, {30, 30}, {60, 60}, 0};
       }},
      {"a rect moved under another parent",
       [&] { scene.Find("Corner")->GetTransform().SetParent(&scene.Find("Safe")->GetTransform()); }},
      {"the canvas hidden while the screen turns back",
       [&] {
         scene.Find("Canvas")->SetActive(false);
         SetScreen(2560, 800);
       }},
      {"the canvas shown again", [&] { scene.Find("Canvas")->SetActive(true); }},
  };
  Frame();
  // The frame just before has already laid out the scene and recorded what it read, so a second
  // run has nothing to do.
  EXPECT_FALSE(engine.Ui().LayoutIfChanged(scene)) << "nothing changed since the last frame";
  for (const Change& k : changes) {
    SCOPED_TRACE(k.what);
    k.make();
    // The call does the layout and reports that it ran. It also takes note of the new state, so
    // the same call straight after must return false.
    EXPECT_TRUE(engine.Ui().LayoutIfChanged(scene));
    EXPECT_FALSE(engine.Ui().LayoutIfChanged(scene)) << "laid out once per change";
    Frame();
    const std::vector<float> kept = places();
    UiSystem::Layout(scene);
    // Compared exactly, without a tolerance: repeating the layout must not shift a rect even by a
    // rounding error.
    EXPECT_EQ(places(), kept);
  }
  SceneObject* turning = scene.Find("Turning");
  // The screen turned while the canvas was hidden, so this also checks that the missed flip is
  // caught up when the canvas is shown.
  ExpectNear(turning->GetComponent<RectTransform>()->sizeDelta, {260, 90});  // landscape again, applied once shown
}

// ---- Key focus ----

class FocusFixture : public UiFixture {
 protected:
  // Queues the commands and runs a single frame, so one call means the same frame and separate
  // calls mean separate frames. Tests rely on the difference where a command must not act on
  // something that appeared in its own frame.
  void Nav(std::initializer_list<NavAction> actions) {
    for (NavAction a : actions) engine.GetInput().PushNav(a);
    Frame();
  }
  // An empty name means that no control has the focus.
  std::string Focused() {
    Selectable* s = FocusedControl(engine);
    return s ? s->GetObject().name : "";
  }
  // Tabs until the named control has the focus; false when it never comes.
  bool TabTo(const std::string& name) {
    // The limit ends the search for a control that cannot be reached. It has to exceed the number
    // of reachable controls, which is five in the reading order test.
    for (int i = 0; i < 12 && Focused() != name; ++i) Nav({NavAction::Next});
    return Focused() == name;
  }
  static Button* AddButton(Scene& sc, SceneObject* parent, const char* name, Vec2 at, Vec2 size,
                           std::function<void()> onClick = {}) {
    SceneObject* o = MakeRect(sc, name, parent, at, size);
    o->AddComponent<Image>();
    auto* b = o->AddComponent<Button>();
    // An empty function is not added, since calling one throws.
    if (onClick) b->onClick.push_back(std::move(onClick));
    return b;
  }
};

// Rows by height with a little slack, then left to right; arrows go to the
// nearest control that way, in line first; what the pointer cannot press is skipped.
TEST_F(FocusFixture, ReadingOrderArrowsAndSkippedControls) {
  // Right is 10 units higher than Left, within the slack, so both count as one row and Left comes
  // first. Covered is left out because the Badge image hides the whole button from the pointer.
  Scene& s = Build([](Scene& sc) {
    SceneObject* c = MakeCanvas(sc, "Canvas");
    // Built out of reading order on purpose.
    AddButton(sc, c, "Far", {320, -200}, {160, 80});
    AddButton(sc, c, "MidPicture", {0, 0}, {200, 100});
    AddButton(sc, c, "Right", {300, 210}, {160, 80});
    Button* left = AddButton(sc, c, "Left", {-300, 200}, {160, 80});
    MakeRect(sc, "Caption", &left->GetObject(), {0, 0}, {140, 60})->AddComponent<TextLabel>()->text = "Play";
    AddButton(sc, c, "Low", {-250, -200}, {160, 80});
    AddButton(sc, c, "Hidden", {0, -200}, {60, 80})->GetObject().SetActive(false);
    AddButton(sc, c, "Off", {100, -200}, {60, 80})->interactable = false;
    AddButton(sc, c, "Skip", {180, -200}, {60, 80})->navigable = false;
    AddButton(sc, c, "Covered", {0, 300}, {100, 60});
    MakeRect(sc, "Badge", c, {0, 300}, {120, 80})->AddComponent<Image>();
    AddButton(sc, c, "Outside", {900, 0}, {100, 100});  // beyond the screen's edge
  });
  (void)s;
  EXPECT_EQ(Focused(), "") << "no focus before the first command";
  Nav({NavAction::Next});
  EXPECT_EQ(Focused(), "Left") << "the first command shows the ring on the first control";
  EXPECT_TRUE(FocusRingShown(engine));
  EXPECT_EQ(announce::Last(), "Play");

  // Five controls can be reached, so five more steps end on the first one again.
  std::vector<std::string> order{Focused()};
  for (int i = 0; i < 5; ++i) {
    Nav({NavAction::Next});
    order.push_back(Focused());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Left", "Right", "MidPicture", "Low", "Far", "Left"}));
  Nav({NavAction::Previous});
  EXPECT_EQ(Focused(), "Far") << "Previous wraps round";
  ASSERT_TRUE(TabTo("MidPicture"));
  EXPECT_EQ(announce::Last(), "Mid Picture") << "a control without words is named after its object";

  struct Case {
    const char* from;
    NavAction arrow;
    const char* to;
  };
  // In line beats near: Down from Right (x 220 to 380) passes over MidPicture (-100 to 100) for
  // Far (240 to 400). MidPicture has nothing in line below it, so the closer Low wins over Far.
  // Where nothing lies that way the focus stays put.
  for (const Case& k : {Case{"Left", NavAction::Right, "Right"}, Case{"Right", NavAction::Down, "Far"},
                        Case{"MidPicture", NavAction::Down, "Low"}, Case{"Low", NavAction::Right, "Far"},
                        Case{"Far", NavAction::Up, "Right"}, Case{"MidPicture", NavAction::Up, "Left"},
                        Case{"Left", NavAction::Up, "Left"}, Case{"Far", NavAction::Right, "Far"}}) {
    SCOPED_TRACE(std::string(k.from) + " -> " + k.to);
    ASSERT_TRUE(TabTo(k.from));
    Nav({k.arrow});
    EXPECT_EQ(Focused(), k.to);
  }
}

// The controls the keys reach are found again whenever one is made, goes, or
// is shown or hidden, also after frames where nothing changed.
TEST_F(FocusFixture, ControlsMadeGoneShownOrHiddenLaterAreReachedAtOnce) {
  Scene& s = Build([](Scene& sc) {
    SceneObject* c = MakeCanvas(sc, "Canvas");
    AddButton(sc, c, "First", {-300, 0}, {160, 80});
    AddButton(sc, c, "Shy", {0, 0}, {160, 80})->GetObject().SetActive(false);
  });
  // Steps four times and returns the distinct names sorted, so the result does not depend on where
  // the focus starts. Four steps are enough because the scene offers at most three controls at a
  // time.
  auto cycle = [&] {
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
      Nav({NavAction::Next});
      if (std::find(seen.begin(), seen.end(), Focused()) == seen.end()) seen.push_back(Focused());
    }
    std::sort(seen.begin(), seen.end());
    return seen;
  };
  // Uses up the first command, which only shows the focus and does not move it.
  Nav({NavAction::Next});
  EXPECT_EQ(cycle(), (std::vector<std::string>{"First"}));
  for (int i = 0; i < 3; ++i) Frame();  // frames without a change keep what was found

  SceneObject* canvas = s.Find("Canvas");
  AddButton(s, canvas, "Late", {300, 0}, {160, 80});
  EXPECT_EQ(cycle(), (std::vector<std::string>{"First", "Late"})) << "a control made after the first frames";
  s.Find("Shy")->SetActive(true);
  EXPECT_EQ(cycle(), (std::vector<std::string>{"First", "Late", "Shy"})) << "a hidden control shown";
  engine.Destroy(s.Find("Late"));
  // Lets the destroyed button go before the cycle starts, as it may still have had the focus.
  Frame();
  EXPECT_EQ(cycle(), (std::vector<std::string>{"First", "Shy"})) << "a control gone";
}

// A panel that blocks the pointer holds the focus; Back presses its back
// control (only once it has been on screen for a frame), and the focus goes
// back to the control that opened it. A pointer press hides the ring.
TEST_F(FocusFixture, PanelsHoldTheFocusAndBackClosesThem) {
  std::vector<std::string> pressed;
  Scene& s = Build([&](Scene& sc) {
    SceneObject* c = MakeCanvas(sc, "Canvas");
    AddButton(sc, c, "Open", {0, 0}, {200, 100}, [&] {
      pressed.push_back("Open");
      engine.CurrentScene().Find("Panel")->SetActive(true);
    });
    // The screen's own back control. It lies under the panel once that is open, so Back must then
    // choose Cancel instead.
    AddButton(sc, c, "Leave", {0, -250}, {200, 80}, [&] { pressed.push_back("Leave"); })->back = true;
    SceneObject* panel = MakeRect(sc, "Panel", c, {0, 0}, {0, 0}, {0, 0}, {1, 1});
    panel->AddComponent<Image>()->color = {0, 0, 0, 0.5f};
    AddButton(sc, panel, "Ok", {-150, 0}, {200, 80}, [&] { pressed.push_back("Ok"); });
    Button* cancel = AddButton(sc, panel, "Cancel", {150, 0}, {200, 80}, [&] {
      pressed.push_back("Cancel");
      engine.CurrentScene().Find("Panel")->SetActive(false);
    });
    cancel->back = true;
    panel->SetActive(false);
  });
  Nav({NavAction::Press});
  EXPECT_EQ(Focused(), "Open");
  EXPECT_TRUE(pressed.empty()) << "the first command only shows where the focus is";

  // The key that opens the panel in this frame does not close it too.
  Nav({NavAction::Press, NavAction::Back});
  // Press opened the panel, and Back came in the same frame. Neither Cancel, which had only just
  // appeared, nor Leave, now covered, may be pressed.
  EXPECT_EQ(pressed, (std::vector<std::string>{"Open"}));
  EXPECT_TRUE(s.Find("Panel")->ActiveSelf());
  EXPECT_EQ(Focused(), "Ok");
  Nav({NavAction::Next});
  EXPECT_EQ(Focused(), "Cancel");
  Nav({NavAction::Next});
  EXPECT_EQ(Focused(), "Ok") << "the controls under the panel are out of reach";
  // Nothing in the panel is below Ok. Leave is, but it lies under the panel, so the focus must not
  // move.
  Nav({NavAction::Down});
  EXPECT_EQ(Focused(), "Ok");

  Nav({NavAction::Back});
  EXPECT_EQ(pressed, (std::vector<std::string>{"Open", "Cancel"}));
  EXPECT_FALSE(s.Find("Panel")->ActiveSelf());
  EXPECT_EQ(Focused(), "Open") << "back to the control that opened the panel";
  EXPECT_EQ(announce::Last(), "Open");
  Nav({NavAction::Back});
  EXPECT_EQ(pressed.back(), "Leave") << "without a panel, the screen's own back control";

  // A pointer press hides the ring; the next command shows it where it was.
  Click(ToScreen("Canvas", {500, 300}));
  EXPECT_FALSE(FocusRingShown(engine));
  EXPECT_EQ(Focused(), "Open");
  // With the ring hidden this counts as a first command again: it shows the ring on Open instead
  // of moving on to Leave.
  Nav({NavAction::Next});
  EXPECT_TRUE(FocusRingShown(engine));
  EXPECT_EQ(Focused(), "Open");

  // A turned screen lays the controls out anew; the focus stays and moves on.
  SetScreen(720, 1280);
  Nav({NavAction::Down});
  EXPECT_EQ(Focused(), "Leave");

  // The focused control hidden: the nearest one left takes over; none left: no focus.
  s.Find("Leave")->SetActive(false);
  Frame();
  EXPECT_EQ(Focused(), "Open");
  s.Find("Open")->SetActive(false);
  // With no control left the commands must simply have no effect.
  Nav({NavAction::Next, NavAction::Press, NavAction::Left});
  EXPECT_EQ(Focused(), "");
  s.Find("Open")->SetActive(true);
  Frame();
  EXPECT_EQ(Focused(), "Open") << "what comes back is focused while keys are in use";
}

// Press clicks a button the pointer's way, flips a toggle; Left and Right
// step a focused slider (a whole step, or a tenth of its range).
TEST_F(FocusFixture, PressAndSideStepsWorkTheControls) {
  int clicks = 0;
  std::vector<bool> toggled;
  Scene& s = Build([&](Scene& sc) {
    SceneObject* c = MakeCanvas(sc, "Canvas");
    AddButton(sc, c, "Go", {-300, 0}, {160, 80}, [&] { ++clicks; });
    SceneObject* t = MakeRect(sc, "Switch", c, {0, 0}, {120, 60});
    t->AddComponent<Toggle>()->onValueChanged.push_back([&](bool on) { toggled.push_back(on); });
    SceneObject* whole = MakeRect(sc, "Pages", c, {300, 0}, {200, 40});
    auto* pages = whole->AddComponent<Slider>();
    pages->wholeNumbers = true;
    pages->maxValue = 3;
    SceneObject* fine = MakeRect(sc, "Volume", c, {300, -200}, {200, 40});
    fine->AddComponent<Slider>()->maxValue = 2;
  });
  // Next shows the ring on Go, the leftmost in the row, and both presses are handled in the same
  // frame, each as a full click.
  Nav({NavAction::Next, NavAction::Press, NavAction::Press});
  EXPECT_EQ(clicks, 2);
  // A button has no use for Right, so the focus moves to the toggle, which the two presses switch
  // on and off again.
  Nav({NavAction::Right, NavAction::Press, NavAction::Press});
  EXPECT_EQ(toggled, (std::vector<bool>{true, false}));
  // The first Right moves the focus to Pages. The other four step it 1, 2, 3 and then stay at 3,
  // and Left brings it back to 2.
  Nav({NavAction::Right, NavAction::Right, NavAction::Right, NavAction::Right, NavAction::Right, NavAction::Left});
  EXPECT_EQ(Focused(), "Pages");
  EXPECT_EQ(s.Find("Pages")->GetComponent<Slider>()->Value(), 2) << "clamped at 3, one back";
  // Left and Right change a focused slider, so Down is what leaves it. Volume runs from 0 to 2,
  // and a tenth of that is the step of 0.2.
  Nav({NavAction::Down, NavAction::Right});
  EXPECT_EQ(Focused(), "Volume");
  EXPECT_NEAR(s.Find("Volume")->GetComponent<Slider>()->Value(), 0.2f, 1e-6f);
  s.Find("Go")->GetComponent<Button>()->interactable = false;
  ASSERT_FALSE(TabTo("Go")) << "a disabled control is passed over";
}
