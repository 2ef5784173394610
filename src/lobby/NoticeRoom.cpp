/*
 * Each frame compares the notices' visibility, parents included, with each line's own active flag
 * and switches only lines that differ; empty handles are skipped.
 */
#include "lobby/NoticeRoom.h"

#include <algorithm>

void NoticeRoom::RemapReferences(const engine::ReferenceMap& m) {
  for (ObjectRef& o : notices) m.Remap(o);
  for (ObjectRef& o : makeRoom) m.Remap(o);
}

void NoticeRoom::Apply() {
  const bool showing =
      std::any_of(notices.begin(), notices.end(), [](const ObjectRef& o) { return o && o->ActiveInHierarchy(); });
  for (const ObjectRef& o : makeRoom) {
    if (o && o->ActiveSelf() == showing) o->SetActive(!showing);
  }
}
