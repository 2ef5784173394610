// The face of a world sign that must read in front of what stands at its
// place: it shows the 3D text of the sign above it from a little nearer the camera, the
// parent's own letters being made invisible. The parent keeps its text, so
// whoever writes the sign writes the parent as before.
#pragma once

#include "engine/core/SceneObject.h"

class SignFace : public engine::BehaviourOf<SignFace> {
 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  void Copy();
};
