#include "scenes/SignSide.h"

#include <cmath>

#include "engine/render/Render.h"
#include "state/RoundState.h"

void SignSide::OnFrame() {
  engine::Transform& t = GetTransform();
  engine::Transform* sign = t.Parent();
  engine::Camera* cam = engine::Camera::Main(GetObject().GetScene());
  if (!sign || !cam) return;
  float minX, minY, maxX, maxY;
  cam->VisibleRect(minX, minY, maxX, maxY);

  // The tower's widest reach is its top block: every block is trimmed to the one below.
  float towerLeft = 0, towerRight = 0;
  if (const engine::SceneObject* top = RoundOf(GetEngine()).gameMain.oldcube_o.Get()) {
    const engine::Transform& q = top->GetTransform();
    const float half = std::fabs(q.WorldScale().x) * 0.5f;
    towerLeft = q.Position().x - half;
    towerRight = q.Position().x + half;
  }
  const float width = right - left + 2 * margin;
  const float roomRight = maxX - towerRight, roomLeft = towerLeft - minX;
  // Stays on its side while that side has room; otherwise takes the roomier one.
  const bool fitsNow = onLeft_ ? roomLeft >= width : roomRight >= width;
  if (!fitsNow) onLeft_ = roomLeft > roomRight;

  const float x = sign->Position().x;
  const float to = onLeft_ ? minX + margin - left : maxX - margin - right;
  engine::Vec3 p = t.LocalPosition();
  p.x = (to - x) / (std::fabs(sign->WorldScale().x) > 0 ? sign->WorldScale().x : 1.0f);
  t.SetLocalPosition(p);
}
