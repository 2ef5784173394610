// Marks the chosen item of a showcase: a frame round its slot while the
// slot's select button reads "Selected".
#pragma once

#include "engine/core/SceneObject.h"

namespace engine {
class Button;
}

class SelectionMark : public engine::BehaviourOf<SelectionMark> {
 public:
  static inline const char* const selectedText = "Selected";

  engine::Handle<engine::Button> select;
  engine::Handle<engine::SceneObject> mark;

  bool Marked() const { return mark && mark->ActiveSelf(); }
  void RemapReferences(const engine::ReferenceMap& m) override;

 protected:
  void OnFirstFrame() override { Follow(); }
  void OnFrame() override { Follow(); }

 private:
  void Follow();
};
