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

// Each kind of event text has a lane of its own around the shared anchor, and
// drifts along it: the streak rises, the milestone rises above it, the money
// back sinks, the multiplier gained slides out to the left and the multiplier
// lost to the right. Texts that show together (a five-streak's reward, a
// milestone with its streak, a lost multiplier) are apart from their first
// frame on. Offsets are from the anchored position, in canvas units.
struct Lane {
  Vec2 from, to;
  Vec2 size;
  float fontSize;
};
constexpr Lane kStreakLane{{0, 50}, {0, 80}, {220, 88}, 64};
constexpr Lane kMilestoneLane{{0, 150}, {0, 165}, {400, 72}, 52};
constexpr Lane kMoneyBackLane{{0, -130}, {0, -160}, {360, 72}, 48};
constexpr Lane kGainedLane{{-170, -50}, {-190, -50}, {160, 80}, 56};
constexpr Lane kLostLane{{150, -50}, {170, -50}, {160, 80}, 56};
constexpr float kDriftSeconds = 0.6f;

// The copy pops in (its rect overshoots, then settles) and its text drifts along its lane.
std::shared_ptr<AnimationClip> LaneClip(const Lane& lane) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "Show";
  clip->legacy = true;
  AnimationCurve pop;
  pop.AddKey(0.0f, 0.85f);  // big enough to read from the first frame
  pop.AddKey(0.12f, 1.1f);
  pop.AddKey(0.24f, 1.0f);
  clip->SetCurve("", CurveBinding::Target::RectTransform, "localScale.x", pop);
  clip->SetCurve("", CurveBinding::Target::RectTransform, "localScale.y", pop);
  clip->SetBehaviourCurve<engine::RectDrift>("", "offsetX",
                                             AnimationCurve::Linear(0, lane.from.x, kDriftSeconds, lane.to.x));
  clip->SetBehaviourCurve<engine::RectDrift>("", "offsetY",
                                             AnimationCurve::Linear(0, lane.from.y, kDriftSeconds, lane.to.y));
  return clip;
}

// Event texts hang from a point below the top edge in landscape, and lower on
// a portrait screen, under the HUD and a notch. Templates stay hidden; each
// shown copy is switched on and plays its clip by itself. A dark outline
// keeps them readable on the sky and on every dressing.
SceneObject* MakeTextTemplate(engine::Scene& scene, SceneObject& canvas, const char* name, Color color,
                              const Lane& lane) {
  engine::TextLabel* label = lobbyart::Label(scene, canvas, name, "", lobbyart::kTop, {-20, -370}, lane.size,
                                             lane.fontSize, color, engine::TextAlign::Center, true);
  label->outline = Color(0.06f, 0.05f, 0.09f, 1);
  SceneObject* o = &label->GetObject();
  lobbyart::SetPortrait(*o, {{0.5f, 0.8f}, {-20, -370}, lane.size});
  o->GetComponent<engine::RectTransform>()->offset = lane.from;  // apart from the very first frame
  o->AddComponent<engine::RectDrift>();
  auto* anim = o->AddComponent<engine::Animation>();
  anim->clip = LaneClip(lane);
  anim->playAutomatically = true;
  o->SetActive(false);
  return o;
}

}  // namespace

void SetUpBlockBehaviour(engine::Scene& scene, engine::SceneObject& startingBlock, engine::SceneObject& base,
                         engine::SceneObject& canvas) {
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

  cube->textEventPerfekt_o =
      MakeTextTemplate(scene, canvas, "TextEventPerfekt", Color(0.5f, 0.5f, 0.4f, 1), kStreakLane);
  cube->textEventPlus_o = MakeTextTemplate(scene, canvas, "TextEventPlus", Color(0.45f, 1.0f, 0.5f, 1), kMoneyBackLane);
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
