// On the height-milestone text: once its own animation sets changeValue, the
// label stops showing the height and shows the points the milestone earned.
#pragma once

#include "engine/core/SceneObject.h"

class GetPointsByHightTextAnimationHelper : public engine::BehaviourOf<GetPointsByHightTextAnimationHelper> {
 public:
  // The points of the latest height milestone are the round state's
  // getPointsByHightTextAnimationHelper.newValue.

  bool changeValue = false;

  void ListFields(engine::FieldTable& t) override { t.Truth("changeValue", &changeValue); }

 protected:
  void OnFrame() override;
};
