/*
 * Turns the canvases of a scene into coloured quads. Draw picks the active root canvases, sorts
 * them and notes the focused control, then Walk goes down each tree, works out every object's box
 * in pixels and hands a Frame of scale, offset and fade on to its children. Everything visible
 * ends up in Shape or Text, which only queue quads, so they need a Begin with a pixel projection
 * before them and a Flush after them. What is queued later lies on top, which is why shadows,
 * bodies, labels and rings come in that order.
 */
#include "engine/sdl/CanvasDrawer.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Ui.h"

namespace engine::sdl {
namespace {

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
// Each channel stops at 1 and alpha is left alone: kAccent times 1.1 keeps red at 1.0 while green
// goes from 0.74 to 0.814.
Color Shade(Color c, float k) {
  return {std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f), c.a};
}
Color Faded(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

Vec2 Rotate(Vec2 p, float cs, float sn) { return {p.x * cs - p.y * sn, p.x * sn + p.y * cs}; }

// Turn about z of a world rotation, in radians.
float AngleZ(const Quat& q) {
  // Follows where the x axis ends up: a quarter turn takes (1, 0, 0) to (0, 1, 0), and atan2(1, 0)
  // is half of pi.
  const Vec3 x = q.Rotate({1, 0, 0});
  return std::atan2(x.y, x.x);
}

// Notes, for as long as it lives, whether the atlas was emptied to make room.
class AtlasWatch {
 public:
  // Takes over the atlas's hook but still calls the former one, so whoever set it before is told
  // as well. The flag is held by reference and must outlive the watch.
  AtlasWatch(GlyphAtlas& atlas, bool& emptied) : atlas_(atlas), outer_(std::move(atlas.beforeReset)) {
    atlas_.beforeReset = [this, &emptied] {
      emptied = true;
      if (outer_) outer_();
    };
  }
  ~AtlasWatch() { atlas_.beforeReset = std::move(outer_); }
  // The hook captures this object's address, so a copy would leave it pointing at the wrong watch
  // and put the outer hook back twice.
  AtlasWatch(const AtlasWatch&) = delete;
  AtlasWatch& operator=(const AtlasWatch&) = delete;

 private:
  GlyphAtlas& atlas_;
  std::function<void()> outer_;
};

const Color kAccent{1.0f, 0.74f, 0.22f, 1};
const Color kButtonFill{1.0f, 0.6f, 0.2f, 1};

}  // namespace

void CanvasDrawer::Shape(Vec2 centre, Vec2 half, float angle, Color top, Color bottom, float radius, float soft,
                         GLuint texture) {
  // Written as a negation so that NaN is turned away along with zero and negative sizes; the
  // texture coordinates below divide by these.
  if (!(half.x > 0) || !(half.y > 0)) return;
  const bool textured = texture != 0;
  // A plain shape samples the atlas's white spot, so it uses the same texture as text.
  const GLuint tex = textured ? texture : atlas_.Texture();
  // A radius beyond the shorter half side would make the corners overlap: with halves of 50 and
  // 20, a radius of 30 becomes 20. Callers may pass too much on purpose to get a full round.
  radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
  soft = std::max(soft, 0.75f);
  // The quad is larger than the box by the fade, which needs room outside the edge.
  const float gx = half.x + soft, gy = half.y + soft;
  const float cs = std::cos(angle), sn = std::sin(angle);
  const Vec2 local[4] = {{-gx, -gy}, {gx, -gy}, {-gx, gy}, {gx, gy}};
  QuadVertex q[4];
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = centre + Rotate(local[i], cs, sn);
    QuadVertex& v = q[i];
    v.x = p.x;
    v.y = p.y;
    v.z = 0;
    if (textured) {
      // Measured against the box, not the enlarged quad, so the picture keeps its size and the
      // margin falls slightly outside 0 to 1: with a half width of 50 and a fade of 1, the left
      // edge gets -0.01.
      v.u = (local[i].x + half.x) / (2 * half.x);
      v.v = (local[i].y + half.y) / (2 * half.y);
    } else {
      v.u = atlas_.WhiteU();
      v.v = atlas_.WhiteV();
    }
    // With y up, the first two corners are the lower ones.
    SetColor(v, i < 2 ? bottom : top);
    // These stay in the box's own unturned axes, while x and y above carry the rotation.
    v.localX = local[i].x;
    v.localY = local[i].y;
    v.halfW = half.x;
    v.halfH = half.y;
    v.radius = radius;
    v.soft = soft;
  }
  quads_.Add(tex, q);
}

