#include "scenes/SignFace.h"

#include "engine/render/Render.h"

namespace {

engine::Text3D* ParentText(engine::SceneObject& o) {
  engine::Transform* p = o.GetTransform().Parent();
  return p ? p->GetObject().GetComponent<engine::Text3D>() : nullptr;
}

}  // namespace

void SignFace::OnCreate() {
  if (engine::Text3D* source = ParentText(GetObject())) {
    if (!GetObject().GetComponent<engine::Text3D>()) GetObject().AddComponent<engine::Text3D>()->color = source->color;
    source->color.a = 0;
  }
  Copy();
}

void SignFace::OnFrame() { Copy(); }

void SignFace::Copy() {
  const engine::Text3D* source = ParentText(GetObject());
  engine::Text3D* face = GetObject().GetComponent<engine::Text3D>();
  if (!source || !face) return;
  face->text = source->text;
  face->characterSize = source->characterSize;
  face->anchor = source->anchor;
}
