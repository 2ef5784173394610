// Drawing of the canvases: panels and pictures (rounded, with soft shadows),
// labels, buttons with their pressed and disabled looks, sliders and toggles,
// laid out at the canvas's reference resolution and scaled to the drawable,
// and the key focus ring once the player steers the menus by keys.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/sdl/GlyphAtlas.h"
#include "engine/sdl/QuadBatch.h"
#include "engine/sdl/TextureCache.h"

namespace engine {
class Scene;
class SceneObject;
class Canvas;
class TextLabel;
class Slider;
class Toggle;
}  // namespace engine

namespace engine::sdl {

class CanvasDrawer {
 public:
  CanvasDrawer(QuadBatch& quads, GlyphAtlas& atlas, TextureCache& textures)
      : quads_(quads), atlas_(atlas), textures_(textures) {}
  // Every active canvas of the scene by sorting order, its objects parents first.
  void Draw(engine::Scene& scene, int drawableW, int drawableH);
  // A dimmed screen with one word in the middle.
  void DrawOverlay(const std::string& text, int drawableW, int drawableH);

  // A filled rounded rectangle in drawable pixels (y up), turned by `angle`
  // radians about its centre, coloured top to bottom; `soft` pixels of fade.
  void Shape(engine::Vec2 centre, engine::Vec2 half, float angle, engine::Color top, engine::Color bottom, float radius,
             float soft, GLuint texture = 0);
  // Text laid out in a box of this centre and size (pixels). False when it
  // does not fit: a line wider than the box, or more lines than it holds.
  bool Text(const std::string& text, engine::Vec2 centre, engine::Vec2 size, float angle, float px, bool bold,
            int alignment, engine::Color color, engine::Color outline);

 private:
  struct Frame {
    float scale;  // canvas units to pixels
    int w, h;
    engine::Vec2 offset;  // pixels, e.g. a pressed button's content moves down
    float alpha;          // a disabled control fades what it holds
  };
  void Walk(engine::SceneObject& o, const engine::Canvas& canvas, Frame f);
  void DrawSlider(const engine::Slider& s, engine::Vec2 c, engine::Vec2 size, float scale, float alpha);
  void DrawToggle(const engine::Toggle& t, engine::Vec2 c, engine::Vec2 size, float scale, float alpha);
  // A frame round a control's box (pixels) that follows its rounded corners,
  // light between two dark edges so that it reads on any background.
  void FocusRing(engine::Vec2 c, engine::Vec2 size, float radius, float scale);

  struct PlacedGlyph {
    float left, top;  // raster pixels from the box centre, y up
    Glyph glyph;
  };

  QuadBatch& quads_;
  GlyphAtlas& atlas_;
  TextureCache& textures_;
  const engine::SceneObject* focused_ = nullptr;  // while its ring shows
  std::set<std::string> tooLong_;                 // labels already logged as not fitting
  std::vector<PlacedGlyph> glyphs_;               // one text's, kept to spare allocations
};

}  // namespace engine::sdl
