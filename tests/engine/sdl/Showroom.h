// A small scene of engine parts only (no game code) for looking at pixels:
// a sky, a row of boxes on a base with a long hidden tower under it, a 3D
// sign and a canvas with each kind of control.
#pragma once

#include <memory>

#include "engine/core/Math.h"

namespace engine {
class Scene;
class Texture;
}  // namespace engine

struct ShowroomOptions {
  bool morning = false;
  int hiddenBlocks = 0;  // stacked far below the camera's view
};

// Box i (0..2) stands at x -6, 0, 6 and y -2, with these colours.
inline constexpr engine::Color kShowroomBoxColors[3] = {
    {0.85f, 0.25f, 0.2f}, {0.25f, 0.7f, 0.3f}, {0.2f, 0.35f, 0.85f}};
inline constexpr engine::Vec3 kShowroomBoxAt[3] = {{-6, -2, 0}, {0, -2, 0}, {6, -2, 0}};

void BuildShowroom(engine::Scene& scene, const ShowroomOptions& options);
