// Shows the one message the player must see (engine::Notice) on a banner: the
// banner object is shown while there is a message and hidden when there is
// none. Sits on an object that stays active, the banner being its child.
#pragma once

#include "engine/core/SceneObject.h"

namespace engine {

class NoticeBanner : public BehaviourOf<NoticeBanner> {
 public:
  Handle<SceneObject> banner;  // a panel with a text label among its children

  void RemapReferences(const ReferenceMap& m) override { m.Remap(banner); }

 protected:
  void OnFirstFrame() override { Show(); }
  void OnFrame() override { Show(); }

 private:
  void Show();
};

}  // namespace engine
