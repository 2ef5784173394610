/*
 * Scrolls the background from the camera's height each frame, and raises the camera through a
 * short clip built afresh for each call of MoveUp, whose player is removed by a delayed call.
 */
#include "base_camera/CameraAnimtionHelper.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/animation/Animation.h"
#include "engine/render/Render.h"

void CameraAnimtionHelper::RemapReferences(const engine::ReferenceMap& m) {
  m.Remap(backgroundRenderer);
  m.Remap(rise_);
}

void CameraAnimtionHelper::OnFrame() {
  engine::Renderer* bg = backgroundRenderer.Get();
  if (!bg) return;
  const float y = GetTransform().Position().y;
  // At height 5.25 the offset is 0, at 10.25 it is -0.5: ten units of height scroll one whole
  // texture.
  bg->OwnMaterial().mainTextureOffset = {0, -((y - 5.25f) / 10)};
}

void CameraAnimtionHelper::MoveUp() {
  engine::SceneObject& self = GetObject();
  const float y = GetTransform().LocalPosition().y;

  // A rise still under way keeps its height: the new one carries on from its end.
  float from = y;
  if (engine::Animation* previous = rise_.Get(); previous && previous->IsPlaying()) {
    from = riseTarget_;
    previous->Stop();
  }
  // With a rise from 7 to 7.5 cut off at 7.2, the new clip starts at 7.2 but ends at 8, so no
  // landing's height is lost.
  riseTarget_ = from + riseHeight;

  auto* player = self.AddComponent<engine::Animation>();
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = "MoveUp";
  clip->legacy = true;
  // Keys without tangents: the rise eases in and out.
  clip->SetCurve("", engine::CurveBinding::Target::Transform, "localPosition.y",
                 engine::AnimationCurve({{0, y, 0, 0}, {riseSeconds, riseTarget_, 0, 0}}));
  clip->SetCurve("", engine::CurveBinding::Target::Transform, "localPosition.z",
                 engine::AnimationCurve({{0, cameraDepth, 0, 0}, {riseSeconds, cameraDepth, 0, 0}}));
  player->AddClip(clip, "MoveUp");
  player->Play("MoveUp");
  rise_ = player;

  // The player outlives the half-second clip by 50 ms, so the last key is reached before it goes.
  DeletAim(riseLifeMs, player);
}

void CameraAnimtionHelper::DeletAim(int time, engine::Animation* animation) {
  engine::Engine* eng = &GetEngine();
  eng->Delays().Schedule(time,
                         [eng, target = engine::Handle<engine::Animation>(animation)] { eng->Destroy(target.Get()); });
}
