// Walks over the canvases that the pointer and the key focus share; private to engine/ui.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Ui.h"

namespace engine {
class Scene;
class SceneObject;
class Canvas;
class RectTransform;
class Selectable;
}  // namespace engine

namespace engine {
namespace uiwalk {

// A control as the player sees it: window pixels, y up.
struct Spot {
  Selectable* control = nullptr;
  Vec2 centre{};
  Vec2 half{};
};

struct Screen {
  int w = 1280, h = 720;
  std::vector<Canvas*> canvases;  // bottom to top, across the scenes
  const Scene* below = nullptr;   // the scenes they belong to
  const Scene* overlay = nullptr;
};

// Every control under the screen's canvases in walk order, shown or not,
// walked again only when the canvases or a scene's structure changed.
struct ControlList {
  std::vector<Selectable*> controls;
  std::vector<Canvas*> from;
  std::uint64_t structure[2] = {0, 0};
};

}  // namespace uiwalk

struct UiSystem::FocusState {
  struct Past {
    Handle<Selectable> control;
    Vec2 centre{};
    bool covered = false;  // lost under a panel that opened over it, not hidden
  };
  // Controls that had the focus before, newest last: where it goes back to.
  std::vector<Past> history;
  // Back controls that were on screen at the end of the last frame.
  std::vector<Handle<Selectable>> backSeen;
  Vec2 lastCentre{};
  bool hasLast = false;
  // Room for each frame's work.
  uiwalk::Screen screen;
  uiwalk::ControlList all;
  std::vector<uiwalk::Spot> spots, backs;
};

}  // namespace engine

namespace engine::uiwalk {

bool Contains(const RectTransform& r, Vec2 canvasPoint);
// Whether the pointer stops at this object: an interactable control or a panel that blocks.
bool IsRaycastTarget(const SceneObject& o);
// Leaves in `best` the last (topmost) raycast target under the point in the subtree.
void HitWalk(SceneObject& o, Vec2 canvasPoint, SceneObject*& best);
// Live canvases of the scene in draw order (a canvas is a root object).
std::vector<Canvas*> CanvasesInDrawOrder(const Scene& scene);
// The same after what `out` holds, without allocating once `out` has room.
void AppendCanvasesInDrawOrder(const Scene& scene, std::vector<Canvas*>& out);
// The control that takes a press on this object: the nearest live one on it or above it.
Selectable* ControlFor(SceneObject& hit);

}  // namespace engine::uiwalk