bool CanvasDrawer::Text(const std::string& text, Vec2 centre, Vec2 size, float angle, float px, bool bold,
                        int alignment, Color color, Color outline) {
  // Nothing to draw counts as fitting, so no caller reports it. An invisible text colour drops the
  // outline too, whose alpha is multiplied by it.
  if (text.empty() || !atlas_.HasFont() || !(px >= 1.0f) || color.a <= 0.0f) return true;
  const int raster = GlyphAtlas::ClampPx(px);
  // Layout is done in raster pixels and multiplied by k at the end. Were 96 pixels clamped to a
  // raster of 64, k would be 1.5 and a box 300 wide would be 200 in layout.
  const float k = px / static_cast<float>(raster);  // pixels per raster pixel
  const float lineSkip = static_cast<float>(atlas_.LineSkip(raster, bold));
  // Wrap only in a box that has room for more than one line.
  const float wrap = size.y >= 1.8f * lineSkip * k ? size.x / k : 0.0f;
  // At a line skip of 20 and k of 1, the box has to be 36 high before lines are wrapped.
  const std::vector<TextLine> lines = atlas_.BreakLines(text, raster, bold, wrap);
  const float ascent = static_cast<float>(atlas_.Ascent(raster, bold));
  const float cs = std::cos(angle), sn = std::sin(angle);
  // Whole-pixel placing makes sense only while a raster pixel is exactly one upright screen pixel.
  const bool snap = angle == 0.0f && k == 1.0f;
  const float total = lineSkip * static_cast<float>(lines.size());
  const GLuint tex = atlas_.Texture();
  bool fits = wrap <= 0 || total * k <= size.y + 1.0f;
  for (const TextLine& line : lines) fits = fits && line.width * k <= size.x + 1.0f;

  struct Pass {
    Vec2 offset;
    Color color;
  };
  std::vector<Pass> passes;
  if (outline.a > 0.0f) {
    // The outline is the text drawn eight more times, shifted around its place: by 2 at a raster
    // size of 36, and by 1 at 18 or less.
    const float d = std::max(1.0f, static_cast<float>(raster) / 18.0f);
    const Color oc = Faded(outline, color.a);
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (dx || dy) passes.push_back({{static_cast<float>(dx) * d, static_cast<float>(dy) * d}, oc});
      }
    }
  }
  // Last, so that the text itself covers the inner part of its outline.
  passes.push_back({{0, 0}, color});

  // The glyphs are looked up and placed once; the outline's passes only move
  // them. A look-up that had to empty the atlas makes the earlier ones stale,
  // so the placing starts over on the emptied atlas.
  bool emptied = false;
  AtlasWatch watch(atlas_, emptied);
  for (int attempt = 0; attempt < 2; ++attempt) {
    emptied = false;
    glyphs_.clear();
    for (std::size_t li = 0; li < lines.size(); ++li) {
      const TextLine& line = lines[li];
      // Raster pixels relative to the box centre, y up.
      float x = -line.width * 0.5f;
      // The box is in screen pixels, hence the division by k to compare it with the line's raster
      // width.
      if (alignment < 0) x = -size.x / k * 0.5f;
      if (alignment > 0) x = size.x / k * 0.5f - line.width;
      // The block of lines is centred on the box. With a line skip of 20, an ascent of 15 and two
      // lines, the total is 40 and the baselines lie at 5 and -15.
      float baseline = total * 0.5f - ascent - lineSkip * static_cast<float>(li);
      if (snap) {
        // The position on screen is rounded, not the offset: a centre of 100.5 and an x of -20
        // give 80.5, rounded to 81, so x becomes -19.5.
        x = std::round(x + centre.x) - centre.x;
        baseline = std::round(baseline + centre.y) - centre.y;
      }
      char32_t prev = 0;
      for (char32_t ch : line.chars) {
        // Starting each line with prev at 0 keeps a pair from being kerned across a line break.
        x += static_cast<float>(atlas_.Kerning(prev, ch, raster, bold));
        prev = ch;
        const Glyph g = atlas_.Get(ch, raster, bold);
        // A glyph without width, such as a space, needs no quad but still moves the pen on.
        if (g.width > 0) glyphs_.push_back({x + static_cast<float>(g.left), baseline + static_cast<float>(g.top), g});
        x += static_cast<float>(g.advance);
      }
    }
    if (!emptied) break;
  }

  for (const Pass& pass : passes) {
    for (const PlacedGlyph& p : glyphs_) {
      const Glyph& g = p.glyph;
      const float x0 = p.left + pass.offset.x;
      const float x1 = x0 + static_cast<float>(g.width);
      const float y1 = p.top + pass.offset.y;
      const float y0 = y1 - static_cast<float>(g.height);
      const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
      // v0 belongs to the glyph's top edge, so the lower corners take v1.
      const float uv[4][2] = {{g.u0, g.v1}, {g.u1, g.v1}, {g.u0, g.v0}, {g.u1, g.v0}};
      QuadVertex q[4];
      for (int i = 0; i < 4; ++i) {
        const Vec2 pt = centre + Rotate(corners[i] * k, cs, sn);
        // The box fields that Shape fills stay zero for glyphs; the colour is set right after.
        q[i] = QuadVertex{pt.x, pt.y, 0, uv[i][0], uv[i][1], 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        SetColor(q[i], pass.color);
      }
      quads_.Add(tex, q);
    }
  }
  // Text that does not fit has still been drawn in full; the result only informs the caller.
  return fits;
}

