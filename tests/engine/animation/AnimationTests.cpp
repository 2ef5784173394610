/*
 * Checks animation curves on their own, then the players that apply them inside a running engine.
 * The curve tests sample hand-worked values and key order. The engine tests build a small scene
 * through the fixture, step it with fixed frame times and read back transforms, component fields
 * and the count of playing clips. Objects are looked up after the scene has loaded, and clip time
 * advances only through the frames a test runs, so the expected positions follow from adding up
 * those frame times.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/animation/Animation.h"
#include "engine/core/SceneObject.h"

namespace engine {
namespace {

// ---- Curves ----

AnimationCurve Keys(std::initializer_list<std::pair<float, float>> keys) {
  // Keys go in as listed, not sorted by time, so a case can insert a middle key last. AddKey's
  // result is dropped, which lets the duplicate-key cases pass a time twice.
  AnimationCurve c;
  for (auto [t, v] : keys) c.AddKey(t, v);
  return c;
}

AnimationCurve Line() { return AnimationCurve::Linear(0, 0, 2, 4); }

AnimationCurve LineWithLeadIn() {
  // A held start, then a straight rise: the shape of a count-up.
  AnimationCurve c = AnimationCurve::Linear(0.5f, 10, 1.5f, 20);
  // The line's first key must stay flat on its left side. If it took the rise's slope of 10 there,
  // cubic interpolation would sag to 9.375 at 0.25 instead of holding 10.
  c.AddKey(0, 10);
  return c;
}

TEST(AnimationCurveTest, SamplesTable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    AnimationCurve curve;
    float t;
    float expected;
  };
  // The curved cases are cubic Hermite values. For the smoothed first half the end slopes are 0
  // and 2, so the midpoint is 0.5 * 1 - 0.125 * 2 = 0.25. The flat-ended quarter is 8 * (3 *
  // 0.25^2 - 2 * 0.25^3) = 1.25.
  const Case cases[] = {
      {"line, start", Line(), 0, 0},
      {"line, inside", Line(), 0.5f, 1},
      {"line, middle", Line(), 1, 2},
      {"line, end", Line(), 2, 4},
      {"line, held before", Line(), -1, 0},
      {"line, held after", Line(), 30, 4},
      {"falling line", AnimationCurve::Linear(0, 1, 0.5f, 0), 0.4f, 0.2f},
      // A key added in front keeps the line's own tangents: flat lead-in, straight rise.
      {"lead-in held", LineWithLeadIn(), 0.25f, 10},
      {"lead-in rise", LineWithLeadIn(), 1, 15},
      {"lead-in rise late", LineWithLeadIn(), 1.25f, 17.5f},
      // Middle key smoothed to the mean of its slopes (1 and 3); the ends are flat.
      {"smoothed, first half", Keys({{0, 0}, {2, 4}, {1, 1}}), 0.5f, 0.25f},
      {"smoothed, second half", Keys({{0, 0}, {2, 4}, {1, 1}}), 1.5f, 2.75f},
      {"smoothed, on the key", Keys({{0, 0}, {2, 4}, {1, 1}}), 1, 1},
      // Two keys with flat ends ease in and out.
      {"flat ends, middle", Keys({{0, 0}, {1, 8}}), 0.5f, 4},
      {"flat ends, quarter", Keys({{0, 0}, {1, 8}}), 0.25f, 1.25f},
      {"duplicate key ignored", Keys({{0, 0}, {1, 1}, {1, 5}}), 1, 1},
      {"duplicate key ignored, after", Keys({{0, 0}, {1, 1}, {1, 5}}), 3, 1},
      {"single key", Keys({{2, 7}}), -5, 7},
      {"empty curve", AnimationCurve(), 1, 0},
      {"linear, equal times", AnimationCurve::Linear(1, 3, 1, 9), 2, 3},
      {"NaN time reads the last key", Line(), nan, 4},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5) << c.what;
  }
}

// AddKey returns the index where the key landed, so adding times 2, 0, 1 gives 0, 0, 1. A taken
// time or NaN gives -1 and leaves the curve as it was: the key at 1 keeps its value 0, not 9.
TEST(AnimationCurveTest, AddKeyKeepsOrderAndRefusesTakenTimes) {
  AnimationCurve c;
  EXPECT_EQ(c.LastKeyTime(), 0);
  EXPECT_EQ(c.AddKey(2, 0), 0);
  EXPECT_EQ(c.AddKey(0, 0), 0);
  EXPECT_EQ(c.AddKey(1, 0), 1);
  EXPECT_EQ(c.AddKey(1, 9), -1);
  EXPECT_EQ(c.AddKey(std::numeric_limits<float>::quiet_NaN(), 9), -1);
  ASSERT_EQ(c.Length(), 3u);
  EXPECT_EQ(c.Keys()[0].time, 0);
  EXPECT_EQ(c.Keys()[1].time, 1);
  EXPECT_EQ(c.Keys()[1].value, 0);
  EXPECT_EQ(c.LastKeyTime(), 2);

  // A second key on the first one's time is dropped, so the last key time stays.
  AnimationCurve bonus;
  bonus.AddKey(1.7f, 0);
  EXPECT_EQ(bonus.AddKey(1.7f, 0), -1);
  EXPECT_EQ(bonus.LastKeyTime(), 1.7f);
}

// ---- Players in a running engine ----

class Gauge : public BehaviourOf<Gauge> {
 public:
  // The starting values differ from what the clip first writes, so a write is visible: busy starts
  // false and the clip opens it at 1, and count starts at -1, which the curve from 0 to 3 never
  // yields.
  bool busy = false;
  bool done = false;
  int count = -1;
  float level = 0;
  // The names given here are the ones a behaviour curve binds to, and the kind of entry decides
  // how the curve's float is stored: as a truth value, a rounded whole number or a plain number.
  void ListFields(FieldTable& t) override {
    t.Truth("busy", &busy);
    t.Truth("done", &done);
    t.Whole("count", &count);
    t.Number("level", &level);
  }
};

class AnimationEngineTest : public ::testing::Test {
 protected:
  // Loads a scene built by `build` and runs the loading frame.
  void Load(std::function<void(Scene&)> build) {
    // The frame has zero length, so the scene is up when this returns but no clip time has passed;
    // the next frame a test runs is the first to move a clip.
    engine.RegisterScene("Test", std::move(build));
    engine.LoadScene("Test");
    engine.Frame(0);
  }
  SceneObject& Find(const char* name) {
    SceneObject* o = engine.CurrentScene().Find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  static std::shared_ptr<AnimationClip> XClip(float seconds) {
    auto c = std::make_shared<AnimationClip>();
    // The x position equals the clip time in seconds, so a test can read a player's clock straight
    // off its object. The empty path binds to the player's own object.
    c->SetCurve("", CurveBinding::Target::Transform, "localPosition.x", AnimationCurve::Linear(0, 0, seconds, seconds));
    return c;
  }
  Engine engine;
};

TEST_F(AnimationEngineTest, ClipDrivesBehaviourFieldsAndChildRects) {
  Load([](Scene& s) {
    SceneObject* block = s.CreateObject("Block");
    block->AddComponent<Gauge>();
    s.CreateObject("Label", block);
    auto* anim = block->AddComponent<Animation>();
    anim->clip = std::make_shared<AnimationClip>();
    AnimationClip& c = *anim->clip;
    // A truth field is false only at exactly 0. This curve gives 0.8, 0.6, 0.4, 0.2 and 0 over the
    // five frames, so busy drops on the last one.
    c.SetBehaviourCurve<Gauge>("", "busy", AnimationCurve::Linear(0, 1, 0.5f, 0));
    // The ramp is squeezed into the last hundredth of a second to act as a step: the curve is held
    // at 0 up to 0.49, so done is still false at 0.4 and turns true at the end.
    c.SetBehaviourCurve<Gauge>("", "done", AnimationCurve::Linear(0.49f, 0, 0.5f, 1));
    c.SetBehaviourCurve<Gauge>("", "count", AnimationCurve::Linear(0, 0, 0.5f, 3));
    c.SetCurve("Label", CurveBinding::Target::RectTransform, "localScale.y", AnimationCurve::Linear(0, 1, 0.5f, 2));
    // Nothing to bind to: skipped without harm.
    c.SetBehaviourCurve<Gauge>("", "missing", AnimationCurve::Linear(0, 5, 0.5f, 5));
    // Gauge does have a field called level, but this curve names Animator, which the block lacks.
    // The check that level stays 0 shows that the component type must match as well as the name.
    c.SetBehaviourCurve<Animator>("", "level", AnimationCurve::Linear(0, 5, 0.5f, 5));
    c.SetCurve("Nobody", CurveBinding::Target::Transform, "localScale.x", AnimationCurve::Linear(0, 5, 0.5f, 5));
    c.SetCurve("", CurveBinding::Target::Transform, "localRotation.z", AnimationCurve::Linear(0, 5, 0.5f, 5));
  });
  SceneObject& block = Find("Block");
  auto* gauge = block.GetComponent<Gauge>();
  auto* anim = block.GetComponent<Animation>();
  ASSERT_EQ(anim->clip->Length(), 0.5f);
  ASSERT_TRUE(anim->Play());
  EXPECT_EQ(gauge->count, -1);  // Play itself writes nothing; the frame's clip step does
  engine.Frame(0.1f);

  struct Row {
    bool busy, done;
    int count;  // 3 * t / 0.5, rounded to nearest
    float labelScale;
  };
  const Row rows[] = {
      {true, false, 1, 1.2f},  // t 0.1: count 0.6
      {true, false, 1, 1.4f},  // t 0.2: 1.2
      {true, false, 2, 1.6f},  // t 0.3: 1.8
      {true, false, 2, 1.8f},  // t 0.4: 2.4, busy still 0.2
      {false, true, 3, 2.0f},  // t 0.5: the end values
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    // The frame for row 0 has already run, before the table, to show that Play alone writes
    // nothing.
    if (i > 0) engine.Frame(0.1f);
    SCOPED_TRACE(i);
    EXPECT_EQ(gauge->busy, rows[i].busy);
    EXPECT_EQ(gauge->done, rows[i].done);
    EXPECT_EQ(gauge->count, rows[i].count);
    EXPECT_NEAR(block.FindChild("Label")->GetTransform().LocalScale().y, rows[i].labelScale, 1e-5);
  }
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_EQ(block.GetTransform().LocalScale().x, 1);  // "Nobody" did not fall back to the root
  EXPECT_EQ(gauge->level, 0);
}

// Adds a player at run time, as a camera rising by one block does.
class Riser : public BehaviourOf<Riser> {
 public:
  // A one-shot request: the test sets it and the next OnFrame clears it, so one request adds one
  // player.
  bool rise = false;
  // A handle turns false once its player is destroyed, which lets the test ask about the player
  // after its removal; a raw pointer would dangle.
  Handle<Animation> player;
  void OnFrame() override {
    if (!rise) return;
    rise = false;
    auto* a = GetObject().AddComponent<Animation>();
    // The clip holds absolute positions, so the rise has to start from the height at this moment;
    // otherwise the camera would jump.
    const float y = GetTransform().LocalPosition().y;
    auto clip = std::make_shared<AnimationClip>();
    clip->legacy = true;
    clip->SetCurve("", CurveBinding::Target::Transform, "localPosition.y",
                   AnimationCurve::Linear(0, y, 0.5f, y + 0.5f));
    clip->SetCurve("", CurveBinding::Target::Transform, "localPosition.z", AnimationCurve::Linear(0, -10, 0.5f, -10));
    a->AddClip(clip, "MoveUp");
    // "Move" is only the beginning of the registered name, so this also shows that Play wants the
    // full name and returns false for an unknown one.
    playedUnknown = a->Play("Move");
    played = a->Play("MoveUp");
    player = a;
    Engine& e = GetEngine();
    // The 550 ms wait outlasts the 500 ms clip, so the player finishes before it is removed. The
    // callback keeps a handle, not the raw pointer, since the player might be gone by then.
    e.Delays().Schedule(550, [&e, h = player] { e.Destroy(h.Get()); });
  }
  // Both flags start as the opposite of what the test expects, so it fails if OnFrame never
  // reaches the Play calls.
  bool played = false;
  bool playedUnknown = true;
};

TEST_F(AnimationEngineTest, PlayerAddedAtRunTimeRisesStopsExactlyAndIsDestroyed) {
  Load([](Scene& s) {
    SceneObject* cam = s.CreateObject("Camera");
    cam->GetTransform().SetLocalPosition({0, 5.25f, -3});
    cam->AddComponent<Riser>();
  });
  SceneObject& cam = Find("Camera");
  auto* riser = cam.GetComponent<Riser>();
  riser->rise = true;

  // Frames of 0.125 s: the rise is made in the first frame's per-frame step and
  // advanced in that same frame's clip step.
  for (int k = 1; k <= 4; ++k) {
    // Steps of 0.125 s are exact in binary, so four of them make exactly 0.5 s and the final
    // height can be compared with ==. The constant z curve replaces the starting -3 from the first
    // step on.
    engine.Frame(0.125f);
    SCOPED_TRACE(k);
    EXPECT_NEAR(cam.GetTransform().LocalPosition().y, 5.25f + 0.125f * static_cast<float>(k), 1e-5);
    EXPECT_EQ(cam.GetTransform().LocalPosition().z, -10);
  }
  EXPECT_TRUE(riser->played);
  EXPECT_FALSE(riser->playedUnknown);
  EXPECT_EQ(cam.GetTransform().LocalPosition().y, 5.75f);
  ASSERT_TRUE(riser->player);
  EXPECT_FALSE(riser->player->IsPlaying());
  EXPECT_EQ(engine.Animations().PlayingCount(), 0u);

  engine.Frame(0.125f);  // 625 ms: not yet removed (due at 675 ms)
  EXPECT_NE(cam.GetComponent<Animation>(), nullptr);
  // The clock is now at 750 ms, past the 675 ms due time, and the handle and the component are
  // both gone within this same frame. The frame after it shows that removal does not put the old
  // height back.
  engine.Frame(0.125f);
  EXPECT_FALSE(riser->player);
  EXPECT_EQ(cam.GetComponent<Animation>(), nullptr);
  engine.Frame(0.125f);
  EXPECT_EQ(cam.GetTransform().LocalPosition().y, 5.75f);
}

TEST_F(AnimationEngineTest, CloneOwnsItsClips) {
  Load([](Scene& s) {
    SceneObject* block = s.CreateObject("Block");
    auto* anim = block->AddComponent<Animation>();
    anim->clip = std::make_shared<AnimationClip>();
    anim->clip->SetCurve("", CurveBinding::Target::Transform, "localScale.x", AnimationCurve::Linear(0, 1, 0.5f, 3));
    // The same clip fills the default slot and the "Grow" slot. A clone has to copy the clip, yet
    // keep both of its slots on that one copy.
    anim->AddClip(anim->clip, "Grow");
  });
  SceneObject& block = Find("Block");
  SceneObject* copy = engine.Instantiate(block);
  auto* mine = block.GetComponent<Animation>();
  auto* theirs = copy->GetComponent<Animation>();
  ASSERT_NE(theirs, nullptr);
  ASSERT_NE(theirs->clip, nullptr);
  EXPECT_NE(theirs->clip, mine->clip);
  EXPECT_EQ(theirs->GetClip("Grow"), theirs->clip.get());  // one clip in two slots stays one clip

  // Were the clip shared with the original, clearing it here would also empty the original, which
  // could then no longer grow to 3.
  theirs->clip->ClearCurves();
  EXPECT_EQ(mine->clip->Bindings().size(), 1u);
  ASSERT_TRUE(theirs->Play());
  ASSERT_TRUE(mine->Play("Grow"));
  for (int i = 0; i < 5; ++i) engine.Frame(0.1f);
  EXPECT_EQ(block.GetTransform().LocalScale().x, 3);
  EXPECT_EQ(copy->GetTransform().LocalScale().x, 1);
  EXPECT_FALSE(theirs->IsPlaying());  // an empty clip ends at once
}

TEST_F(AnimationEngineTest, PlayerPausesWhileOffAndLetsGoOfDestroyedPlayers) {
  Load([](Scene& s) {
    for (const char* name : {"A", "B", "C"}) {
      auto* anim = s.CreateObject(name)->AddComponent<Animation>();
      anim->clip = XClip(1);
      anim->Play();  // before the engine has attached it: starts with the scene
    }
  });
  SceneObject& a = Find("A");
  SceneObject& b = Find("B");
  SceneObject& c = Find("C");
  auto* animA = a.GetComponent<Animation>();
  auto x = [](SceneObject& o) { return o.GetTransform().LocalPosition().x; };

  engine.Frame(0.25f);
  EXPECT_EQ(x(a), 0.25f);
  EXPECT_EQ(engine.Animations().PlayingCount(), 3u);

  // A paused player's clock stands still rather than running on unseen: after one frame disabled
  // and one with its object inactive, A resumes from 0.25 to 0.5, not to 1.
  animA->SetEnabled(false);
  engine.Frame(0.25f);
  EXPECT_EQ(x(a), 0.25f);
  EXPECT_EQ(x(b), 0.5f);

  // The component is switched back on before the object goes off, so the next pause can come only
  // from the inactive object.
  animA->SetEnabled(true);
  a.SetActive(false);
  engine.Destroy(&b);
  // Only the player is destroyed here, unlike B, which goes as a whole, so C's position can still
  // be read afterwards.
  engine.Destroy(c.GetComponent<Animation>());
  engine.Frame(0.25f);
  EXPECT_EQ(x(a), 0.25f);
  EXPECT_EQ(x(c), 0.5f);  // marked at once: no more writes
  // The one left is A: a paused player still counts as playing.
  EXPECT_EQ(engine.Animations().PlayingCount(), 1u);

  a.SetActive(true);
  engine.Frame(0.25f);
  EXPECT_EQ(x(a), 0.5f);
  // This frame overshoots the end by half a second; the player writes the end value 1 and leaves
  // the list.
  engine.Frame(1);
  EXPECT_EQ(x(a), 1);
  EXPECT_EQ(engine.Animations().PlayingCount(), 0u);

  // A scene unload with a player mid-clip leaves nothing behind.
  animA->Play();
  // The new scene has no players, so any that were still counted would belong to the unloaded one.
  // References into the old scene must not be used after the next frame.
  engine.RegisterScene("Other", [](Scene& s) { s.CreateObject("Empty"); });
  engine.LoadScene("Other");
  engine.Frame(0.25f);
  EXPECT_EQ(engine.Animations().PlayingCount(), 0u);
}

TEST_F(AnimationEngineTest, LaterPlayerWinsASharedProperty) {
  // Overlapping rises of one camera: each new player writes after the older ones.
  Load([](Scene& s) { s.CreateObject("Camera"); });
  SceneObject& cam = Find("Camera");
  auto rise = [&](float from) {
    auto* a = cam.AddComponent<Animation>();
    a->clip = std::make_shared<AnimationClip>();
    a->clip->SetCurve("", CurveBinding::Target::Transform, "localPosition.y",
                      AnimationCurve::Linear(0, from, 1, from + 1));
    a->Play();
    return a;
  };
  Animation* first = rise(0);
  engine.Frame(0.25f);
  rise(10);
  engine.Frame(0.25f);
  rise(20);
  engine.Frame(0.25f);
  // At this point the three players stand at 0.75, 10.5 and 20.25, and the newest one's write is
  // the one that remains.
  EXPECT_EQ(cam.GetTransform().LocalPosition().y, 20.25f);
  // Removing the oldest must keep the order of the others. If the newest were moved into the freed
  // place, the second would write last and leave 10.75 instead of 20.5.
  first->Stop();
  engine.Frame(0.25f);
  EXPECT_EQ(cam.GetTransform().LocalPosition().y, 20.5f);
}

TEST_F(AnimationEngineTest, AnimatorLoopsWhileEnabled) {
  Load([](Scene& s) {
    s.CreateObject("Spinner")->AddComponent<Animator>()->loopClip = XClip(1);
    s.CreateObject("Idle")->AddComponent<Animator>();
    // The same loop through the other component: it needs a looping clip and the automatic start,
    // while the animator loops whatever clip it holds.
    auto* looping = s.CreateObject("Looping")->AddComponent<Animation>();
    looping->clip = XClip(1);
    looping->clip->loop = true;
    looping->playAutomatically = true;
  });
  SceneObject& spinner = Find("Spinner");
  SceneObject& looping = Find("Looping");
  auto* animator = spinner.GetComponent<Animator>();
  EXPECT_EQ(engine.Animations().PlayingCount(), 2u);  // the idle animator is not listed

  // The fourth frame lands exactly on the clip's end at 1 s, and a looping clip reads that as time
  // 0 of the next pass, not as the end value 1.
  const float expected[] = {0.25f, 0.5f, 0.75f, 0, 0.25f};
  for (float e : expected) {
    engine.Frame(0.25f);
    EXPECT_EQ(spinner.GetTransform().LocalPosition().x, e);
    EXPECT_EQ(looping.GetTransform().LocalPosition().x, e);
  }

  // Switching the animator off keeps its place in the loop, so it goes on from 0.25 to 0.5 instead
  // of starting over.
  animator->SetEnabled(false);
  engine.Frame(0.25f);
  EXPECT_EQ(spinner.GetTransform().LocalPosition().x, 0.25f);
  animator->SetEnabled(true);
  engine.Frame(0.25f);
  EXPECT_EQ(spinner.GetTransform().LocalPosition().x, 0.5f);

  // A clip given to an enabled animator starts looping at once.
  auto* idle = Find("Idle").GetComponent<Animator>();
  idle->SetLoopClip(XClip(0.5f));
  engine.Frame(0.25f);
  EXPECT_EQ(Find("Idle").GetTransform().LocalPosition().x, 0.25f);
  // Taking the clip away stops the writes and leaves the last position. Had the half-second loop
  // gone on, this frame would have wrapped x to 0.
  idle->SetLoopClip(nullptr);
  engine.Frame(0.25f);
  EXPECT_EQ(Find("Idle").GetTransform().LocalPosition().x, 0.25f);
}

}  // namespace
}  // namespace engine
