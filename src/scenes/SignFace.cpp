/*
 * Mirrors the nearest ancestor's 3D text onto this object, once at creation and again each frame,
 * so later changes to the sign show up here.
 */
#include "scenes/SignFace.h"

#include "engine/render/Render.h"

namespace {

// The nearest 3D text above the face: the sign it shows.
engine::Text3D* ParentText(engine::SceneObject& o) {
  for (engine::Transform* p = o.GetTransform().Parent(); p; p = p->Parent()) {
    if (auto* text = p->GetObject().GetComponent<engine::Text3D>()) return text;
  }
  return nullptr;
}

}  // namespace

void SignFace::OnCreate() {
  if (engine::Text3D* source = ParentText(GetObject())) {
    if (!GetObject().GetComponent<engine::Text3D>()) GetObject().AddComponent<engine::Text3D>()->color = source->color;
    // Must follow the colour copy above, or a newly added face would be invisible too.
    source->color.a = 0;
  }
  Copy();
}

void SignFace::OnFrame() { Copy(); }

// Leaves colour out, since the source's alpha is zero by now.
void SignFace::Copy() {
  const engine::Text3D* source = ParentText(GetObject());
  engine::Text3D* face = GetObject().GetComponent<engine::Text3D>();
  if (!source || !face) return;
  face->text = source->text;
  face->characterSize = source->characterSize;
  face->anchor = source->anchor;
}