void CanvasDrawer::DrawSlider(const Slider& s, Vec2 c, Vec2 size, float scale, float alpha) {
  if (!s.interactable) alpha *= 0.5f;
  const float left = c.x - size.x * 0.5f, right = c.x + size.x * 0.5f;
  // At scale 1 a height of 40 gives a radius of 20, while 100 stops at 24 and 8 is raised to 6, so
  // on a very low slider the knob is taller than the box.
  const float knobR = std::clamp(size.y * 0.5f, 6.0f * scale, 24.0f * scale);
  const float trackH = std::clamp(size.y * 0.3f, 4.0f * scale, 14.0f * scale);
  const float t = s.NormalisedValue();
  const float knobX = left + (right - left) * t;
  Shape(c, {size.x * 0.5f, trackH * 0.5f}, 0, Faded({0, 0, 0, 0.3f}, alpha), Faded({0, 0, 0, 0.22f}, alpha),
        trackH * 0.5f, 1);
  if (knobX > left) {
    Shape({(left + knobX) * 0.5f, c.y}, {(knobX - left) * 0.5f, trackH * 0.5f}, 0, Faded(Shade(kAccent, 1.1f), alpha),
          Faded(Shade(kAccent, 0.9f), alpha), trackH * 0.5f, 1);
  }
  // Steps of a chooser that moves in whole numbers.
  const float steps = s.maxValue - s.minValue;
  // At least one step also keeps the division by n from being by zero. A range of 0 to 4 gets five
  // dots, one at each end included.
  if (s.wholeNumbers && steps >= 1 && steps <= 20) {
    const int n = static_cast<int>(steps);
    for (int i = 0; i <= n; ++i) {
      const float x = left + (right - left) * static_cast<float>(i) / static_cast<float>(n);
      Shape({x, c.y}, {trackH * 0.22f, trackH * 0.22f}, 0, Faded({1, 1, 1, 0.7f}, alpha), Faded({1, 1, 1, 0.7f}, alpha),
            trackH, 1);
    }
  }
  Shape({knobX, c.y - 2.0f * scale}, {knobR, knobR}, 0, Faded({0, 0, 0, 0.3f}, alpha), Faded({0, 0, 0, 0.3f}, alpha),
        knobR, 5.0f * scale);
  Shape({knobX, c.y}, {knobR, knobR}, 0, Faded({1, 1, 1, 1}, alpha), Faded({0.88f, 0.9f, 0.93f, 1}, alpha), knobR, 1);
  Shape({knobX, c.y}, {knobR * 0.4f, knobR * 0.4f}, 0, Faded(kAccent, alpha), Faded(Shade(kAccent, 0.85f), alpha),
        knobR, 1);
}

