#include "round/KeyCursor.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/render/Render.h"
#include "round/GameMain.h"
#include "state/RoundState.h"

namespace {
// In front of the blocks (they reach z -1), behind the meter sign's face.
constexpr float kMarkerZ = -1.2f;
// The line runs from the stack's top to above the block in hand.
constexpr float kLineBelow = 1.6f;
constexpr float kLineAbove = 0.9f;
}  // namespace

void KeyCursor::RemapReferences(const engine::ReferenceMap& m) {
  m.Remap(game);
  m.Remap(mainCamera);
  m.Remap(marker_o);
}

void KeyCursor::MakeMarker() {
  engine::Scene& scene = GetObject().GetScene();
  engine::SceneObject* marker = scene.CreateObject("KeyCursor");
  auto material = std::make_shared<engine::Material>();
  material->name = "KeyCursor";
  material->color = {1.0f, 0.93f, 0.35f, 1};
  material->shading = engine::Shading::Unlit;
  auto part = [&](const char* name, engine::Vec3 pos, engine::Vec3 scale) {
    engine::SceneObject* o = scene.CreateObject(name, marker);
    o->GetTransform().SetLocalPosition(pos);
    o->GetTransform().SetLocalScale(scale);
    auto* r = o->AddComponent<engine::Renderer>();
    r->mesh = engine::MeshKind::Quad;
    r->SetSharedMaterial(material);
  };
  // A thin line where the block will start, with a bead at the height it is drawn at.
  part("KeyCursorLine", {0, (kLineAbove - kLineBelow) / 2, 0}, {0.1f, kLineAbove + kLineBelow, 1});
  part("KeyCursorBead", {0, 0, 0}, {0.3f, 0.3f, 1});
  marker_o = marker;
}

void KeyCursor::OnFrame() {
  RoundState& round = RoundOf(GetEngine());
  engine::Engine& eng = GetEngine();
  engine::Input& in = eng.GetInput();
  engine::Camera* cam = mainCamera.Get();
  GameMain* main = game.Get();
  if (!cam || !main || round.RoundOver()) {
    if (marker_o) marker_o->SetActive(false);
    return;
  }
  const engine::Vec3 origin = cam->WorldToScreenPoint({0, round.gameMain.hight, 0});
  const engine::Vec3 unit = cam->WorldToScreenPoint({1, round.gameMain.hight, 0});
  in.keyField.frame = eng.GetTime().frameCount;
  in.keyField.pixelsPerUnit = unit.x - origin.x;
  in.keyField.homeX = origin.x;
  in.keyField.pressY = origin.y;
  in.keyField.drawing = main->currentCube_o.Alive();

  if (!in.keyCursor.shown) {
    if (marker_o) marker_o->SetActive(false);
    return;
  }
  if (!marker_o) MakeMarker();
  marker_o->SetActive(true);
  const engine::Vec3 at = cam->ScreenToWorldPoint({in.keyCursor.at.x, in.keyCursor.at.y, 0});
  marker_o->GetTransform().SetPosition({at.x, round.gameMain.hight, kMarkerZ});
}
