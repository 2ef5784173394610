/*
 * Tests what happens to a block from its fall to its landing: the miss check, the trimming, the
 * points, the event texts and the delayed streak rewards. Each test starts in a freshly loaded
 * round, sets the top block and the round state by hand, and drops copies of the starting block
 * through the helpers. Land calls the contact handler directly, so tests choose the exact height
 * and offset of a landing without waiting for physics. Time then passes in frames, and the tests
 * read the results from the round state, the scene and the canvas. Rewards and texts run on
 * delays, so many checks come in pairs just before and just after a moment.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "block/RoundFixture.h"
#include "engine/animation/Animation.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "state/RoundState.h"

using engine::SceneObject;
using engine::Vec3;

namespace {

const std::string kMissed = "You missed the platform";

class BlockTest : public RoundFixture {
 protected:
  // A first round is ready for each test; table tests call StartRound again per case so that no
  // case inherits state.
  void SetUp() override {
    RoundFixture::SetUp();
    StartRound();
  }

  // Loads the scene anew and replaces all the cached pointers, so block pointers taken before a
  // second call must not be used again. The frame of zero length lets the scene start up without
  // time passing. A failed ASSERT leaves only this function, not a test that called it.
  void StartRound() {
    engine_->LoadScene("Game");
    engine_->Frame(0);
    start_ = RoundOf(*engine_).gameMain.oldcube_o.Get();
    ASSERT_NE(start_, nullptr) << "the starting block is the top block";
    cube_ = start_->GetComponent<Cube_Script>();
    ASSERT_NE(cube_, nullptr);
    base_ = cube_->base_o.Get();
    ASSERT_NE(base_, nullptr);
    ASSERT_TRUE(cube_->Canvas);
    canvas_ = &cube_->Canvas->GetObject();
    ASSERT_TRUE(RoundOf(*engine_).uiController.deadMessage.empty());
  }

  // Base at x 0 and unscaled: world and local widths of its blocks agree.
  void UnitBase() {
    engine::Transform& t = base_->GetTransform();
    t.SetPosition({0, t.Position().y, 0});
    t.SetLocalScale({1, 1, 1});
  }

  // Scale is stored relative to the parent, so the block is detached, given its width in world
  // units and attached again with its world pose kept. Under a parent scaled 4 wide, a width of 2
  // becomes a local 0.5.
  static void SetWorldWidth(SceneObject& o, float w) {
    engine::Transform& t = o.GetTransform();
    engine::Transform* parent = t.Parent();
    t.SetParent(nullptr, true);
    Vec3 s = t.LocalScale();
    s.x = w;
    t.SetLocalScale(s);
    t.SetParent(parent, true);
  }

  static void SetWorldX(SceneObject& o, float x) {
    const Vec3 p = o.GetTransform().Position();
    o.GetTransform().SetPosition({x, p.y, p.z});
  }

  // The top block of the tower, placed and sized.
  void Top(float x, float width) {
    SetWorldWidth(*start_, width);
    SetWorldX(*start_, x);
  }

  // A dropped block in flight, as the round controller leaves it at release.
  SceneObject* Falling(float x, float width, float y) {
    // Copying the starting block brings its components along. The tag and gravity then turn the
    // copy into a dropped block: without gravity the check for sinking below the top leaves it
    // alone.
    SceneObject* b = engine_->Instantiate(*start_, {x, y, 0}, engine::Quat::Identity(),
                                          &RoundOf(*engine_).gameMain.mainCube_o_s.Get()->GetTransform());
    b->tag = "LevelObject";
    SetWorldWidth(*b, width);
    b->GetComponent<engine::RigidBody>()->SetUseGravity(true);
    return b;
  }

  // Lands a falling block as its first contact would.
  void Land(SceneObject* b) {
    // The other object is whatever the round now holds as its top block, so several landings in a
    // row build on each other.
    b->GetComponent<Cube_Script>()->OnFirstContact(*RoundOf(*engine_).gameMain.oldcube_o.Get());
  }

  // Drops a block centred on the top block and lands it.
  SceneObject* LandOnTop(float width, float dx = 0) {
    // The top's position is read at the moment of the drop, because the tower slides along with
    // the base between landings.
    const engine::Transform& top = RoundOf(*engine_).gameMain.oldcube_o.Get()->GetTransform();
    // Half a unit is the height of one block, so the block starts exactly where it will rest: on a
    // tower at 2.5 it lands at 3.0.
    SceneObject* b = Falling(top.Position().x + dx, width, RoundOf(*engine_).gameMain.Blockhight + 0.5f);
    Land(b);
    return b;
  }

  // The same, but as it stands right after the landing snap: for SetToUnderScale alone.
  SceneObject* Landed(float x, float width) {
    // Neither Blockhight nor oldcube_o moves on here, so the round still names the block below as
    // its top.
    SceneObject* b = Falling(x, width, RoundOf(*engine_).gameMain.Blockhight + 0.5f);
    b->GetTransform().SetParent(&base_->GetTransform(), true);
    b->GetTransform().SetPosition({x, RoundOf(*engine_).gameMain.Blockhight + 0.5f, 0});
    b->GetComponent<engine::RigidBody>()->SetKinematic(true);
    b->GetComponent<Cube_Script>()->alreadyUsed = true;
    return b;
  }

  // Sorted by x so that the pieces can be compared with a table that lists them from left to
  // right. Objects already destroyed but still found by tag are left out.
  std::vector<SceneObject*> Waste() const {
    std::vector<SceneObject*> out;
    for (SceneObject* o : engine_->CurrentScene().FindWithTag("Waste")) {
      if (!o->IsDestroyed()) out.push_back(o);
    }
    std::sort(out.begin(), out.end(), [](SceneObject* a, SceneObject* b) {
      return a->GetTransform().Position().x < b->GetTransform().Position().x;
    });
    return out;
  }

  // The event texts now shown on the canvas (the hidden templates aside).
  std::vector<engine::TextLabel*> Labels() const {
    // PerfectWord and TextEventMinus are not among these names. That is why Texts can be empty
    // after a first perfect landing although the word itself is showing; use Shown for those two.
    static const std::vector<std::string> names = {"TextEventPerfekt", "TextEventPlus", "TextGetPointMultiplikator",
                                                   "TextLostPointMultiplikator", "GetPointsForHightText"};
    std::vector<engine::TextLabel*> out;
    for (engine::Transform* ch : canvas_->GetTransform().Children()) {
      SceneObject& o = ch->GetObject();
      if (o.IsDestroyed() || !o.ActiveSelf()) continue;
      if (std::find(names.begin(), names.end(), o.name) == names.end()) continue;
      if (engine::TextLabel* l = engine::FindTextLabel(o)) out.push_back(l);
    }
    return out;
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const engine::TextLabel* l : Labels()) out.push_back(l->text);
    return out;
  }

  // Gives the first match in child order, or null when no such text is showing, so a test should
  // assert Shows before it uses the label.
  engine::TextLabel* Label(const std::string& text) const {
    for (engine::TextLabel* l : Labels()) {
      if (l->text == text) return l;
    }
    return nullptr;
  }

  bool Shows(const std::string& text) const { return Label(text) != nullptr; }

  // Live copies on the canvas by object name (the hidden templates aside).
  std::vector<SceneObject*> Shown(const std::string& name) const {
    // Takes a name outside the list in Labels as well, and needs no text label on the object. The
    // result follows the order of the canvas children.
    std::vector<SceneObject*> out;
    for (engine::Transform* ch : canvas_->GetTransform().Children()) {
      SceneObject& o = ch->GetObject();
      if (!o.IsDestroyed() && o.ActiveSelf() && o.name == name) out.push_back(&o);
    }
    return out;
  }
  engine::ScreenBox Box(const SceneObject& o) const {
    engine::ScreenBox b;
    const engine::Input& in = engine_->GetInput();
    EXPECT_TRUE(engine::ScreenRectOf(o, in.screenWidth, in.screenHeight, b));
    return b;
  }
  // Two boxes are apart when they are separated along at least one axis. Half a pixel of overlap
  // is forgiven for rounding: a box ending at 100 and one starting at 99.6 still count as apart.
  static bool Apart(const engine::ScreenBox& a, const engine::ScreenBox& b) {
    return a.x + a.w <= b.x + 0.5f || b.x + b.w <= a.x + 0.5f || a.y + a.h <= b.y + 0.5f || b.y + b.h <= a.y + 0.5f;
  }
  // Where a world point is on the screen, in window pixels from the top left.
  engine::Vec2 OnScreen(Vec3 world) const {
    // The camera counts y from the bottom of the screen and the text boxes count it from the top,
    // so y is flipped to make them comparable.
    const engine::Vec3 s = engine::Camera::Main(engine_->CurrentScene())->WorldToScreenPoint(world);
    return {s.x, static_cast<float>(engine_->GetInput().screenHeight) - s.y};
  }

  SceneObject* start_ = nullptr;
  SceneObject* base_ = nullptr;
  SceneObject* canvas_ = nullptr;
  Cube_Script* cube_ = nullptr;
};

struct Piece {
  float centre, width;
};

// Q and T are the centre and width of the top block, P and S those of the block that lands on it.
// The rest is the state before the cut and the result expected after it.
struct TrimCase {
  const char* name;
  float Q, T, P, S;
  int multiplierBefore;
  bool perfect;
  std::vector<Piece> pieces;  // left to right
  float keptCentre, keptWidth;
};

TEST_F(BlockTest, TrimmingCutsOverhangsIntoFallingPiecesAndKeepsTheOverlap) {
  // First row: the top spans -1 to 1 and the block -0.7 to 1.3. The overlap from -0.7 to 1 is
  // kept, 1.7 wide with its centre at 0.15, and the rest from 1 to 1.3 becomes a piece 0.3 wide at
  // 1.15. In the last row both left edges are at -0.5, so no empty piece may appear on the left.
  const std::vector<TrimCase> cases = {
      {"right overhang, multiplier lost", 0, 2, 0.3f, 2, 3, false, {{1.15f, 0.3f}}, 0.15f, 1.7f},
      {"left overhang", 0, 2, -1.2f, 2, 1, false, {{-1.6f, 1.2f}}, -0.6f, 0.8f},
      {"both sides", 0, 2, 0, 3, 1, false, {{-1.25f, 0.5f}, {1.25f, 0.5f}}, 0, 2},
      {"exact fit", 0, 2, 0, 2, 1, true, {}, 0, 2},
      {"narrower, inside", 0, 2, -0.5f, 1, 1, true, {}, -0.5f, 1},
      {"left edges equal, wA exactly 0", 0, 1, 0.25f, 1.5f, 1, false, {{0.75f, 0.5f}}, 0, 1},
  };
  for (const TrimCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartRound();
    UnitBase();
    Top(c.Q, c.T);
    RoundOf(*engine_).uiController.pointMultiplikator = c.multiplierBefore;
    SceneObject* b = Landed(c.P, c.S);
    const std::string nameBefore = b->name;
    // Cleared first, so that finding it true afterwards shows that the trimming released the next
    // block.
    RoundOf(*engine_).gameMain.canCreateNewCube = false;

    b->GetComponent<Cube_Script>()->SetToUnderScale();

    EXPECT_TRUE(RoundOf(*engine_).gameMain.canCreateNewCube);
    EXPECT_EQ(RoundOf(*engine_).uiController.perfektCounter, c.perfect ? 1 : 0);
    EXPECT_EQ(RoundOf(*engine_).uiController.pointMultiplikator, c.perfect ? c.multiplierBefore : 1);
    EXPECT_EQ(b->name, c.perfect ? nameBefore : "Used");
    EXPECT_TRUE(b->GetTransform().IsChildOf(&base_->GetTransform()));
    EXPECT_NEAR(b->GetTransform().Position().x, c.keptCentre, 1e-5);
    EXPECT_NEAR(b->GetTransform().WorldScale().x, c.keptWidth, 1e-5);
    // The text names the multiplier that was lost, not the 1 it falls back to.
    EXPECT_EQ(Shows("x3"), c.multiplierBefore == 3) << "the multiplier-lost text";

    const auto pieces = Waste();
    ASSERT_EQ(pieces.size(), c.pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const engine::Transform& t = pieces[i]->GetTransform();
      EXPECT_NEAR(t.Position().x, c.pieces[i].centre, 1e-5);
      EXPECT_NEAR(t.WorldScale().x, c.pieces[i].width, 1e-5);
      EXPECT_FLOAT_EQ(t.Position().y, b->GetTransform().Position().y);
      EXPECT_TRUE(t.IsChildOf(&base_->GetTransform()));
      const auto* body = pieces[i]->GetComponent<engine::RigidBody>();
      EXPECT_FALSE(body->IsKinematic());
      EXPECT_TRUE(body->UseGravity());
      // Rotation about z stays free, so a piece can tip sideways in the plane of the tower but not
      // turn towards the camera.
      EXPECT_EQ(body->GetConstraints(), engine::FreezeRotationX | engine::FreezeRotationY);
      // The texture repeats in proportion to the width, so a narrow piece shows a narrow part of
      // the pattern instead of a squeezed one.
      EXPECT_FLOAT_EQ(pieces[i]->GetComponent<engine::Renderer>()->OwnMaterial().mainTextureScale.x,
                      t.WorldScale().x * RoundOf(*engine_).gameMain.materialTillingMultiplikatorX);
    }
  }
}

// Every perfect placement says so at the block: the word just above the
// landed block, the run's count beside it on the same row, both clear of the
// block and of each other, and a burst wider than the block.
TEST_F(BlockTest, APerfectPlacementShowsTheWordAtTheBlockWithTheCountBeside) {
  Top(0, 2);
  // No frame runs between this count and the landing, so the particles from this index on are
  // those of the burst.
  const std::size_t before = engine_->Particles().Live().size();
  SceneObject* first = LandOnTop(2);
  ASSERT_EQ(Shown("PerfectWord").size(), 1u) << "from the first perfect on";
  EXPECT_EQ(engine::FindTextLabel(*Shown("PerfectWord")[0])->text, "Perfect!");
  EXPECT_TRUE(Shown("TextEventPerfekt").empty()) << "a run of one has no count";
  // If the landing adds no particles these start values remain, and both checks below fail.
  float left = 1e9f, right = -1e9f;
  for (std::size_t i = before; i < engine_->Particles().Live().size(); ++i) {
    left = std::min(left, engine_->Particles().Live()[i].position.x);
    right = std::max(right, engine_->Particles().Live()[i].position.x);
  }
  EXPECT_LT(left, first->GetTransform().Position().x - 1.5f) << "the burst reaches past the block";
  EXPECT_GT(right, first->GetTransform().Position().x + 1.5f);

  // Long enough for the first word to vanish, so that the word found after the second landing is
  // the new one. The run itself goes on and reaches two.
  Run(0.8);
  EXPECT_TRUE(Shown("PerfectWord").empty()) << "gone after its moment";
  SceneObject* second = LandOnTop(2);
  ASSERT_EQ(Shown("PerfectWord").size(), 1u);
  ASSERT_EQ(Shown("TextEventPerfekt").size(), 1u);
  // Where the block landed; the texts stay there while the base slides on.
  const engine::Transform& t = second->GetTransform();
  // A block is 0.5 high, so a quarter unit above and below its centre gives its upper and lower
  // edge. Both are taken before the next frame moves the block.
  const engine::Vec2 top = OnScreen({t.Position().x, t.Position().y + 0.25f, 0});
  const engine::Vec2 bottom = OnScreen({t.Position().x, t.Position().y - 0.25f, 0});
  // The texts grow as they pop in and have their full size after 0.3 s; boxes measured earlier
  // would be too small.
  engine_->Frame(0.3f);  // popped in
  const engine::ScreenBox word = Box(*Shown("PerfectWord")[0]);
  const engine::ScreenBox count = Box(*Shown("TextEventPerfekt")[0]);
  EXPECT_LE(word.y + word.h, top.y) << "above the block, not over it";
  // The gap may be up to three block heights plus 40 pixels: for a block 30 pixels high, less than
  // 130.
  EXPECT_LT(top.y - (word.y + word.h), 3 * (bottom.y - top.y) + 40) << "right at the block";
  EXPECT_NEAR(word.x + word.w / 2, top.x, 1.0f) << "centred on the block";
  EXPECT_NEAR(count.y + count.h / 2, word.y + word.h / 2, 1.0f) << "on the word's row";
  EXPECT_TRUE(Apart(word, count));
  EXPECT_LT(count.x - (word.x + word.w), 40.0f) << "beside it";
}

// Texts of one kind shown while an earlier one still shows stack apart, as do
// the cost texts of two quick drops.
TEST_F(BlockTest, EventTextsOfOneKindThatMeetStackApart) {
  for (int typ = 0; typ <= 4; ++typ) {
    SCOPED_TRACE(typ);
    // Both texts are started in the same frame, the closest they can meet, and carry different
    // numbers.
    cube_->PLayEventAnimation(static_cast<Cube_Script::EventText>(typ), 2);
    cube_->PLayEventAnimation(static_cast<Cube_Script::EventText>(typ), 3);
    engine_->Frame(0.3f);
    std::vector<SceneObject*> shown;
    for (const char* n : {"TextEventPerfekt", "TextEventPlus", "TextGetPointMultiplikator",
                          "TextLostPointMultiplikator", "GetPointsForHightText"}) {
      for (SceneObject* o : Shown(n)) shown.push_back(o);
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(Apart(Box(*shown[0]), Box(*shown[1])));
    for (SceneObject* o : shown) {
      // Both report the same anchored position although they are drawn apart, so the stacking must
      // not be done by changing that value.
      EXPECT_EQ(o->GetComponent<engine::RectTransform>()->AnchoredPosition(), engine::Vec2(-20, -370));
    }
    // Long enough for the slowest kind, the height text that is followed by its points, so the
    // next kind starts on an empty canvas.
    Run(1.1);
    ASSERT_TRUE(Shown("TextEventPerfekt").empty() && Shown("GetPointsForHightText").empty());
  }

  engine::SceneObject* round = engine_->CurrentScene().Find("GameMain");
  auto* game = round->GetComponent<GameMain>();
  RoundOf(*engine_).gameMain.lastCost = 42.4;
  game->PlayPayEventAnimation();
  RoundOf(*engine_).gameMain.lastCost = 43;
  game->PlayPayEventAnimation();
  engine_->Frame(0.02f);
  std::vector<SceneObject*> costs = Shown("TextEventMinus");
  ASSERT_EQ(costs.size(), 2u);
  const engine::ScreenBox firstRow = Box(*costs[0]);
  EXPECT_TRUE(Apart(firstRow, Box(*costs[1])));
  Run(0.7);
  EXPECT_TRUE(Shown("TextEventMinus").empty());
  game->PlayPayEventAnimation();
  engine_->Frame(0.02f);
  ASSERT_EQ(Shown("TextEventMinus").size(), 1u);
  // Rows are freed when their texts go; otherwise the costs would wander further away with each
  // drop.
  EXPECT_EQ(Box(*Shown("TextEventMinus")[0]).y, firstRow.y) << "a lone one takes the first row again";
}

TEST_F(BlockTest, PerfectLandingsCountTheRunAndShowItFromTwo) {
  Top(0, 2);
  LandOnTop(2);
  EXPECT_EQ(RoundOf(*engine_).uiController.perfektCounter, 1);
  EXPECT_TRUE(Texts().empty()) << "a run of one shows nothing";

  LandOnTop(2);
  EXPECT_EQ(RoundOf(*engine_).uiController.perfektCounter, 2);
  ASSERT_TRUE(Shows("2x"));
  EXPECT_EQ(Label("2x")->color, Cube_Script::streakColor);
  engine::SceneObject& shown = Label("2x")->GetObject();
  EXPECT_EQ(shown.GetComponent<engine::RectTransform>()->AnchoredPosition(), engine::Vec2(-20, -370));
  engine_->Frame(0.02f);
  EXPECT_LT(shown.GetTransform().LocalScale().x, 1.0f) << "it pops in";
  // The frames add up to 0.30 s here, to 0.56 s at the next check and to 0.60 s at the last, which
  // puts the removal between the last two.
  Run(0.28);
  EXPECT_FLOAT_EQ(shown.GetTransform().LocalScale().x, 1.0f);
  Run(0.26);
  EXPECT_TRUE(Shows("2x"));
  Run(0.04);
  EXPECT_FALSE(Shows("2x")) << "gone after 575 ms";
  EXPECT_EQ(RoundOf(*engine_).uiController.pointMultiplikator, 1);
}

TEST_F(BlockTest, AFallingBlockThatSinksBelowTheTopEndsTheRound) {
  struct Case {
    float y;
    bool gravity;
    bool missed;
  };
  // Compared in double: 3.375 is below 3.38 but would not be below 3.37.
  for (const Case c :
       {Case{3.37f, true, true}, Case{3.375f, true, true}, Case{3.38f, true, false}, Case{3.0f, false, false}}) {
    SCOPED_TRACE(c.y);
    StartRound();
    // With the tower at 3.0 the limit is 3.38. A block at 3.375 has sunk too far, while 3.38f is
    // stored slightly above 3.38 and passes. The last case is lower still but has no gravity, so
    // it is not treated as falling.
    RoundOf(*engine_).gameMain.Blockhight = 3.0f;
    SceneObject* b = Falling(5, 1, c.y);
    b->GetComponent<engine::RigidBody>()->SetUseGravity(c.gravity);
    engine_->Frame(0);  // no physics step: the block stays where it was put
    EXPECT_EQ(RoundOf(*engine_).uiController.deadMessage, c.missed ? kMissed : "");
  }
}

TEST_F(BlockTest, FirstContactLandsOrMisses) {
  struct Case {
    const char* name;
    float y;
    float dx;  // from the top block's centre; the top block is 2 wide, the new one too
    bool lands;
  };
  // The new height is 2.5 + 0.5 = 3.0. A contact 0.1 below it still lands and one 0.2 below does
  // not. With both blocks 2 wide, an offset of 2.0 makes the edges meet with no overlap, and that
  // counts as a miss.
  const std::vector<Case> cases = {
      {"just below the new height", 2.9f, 0, true},
      {"too far below", 2.8f, 0, false},
      {"from above", 3.4f, 0, true},
      {"trimmed", 2.9f, 0.5f, true},
      {"edges only touch", 2.9f, 2.0f, false},
      {"a gap between", 2.9f, -2.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartRound();
    Top(0, 2);
    // Taken before the landing, which starts the camera's rise.
    const float cameraY = engine::Camera::Main(engine_->CurrentScene())->GetTransform().Position().y;
    SceneObject* b = Falling(c.dx, 2, c.y);
    Land(b);

    const auto* cube = b->GetComponent<Cube_Script>();
    // These hold for a miss too: the height goes up, the block is marked used, joins the base and
    // starts its animation whether or not it lands. Only the checks after them depend on the
    // outcome.
    EXPECT_FLOAT_EQ(RoundOf(*engine_).gameMain.Blockhight, 3.0f);
    EXPECT_TRUE(cube->alreadyUsed);
    EXPECT_TRUE(b->GetTransform().IsChildOf(&base_->GetTransform()));
    EXPECT_TRUE(cube->animation->Enabled());
    if (c.lands) {
      EXPECT_EQ(RoundOf(*engine_).uiController.deadMessage, "");
      EXPECT_EQ(RoundOf(*engine_).gameMain.oldcube_o.Get(), b);
      EXPECT_FLOAT_EQ(b->GetTransform().Position().y, 3.0f);
      EXPECT_TRUE(b->GetComponent<engine::RigidBody>()->IsKinematic());
      EXPECT_EQ(RoundOf(*engine_).uiController.HPoints, 1);
      // The camera needs about half a second for its rise, so it has arrived by now, one block
      // height further up.
      Run(0.6);
      EXPECT_NEAR(engine::Camera::Main(engine_->CurrentScene())->GetTransform().Position().y, cameraY + 0.5f, 1e-4);
    } else {
      EXPECT_EQ(RoundOf(*engine_).uiController.deadMessage, kMissed);
      EXPECT_EQ(RoundOf(*engine_).gameMain.oldcube_o.Get(), start_);
      EXPECT_EQ(RoundOf(*engine_).uiController.HPoints, 0);
      EXPECT_TRUE(Waste().empty()) << "no piece is cut from a block that missed";
      EXPECT_NE(b->name, "Used");
    }
  }
}

TEST_F(BlockTest, StartingBlocksPiecesAndUsedBlocksIgnoreContacts) {
  // Variant 0 is the starting block itself. The others would land well, fully over the top and 0.1
  // below the new height, except for one mark each: the tag, the name or the flag. Each mark must
  // therefore stop the landing on its own.
  for (int variant = 0; variant < 4; ++variant) {
    SCOPED_TRACE(variant);
    StartRound();
    SceneObject* b = variant == 0 ? start_ : Falling(0, 1, 2.9f);
    auto* cube = b->GetComponent<Cube_Script>();
    if (variant == 1) b->tag = "Waste";
    if (variant == 2) b->name = "Used";
    if (variant == 3) cube->alreadyUsed = true;
    Land(b);
    EXPECT_FLOAT_EQ(RoundOf(*engine_).gameMain.Blockhight, 2.5f);
    EXPECT_EQ(RoundOf(*engine_).gameMain.oldcube_o.Get(), start_);
    EXPECT_FALSE(cube->animation->Enabled()) << "the landing never began";
  }
}

TEST_F(BlockTest, EveryTwentyFiveMetresAnnounceTheHeightThenItsPoints) {
  struct Case {
    float before;
    const char* text;
    int points;
    const char* pointsText;
  };
  // The patterns keep their literal spaces in front of short numbers.
  for (const Case c : {Case{14.5f, "  25 Meter", 4, " 4"}, Case{27.0f, "  50 Meter", 8, " 8"}}) {
    SCOPED_TRACE(c.text);
    StartRound();
    Top(0, 2);
    // A block adds 0.5 to a tower that begins at 2.5 and counts as one metre. Landing from 14.5
    // reaches 15.0, the 25th block, and landing from 27.0 reaches 27.5, the 50th.
    RoundOf(*engine_).gameMain.Blockhight = c.before;
    SetWorldX(*start_, 0);
    // The block is lifted as well, so that the tower's top and Blockhight agree.
    start_->GetTransform().SetPosition({0, c.before, 0});
    LandOnTop(2);
    EXPECT_EQ(RoundOf(*engine_).getPointsByHightTextAnimationHelper.newValue, c.points);
    // The one extra point is for the landing itself: 4 + 1 = 5 at 25 metres and 8 + 1 = 9 at 50.
    EXPECT_EQ(RoundOf(*engine_).uiController.HPoints, c.points + 1);
    EXPECT_TRUE(Shows(c.text));
    Run(0.6);
    EXPECT_TRUE(Shows(c.pointsText)) << "the points replace the height";
    Run(0.5);
    EXPECT_TRUE(Texts().empty());
  }
}

TEST_F(BlockTest, PointsFollowTheMultiplierAndATrimResetsIt) {
  Top(0, 2);
  RoundOf(*engine_).uiController.pointMultiplikator = 3;
  LandOnTop(2);
  EXPECT_EQ(RoundOf(*engine_).uiController.HPoints, 3);
  // The trimmed landing brings 1 point, not 3, so the multiplier has to be reset before the points
  // are added: 3 + 1 = 4.
  LandOnTop(2, 0.4f);
  EXPECT_EQ(RoundOf(*engine_).uiController.HPoints, 4);
  EXPECT_EQ(RoundOf(*engine_).uiController.pointMultiplikator, 1);
  EXPECT_TRUE(Shows("x3"));
  Run(0.7);
  EXPECT_TRUE(Shows("x3"));
  Run(0.04);
  EXPECT_FALSE(Shows("x3")) << "gone after 725 ms";
}

TEST_F(BlockTest, ARunOfFivePaysGrowsTheTopBlockAndKeepsItsTilingInStep) {
  UnitBase();
  Top(0, 2);
  // One short of five, so the next perfect landing completes the run. The reward is six times the
  // last cost: 6 * 45 = 270.
  RoundOf(*engine_).uiController.perfektCounter = 4;
  RoundOf(*engine_).gameMain.lastCost = 45;
  const double money = RoundOf(*engine_).uiController.Money;
  SceneObject* b = LandOnTop(2);
  auto* cube = b->GetComponent<Cube_Script>();
  EXPECT_TRUE(Shows("5x"));

  // The reward waits 700 ms after the landing. The checks at 0.68 s and 0.72 s bracket that
  // moment, when the reward texts also take the place of the run's count.
  Run(0.68);
  EXPECT_EQ(RoundOf(*engine_).uiController.pointMultiplikator, 1) << "not before 700 ms";
  Run(0.04);
  EXPECT_EQ(RoundOf(*engine_).uiController.pointMultiplikator, 2);
  EXPECT_EQ(RoundOf(*engine_).goldTexController.x5Sore, 1);
  EXPECT_DOUBLE_EQ(RoundOf(*engine_).uiController.Money, money + 270);
  EXPECT_TRUE(Shows("x2"));
  EXPECT_TRUE(Shows("+$270.00"));
  EXPECT_FALSE(Shows("5x"));

  // One fixed step per frame: each step tiles the width the clip wrote the frame before.
  auto& material = b->GetComponent<engine::Renderer>()->OwnMaterial();
  int steps = 0;
  // The width is read before the frame, as that is the value the fixed step will use. The limit of
  // 100 steps ends the loop if the flag is never cleared.
  while (cube->taskScaleMaterial && steps < 100) {
    const float width = b->GetTransform().WorldScale().x;
    engine_->Frame(0.02f);
    ++steps;
    EXPECT_FLOAT_EQ(material.mainTextureScale.x, width * RoundOf(*engine_).gameMain.materialTillingMultiplikatorX);
  }
  // A flag cleared too early would leave the loop with few or no comparisons made, so a minimum
  // number of steps is required.
  EXPECT_GE(steps, 20);
  Run(0.1);
  // 2 * 1.2 + 0.09 = 2.49. The unscaled base makes this hold in world units as well.
  EXPECT_FLOAT_EQ(b->GetTransform().WorldScale().x, 2.0f * 1.2f + 0.09f);
  EXPECT_FALSE(b->GetComponent<engine::Animator>()->Enabled());
  EXPECT_FALSE(cube->taskToDisableAnimator);
}

TEST_F(BlockTest, RewardsByRunLengthAndWidth) {
  struct Case {
    int counterBefore;
    float width;
    float grown;
    double moneyBack;
  };
  // The new width is width * factor + extra, where blocks up to 3 wide get the larger factor of
  // their tier. For a run of ten and a width of 4 that is 4 * 1.2 + 0.11 = 4.91. Widths stop at
  // 10. The money is 6, 7 or 7.5 times the last cost of 45.
  const std::vector<Case> cases = {
      {4, 3.0f, 3.0f * 1.2f + 0.09f, 270},  // 3 wide still gets the larger factor
      {4, 3.5f, 3.5f * 1.1f + 0.09f, 270},
      {9, 4.0f, 4.0f * 1.2f + 0.11f, 315},
      {14, 9.0f, 10.0f, 337.5},                // 11.87 is capped
      {19, 2.0f, 2.0f * 1.4f + 0.17f, 337.5},  // 20 pays like 15
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counterBefore + 1);
    StartRound();
    UnitBase();
    // The top is wider than all the blocks in the table, so each of them lies inside it and lands
    // perfectly without being cut.
    Top(0, 10);
    RoundOf(*engine_).uiController.perfektCounter = c.counterBefore;
    RoundOf(*engine_).gameMain.lastCost = 45;
    const double money = RoundOf(*engine_).uiController.Money;
    SceneObject* b = LandOnTop(c.width);
    // Covers the 700 ms until the reward and the growth that follows.
    Run(1.4);
    EXPECT_FLOAT_EQ(b->GetTransform().WorldScale().x, c.grown);
    EXPECT_DOUBLE_EQ(RoundOf(*engine_).uiController.Money, money + c.moneyBack);
    EXPECT_EQ(RoundOf(*engine_).uiController.pointMultiplikator, 2);
  }
}

TEST(StreakReward, EveryFifthPlacementPaysByItsTier) {
  using R = Cube_Script::StreakReward;
  const R none{};
  // In order: whether it pays, the gain in multiplier, the factor on the last cost, the growth
  // factor above 3 wide, the one up to 3 wide, and the width added at the end.
  const R five{true, 1, 6, 1.1f, 1.2f, 0.09f};
  const R ten{true, 1, 7, 1.2f, 1.3f, 0.11f};
  const R later{true, 1, 7.5, 1.3f, 1.4f, 0.17f};
  // Zero and negative runs pay nothing even when they divide by five. From 15 on the tier stays
  // the same, up to 2147483645, the largest multiple of five an int can hold; the largest int
  // itself is not a multiple and pays nothing.
  const std::vector<std::pair<int, R>> cases = {
      {-5, none},    {0, none},    {1, none},           {4, none},          {5, five},   {6, none},
      {9, none},     {10, ten},    {11, none},          {15, later},        {20, later}, {25, later},
      {1000, later}, {1001, none}, {2147483645, later}, {2147483647, none},  // a saturated counter
  };
  for (const auto& [streak, expected] : cases) {
    SCOPED_TRACE(streak);
    EXPECT_EQ(Cube_Script::RewardForStreak(streak), expected);
  }
  EXPECT_FLOAT_EQ(five.GrowthFaktor(3.0f), 1.2f) << "3 wide still gets the larger factor";
  EXPECT_FLOAT_EQ(five.GrowthFaktor(3.01f), 1.1f);
}

// Only a landing pays: a text that stays as long as the rewarding one does not.
TEST_F(BlockTest, ASevenHundredMillisecondTextPaysNothing) {
  UnitBase();
  Top(0, 2);
  // The counter stands at a paying length on purpose: if the text's end triggered the reward, it
  // would have all it needs to pay.
  RoundOf(*engine_).uiController.perfektCounter = 5;
  RoundOf(*engine_).gameMain.lastCost = 45;
  const double money = RoundOf(*engine_).uiController.Money;
  cube_->PLayEventAnimation(Cube_Script::EventText::Streak, 5);
  ASSERT_TRUE(Shows("5x"));
  Run(0.68);
  EXPECT_TRUE(Shows("5x")) << "it shows for 700 ms all the same";
  Run(0.6);
  EXPECT_FALSE(Shows("5x"));
  EXPECT_EQ(RoundOf(*engine_).uiController.pointMultiplikator, 1);
  EXPECT_EQ(RoundOf(*engine_).goldTexController.x5Sore, 0);
  EXPECT_DOUBLE_EQ(RoundOf(*engine_).uiController.Money, money);
  EXPECT_FALSE(Shows("x2"));
  // The block that showed the text has not grown either.
  EXPECT_FLOAT_EQ(cube_->self_o->GetTransform().WorldScale().x, 2.0f);
}

TEST_F(BlockTest, AStreakBrokenWithinTheDelayStillPaysButDoesNotGrow) {
  UnitBase();
  Top(0, 2);
  RoundOf(*engine_).uiController.perfektCounter = 4;
  RoundOf(*engine_).gameMain.lastCost = 45;
  const double money = RoundOf(*engine_).uiController.Money;
  SceneObject* fifth = LandOnTop(2);
  Run(0.3);
  // The block is cut 0.3 s after the fifth perfect one and ends the run before the reward is due.
  // The trim sets the multiplier to 1, and the late reward then raises it to 2 and pays the money,
  // but the fifth block, no longer on top, keeps its width.
  LandOnTop(2, 0.5f);
  EXPECT_EQ(RoundOf(*engine_).uiController.pointMultiplikator, 1);
  EXPECT_EQ(RoundOf(*engine_).uiController.perfektCounter, 0);
  Run(1.2);
  EXPECT_EQ(RoundOf(*engine_).uiController.pointMultiplikator, 2);
  EXPECT_DOUBLE_EQ(RoundOf(*engine_).uiController.Money, money + 270);
  EXPECT_FLOAT_EQ(fifth->GetTransform().WorldScale().x, 2.0f);
}

TEST_F(BlockTest, ARewardPendingWhenTheRoundIsLeftIsNotPaidIntoTheNextRound) {
  Top(0, 2);
  RoundOf(*engine_).uiController.perfektCounter = 4;
  RoundOf(*engine_).gameMain.lastCost = 45;
  LandOnTop(2);
  Run(0.3);
  // Loading the scene again must drop the waiting reward. It was due 0.4 s from here, so the
  // second that follows would show it in the new round's money and multiplier.
  StartRound();
  Run(1.0);
  EXPECT_EQ(RoundOf(*engine_).uiController.pointMultiplikator, 1);
  EXPECT_EQ(RoundOf(*engine_).goldTexController.x5Sore, 0);
  EXPECT_DOUBLE_EQ(RoundOf(*engine_).uiController.Money, GameMain::startMoney);
  EXPECT_EQ(engine_->Delays().Pending(), 0u);
}

TEST_F(BlockTest, ACutOffPieceLivesTwentyRunningFrames) {
  Top(0, 2);
  LandOnTop(2, 0.5f);
  ASSERT_EQ(Waste().size(), 1u);
  // A handle, not a plain pointer, because the piece is destroyed during the test; the handle then
  // tests false instead of dangling.
  engine::Handle<SceneObject> piece = Waste()[0];
  for (int i = 0; i < 19; ++i) engine_->Frame(1.0f / 60);
  ASSERT_TRUE(piece.Alive());
  engine_->Frame(1.0f / 60);
  EXPECT_FALSE(piece) << "destroyed on its 20th frame";

  StartRound();
  Top(0, 2);
  LandOnTop(2, 0.5f);
  piece = Waste()[0];
  for (int i = 0; i < 5; ++i) engine_->Frame(1.0f / 60);
  RoundOf(*engine_).GameOver(0);
  // About 60 frames, three times the piece's lifetime, so it would be long gone if its counter
  // still ran.
  Run(1.0, 1.0f / 60);
  ASSERT_TRUE(piece.Alive()) << "frames after the round ended do not count";
  // The counter stands at the five frames run before the end.
  EXPECT_EQ(piece->GetComponent<Cube_Script>()->CounterToDestroy, 5);
}

}  // namespace
