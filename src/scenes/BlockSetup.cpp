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

namespace {

// A quick overshooting pop of the rect: the text jumps in, then settles.
std::shared_ptr<AnimationClip> PopClip() {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "Pop";
  clip->legacy = true;
  AnimationCurve pop;
  pop.AddKey(0.0f, 0.4f);
  pop.AddKey(0.12f, 1.15f);
  pop.AddKey(0.24f, 1.0f);
  clip->SetCurve("", CurveBinding::Target::RectTransform, "localScale.x", pop);
  clip->SetCurve("", CurveBinding::Target::RectTransform, "localScale.y", pop);
  return clip;
}

// Event texts sit below the top edge, so they stay on screen whatever the
// window's shape. Templates stay hidden; each shown copy is switched on and
// pops in by itself. A dark outline keeps them readable on any background.
SceneObject* MakeTextTemplate(engine::Scene& scene, SceneObject& canvas, const char* name, Color color, float fontSize,
                              std::shared_ptr<AnimationClip> clip) {
  engine::TextLabel* label = lobbyart::Label(scene, canvas, name, "", lobbyart::kTop, {-20, -370},
                                             {560, fontSize * 1.6f}, fontSize, color, engine::TextAlign::Center, true);
  label->outline = Color(0.06f, 0.05f, 0.09f, 1);
  SceneObject* o = &label->GetObject();
  auto* anim = o->AddComponent<engine::Animation>();
  anim->clip = std::move(clip);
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
      MakeTextTemplate(scene, canvas, "TextEventPerfekt", Color(0.5f, 0.5f, 0.4f, 1), 72, PopClip());
  cube->textEventPlus_o = MakeTextTemplate(scene, canvas, "TextEventPlus", Color(0.45f, 1.0f, 0.5f, 1), 56, PopClip());
  cube->textGetPointMultiplikator_o =
      MakeTextTemplate(scene, canvas, "TextGetPointMultiplikator", Color(1.0f, 0.84f, 0.25f, 1), 64, PopClip());
  cube->textLostPointMultiplikator_o =
      MakeTextTemplate(scene, canvas, "TextLostPointMultiplikator", Color(1.0f, 0.38f, 0.32f, 1), 64, PopClip());

  // The milestone text shows the height first and, a little later, the points.
  auto milestoneClip = PopClip();
  milestoneClip->SetBehaviourCurve<GetPointsByHightTextAnimationHelper>("", "changeValue",
                                                                        AnimationCurve::Linear(0.44f, 0, 0.45f, 1));
  SceneObject* milestone = MakeTextTemplate(scene, canvas, "GetPointsForHightText", Color(0.55f, 0.9f, 1.0f, 1), 60,
                                            std::move(milestoneClip));
  milestone->AddComponent<GetPointsByHightTextAnimationHelper>();
  cube->getPointsForHightText_o = milestone;
}