void CanvasDrawer::DrawToggle(const Toggle& t, Vec2 c, Vec2 size, float scale, float alpha) {
  if (!t.interactable) alpha *= 0.5f;
  const float h = std::min(size.y, 44.0f * scale) * 0.8f;
  const float w = h * 1.8f;
  // A switch at the rect's left edge when there is room for a caption beside it.
  const float cx = size.x >= 3.0f * w ? c.x - size.x * 0.5f + w * 0.5f : c.x;
  const bool on = t.IsOn();
  const Color track = on ? Color{0.33f, 0.78f, 0.42f, 1} : Color{0.55f, 0.58f, 0.63f, 1};
  Shape({cx, c.y}, {w * 0.5f, h * 0.5f}, 0, Faded(Shade(track, 0.9f), alpha), Faded(Shade(track, 1.05f), alpha),
        h * 0.5f, 1);
  const float r = h * 0.42f;
  // The knob's centre matches that of the track's round end, and its radius of 0.42 h leaves an
  // even rim of 0.08 h.
  const float kx = on ? cx + w * 0.5f - h * 0.5f : cx - w * 0.5f + h * 0.5f;
  Shape({kx, c.y - 1.5f * scale}, {r, r}, 0, Faded({0, 0, 0, 0.25f}, alpha), Faded({0, 0, 0, 0.25f}, alpha), r,
        3.0f * scale);
  Shape({kx, c.y}, {r, r}, 0, Faded({1, 1, 1, 1}, alpha), Faded({0.9f, 0.91f, 0.94f, 1}, alpha), r, 1);
}

void CanvasDrawer::FocusRing(Vec2 c, Vec2 size, float radius, float scale) {
  // Never thinner than a few pixels, so it shows on a small window too.
  const float gap = std::max(3.0f, 5.0f * scale), line = std::max(3.0f, 4.0f * scale);
  const float edge = std::max(1.5f, 2.0f * scale);
  // A band round a rounded box (inner half size, corner radius): straight
  // sides and, at the corners, short turned pieces along the arc.
  auto band = [&](Vec2 inner, float r, float th, Color col) {
    r = std::clamp(r, 0.0f, std::min(inner.x, inner.y));
    const Vec2 straight{inner.x - r, inner.y - r};
    Shape({c.x, c.y + inner.y + th * 0.5f}, {straight.x, th * 0.5f}, 0, col, col, 0, 1);
    Shape({c.x, c.y - inner.y - th * 0.5f}, {straight.x, th * 0.5f}, 0, col, col, 0, 1);
    Shape({c.x - inner.x - th * 0.5f, c.y}, {th * 0.5f, straight.y}, 0, col, col, 0, 1);
    Shape({c.x + inner.x + th * 0.5f, c.y}, {th * 0.5f, straight.y}, 0, col, col, 0, 1);
    // Radius of the band's middle line, on which the corner pieces are centred. At 24 there are
    // six of them, 15 degrees each.
    const float rc = r + th * 0.5f;
    const int pieces = std::clamp(static_cast<int>(std::ceil(rc / 4.0f)), 1, 24);
    const float step = 1.5707964f / static_cast<float>(pieces);
    // Each piece a little longer than its share of the arc, so that no seam shows.
    const float half = rc * std::sin(step * 0.5f) + 1.5f;
    // Corners run anticlockwise from the top right, matching the quarter turns that t starts from.
    for (int q = 0; q < 4; ++q) {
      const Vec2 corner{c.x + (q == 0 || q == 3 ? straight.x : -straight.x), c.y + (q < 2 ? straight.y : -straight.y)};
      for (int i = 0; i < pieces; ++i) {
        const float t = 1.5707964f * static_cast<float>(q) + step * (static_cast<float>(i) + 0.5f);
        // The extra quarter turn lays the piece's long side along the arc.
        Shape({corner.x + rc * std::cos(t), corner.y + rc * std::sin(t)}, {half, th * 0.5f}, t + 1.5707964f, col, col,
              0, 1);
      }
    }
  };
  const Vec2 inner = size * 0.5f + Vec2{gap, gap};
  // At scale 1 the dark band reaches from 3 to 11 pixels outside the control and the light one
  // from 5 to 9, leaving 2 dark pixels on either side. It has to come first, or it would cover the
  // light one.
  band(inner - Vec2{edge, edge}, radius + gap - edge, line + 2 * edge, {0.04f, 0.05f, 0.12f, 0.95f});
  band(inner, radius + gap, line, {1, 1, 1, 1});
}

