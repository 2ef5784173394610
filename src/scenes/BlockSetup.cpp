#include "scenes/BlockSetup.h"

#include <memory>

#include "block/Cube_Script.h"
#include "block/GetPointsByHightTextAnimationHelper.h"
#include "engine/animation/Animation.h"
#include "engine/core/Scene.h"
#include "engine/ui/Ui.h"
#include "scenes/LobbyArt.h"

using engine::AnimationClip;
using engine::AnimationCurve;
using engine::Color;
using engine::CurveBinding;
using engine::SceneObject;
using engine::Vec2;

namespace {

// Each kind of event text has a lane of its own above the tower's top (where
// the block behaviour puts it); the copy pops in and rises a little. Sizes
// leave room for the pop between neighbouring lanes.
struct Lane {
  Vec2 size;
  float fontSize;
};
constexpr Lane kWordLane{{290, 72}, 54};
constexpr Lane kStreakLane{{140, 72}, 54};
constexpr Lane kLostLane{{140, 72}, 50};
constexpr Lane kGainedLane{{150, 72}, 50};
constexpr Lane kMoneyBackLane{{380, 68}, 46};
constexpr Lane kMilestoneLane{{420, 68}, 46};
constexpr float kDriftSeconds = 0.6f;
constexpr float kRise = 18;

// The copy pops in (its rect overshoots, then settles) and its text drifts along its lane.
std::shared_ptr<AnimationClip> LaneClip() {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "Show";
  clip->legacy = true;
  AnimationCurve pop;
  pop.AddKey(0.0f, 0.85f);  // big enough to read from the first frame
  pop.AddKey(0.12f, 1.1f);
  pop.AddKey(0.24f, 1.0f);
  clip->SetCurve("", CurveBinding::Target::RectTransform, "localScale.x", pop);
  clip->SetCurve("", CurveBinding::Target::RectTransform, "localScale.y", pop);
  clip->SetBehaviourCurve<engine::RectDrift>("", "offsetY", AnimationCurve::Linear(0, 0, kDriftSeconds, kRise));
  return clip;
}

// Templates stay hidden; each shown copy is switched on and plays its clip by
// itself. Light colours on a dark outline keep them readable on the sky and
// on every dressing.
SceneObject* MakeTextTemplate(engine::Scene& scene, SceneObject& canvas, const char* name, Color color,
                              const Lane& lane) {
  engine::TextLabel* label = lobbyart::Label(scene, canvas, name, "", lobbyart::kTop, {-20, -370}, lane.size,
                                             lane.fontSize, color, engine::TextAlign::Centre, true);
  label->outline = lobbyart::kTextOutline;
  SceneObject* o = &label->GetObject();
  o->AddComponent<engine::RectDrift>();
  auto* anim = o->AddComponent<engine::Animation>();
  anim->clip = LaneClip();
  anim->playAutomatically = true;
  o->SetActive(false);
  return o;
}

}  // namespace

void SetUpBlockBehaviour(engine::Scene& scene, engine::SceneObject& startingBlock, engine::SceneObject& base,
                         engine::SceneObject& canvas, engine::SceneObject& room) {
  // The block's own clip player: off until the block lands; its clip is
  // rebuilt by each growth.
  auto* grow = startingBlock.AddComponent<engine::Animation>();
  grow->clip = std::make_shared<AnimationClip>();
  grow->clip->name = "Grow";
  grow->clip->legacy = true;
  grow->SetEnabled(false);
  startingBlock.AddComponent<engine::Animator>();

  auto* cube = startingBlock.AddComponent<Cube_Script>();
  cube->self_o = &startingBlock;
  cube->base_o = &base;
  cube->animation = grow;
  cube->Canvas = canvas.GetComponent<engine::Canvas>();
  cube->textRoom = room.GetComponent<engine::RectTransform>();

  cube->perfectWord_o = MakeTextTemplate(scene, canvas, "PerfectWord", Color(1, 1, 1, 1), kWordLane);
  cube->textEventPerfekt_o = MakeTextTemplate(scene, canvas, "TextEventPerfekt", Cube_Script::streakColor, kStreakLane);
  cube->textEventPlus_o = MakeTextTemplate(scene, canvas, "TextEventPlus", Color(0.5f, 1.0f, 0.55f, 1), kMoneyBackLane);
  cube->textGetPointMultiplikator_o =
      MakeTextTemplate(scene, canvas, "TextGetPointMultiplikator", Color(1.0f, 0.84f, 0.25f, 1), kGainedLane);
  cube->textLostPointMultiplikator_o =
      MakeTextTemplate(scene, canvas, "TextLostPointMultiplikator", Color(1.0f, 0.38f, 0.32f, 1), kLostLane);

  // The milestone text shows the height first and, a little later, the points.
  SceneObject* milestone =
      MakeTextTemplate(scene, canvas, "GetPointsForHightText", Color(0.55f, 0.9f, 1.0f, 1), kMilestoneLane);
  milestone->AddComponent<GetPointsByHightTextAnimationHelper>();
  milestone->GetComponent<engine::Animation>()->clip->SetBehaviourCurve<GetPointsByHightTextAnimationHelper>(
      "", "changeValue", AnimationCurve::Linear(0.44f, 0, 0.45f, 1));
  cube->getPointsForHightText_o = milestone;
}
