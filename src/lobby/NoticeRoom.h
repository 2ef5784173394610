// Makes room for a passing notice: while any of its notices shows, the lines
// it sits over step aside, and come back when it has gone.
#pragma once

#include <vector>

#include "engine/core/SceneObject.h"

class NoticeRoom : public engine::BehaviourOf<NoticeRoom> {
 public:
  using ObjectRef = engine::Handle<engine::SceneObject>;

  std::vector<ObjectRef> notices;
  std::vector<ObjectRef> makeRoom;

  void RemapReferences(const engine::ReferenceMap& m) override;

 protected:
  void OnFirstFrame() override { Apply(); }
  void OnFrame() override { Apply(); }

 private:
  void Apply();
};