// The Frame is a copy, so what a control changes in it reaches its descendants but not its
// siblings.
void CanvasDrawer::Walk(SceneObject& o, const Canvas& canvas, Frame f) {
  if (o.IsDestroyed() || !o.ActiveSelf()) return;
  Vec2 ringCentre{}, ringSize{};
  float ringRadius = 0;
  // An object without a rect, or one that is itself a canvas, draws nothing of its own, yet its
  // children are still visited.
  if (const RectTransform* rt = o.GetComponent<RectTransform>(); rt && !o.GetComponent<Canvas>()) {
    Vec2 centre, size;
    rt->CanvasRect(centre, size);
    const Vec2 c = canvas.CanvasToScreen(centre, f.w, f.h) + f.offset;
    const Vec2 px = size * f.scale;
    const Transform& t = o.GetTransform();
    const float angle = AngleZ(t.Rotation());
    const float s = f.scale;

    const Image* img = o.GetComponent<Image>();
    const Button* button = o.GetComponent<Button>();
    const Selectable* control = o.GetComponent<Selectable>();
    // Moving the pointer off a held button makes it look released.
    const bool pressed = button && button->interactable && button->IsPressed() && button->IsHovered();
    Color tint = button ? button->CurrentColor() : Color{1, 1, 1, 1};
    tint.a *= f.alpha;

    if (img || button) {
      // A button without an image still gets a body, in the default colour and rounding.
      Color base = img ? img->color : kButtonFill;
      const float radius = img ? img->cornerRadius * s : 14.0f * s;
      GLuint tex = img && img->texture ? textures_.Get(img->texture) : 0;
      const Color fill = Mul(base, tint);
      // Soft shadows under raised, opaque shapes; a pressed button sits lower and casts less.
      if (!tex && radius > 0 && base.a > 0.9f && std::min(px.x, px.y) > 16.0f) {
        const float drop = pressed ? 1.0f * s : 4.0f * s;
        Shape({c.x, c.y - drop}, px * 0.5f, angle, {0, 0, 0, 0.22f * fill.a}, {0, 0, 0, 0.22f * fill.a}, radius,
              (pressed ? 4.0f : 10.0f) * s);
      }
      const Vec2 at = pressed ? Vec2{c.x, c.y - 2.0f * s} : c;
      if (button && !tex) {
        // Buttons get a little light from above; pressed, the other way round.
        Shape(at, px * 0.5f, angle, Shade(fill, pressed ? 0.92f : 1.07f), Shade(fill, pressed ? 1.0f : 0.9f), radius, 1,
              0);
      } else {
        Shape(at, px * 0.5f, angle, fill, fill, radius, 1, tex);
      }
    }
    if (const Slider* sl = o.GetComponent<Slider>()) DrawSlider(*sl, c, px, s, f.alpha);
    if (const Toggle* tg = o.GetComponent<Toggle>()) DrawToggle(*tg, c, px, s, f.alpha);
    if (const TextLabel* label = o.GetComponent<TextLabel>()) {
      // The absolute value keeps the font size positive under a mirrored scale. Size 30 at 1.5
      // pixels per unit and a world scale of 1 gives 45.
      const float fontPx = label->fontSize * s * std::fabs(t.WorldScale().y);
      const int align = label->alignment == TextAlign::Left ? -1 : (label->alignment == TextAlign::Right ? 1 : 0);
      const bool fits = Text(label->text, pressed ? Vec2{c.x, c.y - 2.0f * s} : c, px, angle, fontPx, label->bold,
                             align, Faded(label->color, f.alpha), label->outline);
      // Told once per label, for whoever lays out the screens; a few dozen at most.
      if (!fits && tooLong_.size() < 64 && tooLong_.insert(o.Path()).second) {
        Log::Warning("the text of " + o.Path() + " does not fit its box: \"" + label->text + "\"");
      }
    }
    // Taken without the pressed shift, so the ring stays put while the button moves.
    ringCentre = c;
    ringSize = px;
    if (img || button) ringRadius = img ? img->cornerRadius * s : 14.0f * s;
    // Changed only after the object's own parts are drawn, since those already applied the shift
    // and fade themselves. Fades multiply: two nested disabled controls at 0.6 leave 0.36.
    if (pressed) f.offset.y -= 2.0f * s;
    if (control && !control->interactable) f.alpha *= button ? button->disabledColor.a : 0.6f;
  }
  for (Transform* child : o.GetTransform().Children()) Walk(child->GetObject(), canvas, f);
  // Over the control and what it holds.
  if (&o == focused_) FocusRing(ringCentre, ringSize, ringRadius, f.scale);
}

