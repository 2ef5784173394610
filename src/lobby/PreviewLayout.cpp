/*
 * Every frame, each slot's centre is taken from canvas to screen to world coordinates and its
 * object is moved and scaled to match. Entries lacking an object, slot or canvas are skipped, and
 * without a main camera nothing moves.
 */
#include "lobby/PreviewLayout.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"

void PreviewLayout::RemapReferences(const engine::ReferenceMap& m) {
  for (Entry& e : entries) {
    m.Remap(e.object);
    m.Remap(e.slot);
  }
}

void PreviewLayout::Place() {
  engine::Camera* camera = engine::Camera::Main(GetObject().GetScene());
  if (!camera) return;
  const engine::Input& input = GetEngine().GetInput();
  const int w = std::max(input.screenWidth, 1);
  const int h = std::max(input.screenHeight, 1);
  // An orthographic size is half the view's height, hence the doubling: size 5 in a 1000-pixel
  // window gives 0.01 world units per pixel.
  const float worldPerPixel = 2.0f * camera->OrthographicSize(w, h) / static_cast<float>(h);
  const float cameraZ = camera->GetTransform().Position().z;

  for (Entry& e : entries) {
    if (!e.object || !e.slot) continue;
    const engine::Canvas* canvas = e.slot->GetCanvas();
    if (!canvas) continue;
    engine::Vec2 centre, size;
    e.slot->CanvasRect(centre, size);
    const engine::Vec2 screen = canvas->CanvasToScreen(centre, w, h);
    engine::Transform& t = e.object->GetTransform();
    const float z = t.Position().z;
    // The depth passed is the distance from the camera, not the object's own z.
    const engine::Vec3 world = camera->ScreenToWorldPoint({screen.x, screen.y, z - cameraZ});
    t.SetPosition({world.x, world.y, z});

    const float worldPerCanvas = worldPerPixel * canvas->ScaleFactor(w, h);
    const engine::Vec3 s = e.fillSlot ? engine::Vec3{size.x, size.y, e.canvasSize.z} : e.canvasSize;
    t.SetLocalScale(s * worldPerCanvas);
  }
}
