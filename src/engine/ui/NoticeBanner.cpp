/*
 * Polls the current notice every frame, touching label and banner only when they differ from it.
 */
#include "engine/ui/NoticeBanner.h"

#include "engine/platform/Notice.h"
#include "engine/ui/Ui.h"

namespace engine {

void NoticeBanner::Show() {
  SceneObject* b = banner.Get();
  if (!b) return;
  const std::string& text = Notice::Current();
  // Text goes in before activation, so the banner never appears with an old message.
  if (TextLabel* label = FindTextLabel(*b); label && label->text != text) label->text = text;
  if (b->ActiveSelf() != !text.empty()) b->SetActive(!text.empty());
}

}  // namespace engine