void CanvasDrawer::Draw(Scene& scene, int w, int h) {
  std::vector<Canvas*> canvases;
  for (engine::SceneObject* o : scene.Roots()) {
    if (o->IsDestroyed() || !o->ActiveSelf()) continue;
    if (Canvas* c = o->GetComponent<Canvas>()) canvases.push_back(c);
  }
  if (canvases.empty()) return;
  Engine& engine = scene.GetEngine();
  const Selectable* focus = FocusRingShown(engine) ? FocusedControl(engine) : nullptr;
  // Set anew before walking, as Walk compares each object's address with it.
  focused_ = focus && focus->HasObject() ? &focus->GetObject() : nullptr;
  // Stable, so canvases of equal order keep the order of the scene's roots.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  float proj[16];
  // One unit is one drawable pixel, with the origin at the bottom left.
  OrthoMatrix(0, static_cast<float>(w), 0, static_cast<float>(h), -1, 1, proj);
  quads_.Begin(proj);
  for (Canvas* c : canvases) {
    Frame f{c->ScaleFactor(w, h), w, h, {0, 0}, 1.0f};
    for (Transform* child : c->GetTransform().Children()) Walk(child->GetObject(), *c, f);
  }
  quads_.Flush();
}

void CanvasDrawer::DrawOverlay(const std::string& text, int w, int h) {
  float proj[16];
  OrthoMatrix(0, static_cast<float>(w), 0, static_cast<float>(h), -1, 1, proj);
  quads_.Begin(proj);
  const Vec2 half{static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f};
  // Half the screen serves as both centre and half size, so the dimming covers it exactly.
  Shape(half, half, 0, {0.05f, 0.06f, 0.1f, 0.55f}, {0.05f, 0.06f, 0.1f, 0.55f}, 0, 1);
  // The tighter side decides: 1920 by 1080 gives 1.5, but 2560 by 720 only 1.
  const float s = std::min(static_cast<float>(w) / 1280.0f, static_cast<float>(h) / 720.0f);
  Text(text, half, {half.x * 2, 120 * s}, 0, 64 * s, true, 0, {1, 1, 1, 1}, {0, 0, 0, 0.6f});
  quads_.Flush();
}

}  // namespace engine::sdl
