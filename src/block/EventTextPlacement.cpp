/*
 * Keeps live texts of a column on rows of their own, projects the tower's top to a canvas point
 * clamped so that the lanes fit around it, and places a text through its anchors, leaving its
 * anchored position exactly as passed in.
 */
#include "block/EventTextPlacement.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"

namespace eventtext {

int Column::Claim(engine::SceneObject* text, int first) {
  // Rows of dead texts are freed only here, at the next claim. With rows 0 and 1 held and `first`
  // 0, the search ends at 2.
  std::erase_if(held, [](const auto& h) { return !h.first.Alive(); });
  int row = first;
  while (std::any_of(held.begin(), held.end(), [row](const auto& h) { return h.second == row; })) ++row;
  held.emplace_back(text, row);
  return row;
}

int Column::RowOf(const engine::SceneObject* text) const {
  for (const auto& h : held) {
    if (h.first.Alive() && h.first.Get() == text) return h.second;
  }
  return -1;
}

bool TowerTop(engine::Camera& camera, engine::Canvas& canvas, const engine::RectTransform* room, engine::Vec3 worldTop,
              engine::Vec2& out) {
  const engine::Input& in = camera.GetEngine().GetInput();
  const engine::Vec3 s = camera.WorldToScreenPoint(worldTop);
  engine::Vec2 p = canvas.ScreenToCanvas({s.x, s.y}, in.screenWidth, in.screenHeight);
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  engine::Vec2 centre{0, 0};
  engine::Vec2 size = canvas.CurrentSize();
  if (room) room->CanvasRect(centre, size);
  const float left = centre.x - size.x * 0.5f + kHalfWidth, right = centre.x + size.x * 0.5f - kHalfWidth;
  const float bottom = centre.y - size.y * 0.5f + 40, top = centre.y + size.y * 0.5f - kHudBand - kReach;
  // The inner min and max keep the clamp's bounds in order in a narrow room: at width 600, left is
  // centre + 45 and right centre - 45, so both fall back to the centre.
  p.x = std::clamp(p.x, std::min(left, centre.x), std::max(right, centre.x));
  p.y = std::clamp(p.y, std::min(bottom, top), top);
  out = p;
  return true;
}

void AnchorAt(engine::RectTransform& rect, engine::Canvas& canvas, engine::Vec2 centre, engine::Vec2 anchoredPosition) {
  const engine::Vec2 size = canvas.CurrentSize();
  const engine::Vec3 origin = canvas.GetTransform().Position();
  if (size.x <= 0 || size.y <= 0) {
    rect.SetAnchoredPosition(anchoredPosition);
    return;
  }
  // On an 800 wide canvas, a centre 100 right of the origin with anchored x 20 gives 80 / 800 +
  // 0.5 = 0.6.
  const engine::Vec2 a{(centre.x - origin.x - anchoredPosition.x) / size.x + 0.5f,
                       (centre.y - origin.y - anchoredPosition.y) / size.y + 0.5f};
  rect.anchorMin = a;
  rect.anchorMax = a;
  rect.SetAnchoredPosition(anchoredPosition);
}

}  // namespace eventtext
