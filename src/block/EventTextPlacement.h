// Where the round's event texts appear: gathered above the top of the tower,
// where the player is looking, each kind in a lane of its own, and texts of
// one kind that are shown at the same time stacked apart. Only where the texts
// are drawn changes; their anchored position stays the one the round gives them.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace engine {
class Camera;
class Canvas;
class RectTransform;
}  // namespace engine

namespace eventtext {

// The texts stand in rows above the tower's top: the word of a perfect
// placement, the money back and the milestone in the middle column, each in
// the lowest row from its own upwards that no live text of that column holds;
// the streak's count right of the word it belongs to, on its row; the
// multipliers gained and lost in the left column. Canvas units.
inline constexpr float kFirstRow = 76;  // centre of row 0 above the tower's top
inline constexpr float kRowHeight = 80;
inline constexpr float kSideColumn = 250;  // centre of the side columns either way
// How far the texts reach either way and up (four rows and the rise), so the
// group is clamped whole into its room; and the room at the top the HUD takes.
inline constexpr float kHalfWidth = 345;
inline constexpr float kReach = 380;
inline constexpr float kHudBand = 150;

// Live texts of one column and the rows they hold.
struct Column {
  std::vector<std::pair<engine::Handle<engine::SceneObject>, int>> held;
  // The lowest row from `first` up that no live text holds, now held by `text`.
  int Claim(engine::SceneObject* text, int first);
  // The row `text` holds, or -1.
  int RowOf(const engine::SceneObject* text) const;
};

// The lanes of one canvas, kept on it: they live and die with the round's scene.
class Lanes : public engine::ComponentOf<Lanes> {
 public:
  Column centre, streak, multiplier;
  engine::Handle<engine::SceneObject> lastWord;  // the newest perfect word, which the count stands beside
};

// The tower top's point on the canvas, kept far enough inside `room` (a rect
// on the same canvas) that every lane around it is whole on screen and below
// the HUD. False without a camera or canvas.
bool TowerTop(engine::Camera& camera, engine::Canvas& canvas, const engine::RectTransform* room, engine::Vec3 worldTop,
              engine::Vec2& out);

// Anchors `rect` (a child of the canvas) so that `anchoredPosition` puts its
// centre at `centre`, then sets that anchored position.
void AnchorAt(engine::RectTransform& rect, engine::Canvas& canvas, engine::Vec2 centre, engine::Vec2 anchoredPosition);

}  // namespace eventtext
