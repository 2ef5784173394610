// On the height-milestone text: once its own animation sets changeValue, the
// label stops showing the height and shows the points the milestone earned.
#pragma once

#include "engine/core/SceneObject.h"

class GetPointsByHightTextAnimationHelper : public engine::BehaviourOf<GetPointsByHightTextAnimationHelper> {
 public:
  // Points of the latest height milestone (class-wide).
  static inline int newValue = 0;

  bool changeValue = false;

  void ListFields(engine::FieldTable& t) override { t.Truth("changeValue", &changeValue); }
  static void ResetClassState() { newValue = 0; }

 protected:
  void OnFrame() override;
};
