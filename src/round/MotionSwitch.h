// A button that asks for less motion on the screen (no shake, no flash, fewer
// sparks, no pops) or gives it back. The pause menu's and the lobby's switch
// share one stored choice, so each caption follows whichever changed it last.
#pragma once

#include "engine/core/SceneObject.h"
#include "engine/text/Language.h"

namespace engine {
class TextLabel;
}

class MotionSwitch : public engine::BehaviourOf<MotionSwitch> {
 public:
  static constexpr const char* onText = engine::TrLater("Reduce motion: On");
  static constexpr const char* offText = engine::TrLater("Reduce motion: Off");

  engine::Handle<engine::TextLabel> caption_t;

  void Toggle();
  // The caption from the stored choice (or the system's wish while there is none).
  void Refresh();

  void RemapReferences(const engine::ReferenceMap& m) override;

 protected:
  void OnEnable() override { Refresh(); }
  void OnFrame() override { Refresh(); }
};
