// On the main camera: lifts the camera by one block per landing, and scrolls
// the background's texture with the camera's height.
#pragma once

#include "engine/core/SceneObject.h"

namespace engine {
class Renderer;
class Animation;
}  // namespace engine

class CameraAnimtionHelper : public engine::BehaviourOf<CameraAnimtionHelper> {
 public:
  static constexpr float riseHeight = 0.5f;
  static constexpr float riseSeconds = 0.5f;
  static constexpr float cameraDepth = -10;
  static constexpr int riseLifeMs = 550;

  engine::Handle<engine::Renderer> backgroundRenderer;

  // Starts a rise of one block height. Rises that overlap add up: each one
  // ends one block above where the previous one was heading.
  void MoveUp();
  // Removes the rise's clip player `time` ms from now.
  void DeletAim(int time, engine::Animation* animation);

  void RemapReferences(const engine::ReferenceMap& m) override;

 protected:
  void OnFrame() override;

 private:
  engine::Handle<engine::Animation> rise_;  // the newest rise, which alone drives the camera
  float riseTarget_ = 0;                    // local y where that rise ends
};
