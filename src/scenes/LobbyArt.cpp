/*
 * Builds canvas pieces as scene objects with a rect, then adds an image, label or button on top.
 * Panel and Label both position themselves through Place, and MakeButton is a Panel with a Label
 * inside it. The landscape placement and, where needed, the font size must be set before the first
 * SetPortrait call, which copies them. The backdrop stands apart: it is computed pixel by pixel
 * and touches no scene.
 */
#include "scenes/LobbyArt.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Render.h"

namespace lobbyart {

// Reuses a rect the object already has, so it can also move an object. With both anchors on one
// point, sizeDelta is the full size.
engine::RectTransform* Place(engine::SceneObject& o, engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size) {
  auto* rect = o.GetComponent<engine::RectTransform>();
  if (!rect) rect = o.AddComponent<engine::RectTransform>();
  rect->anchorMin = anchor;
  rect->anchorMax = anchor;
  rect->sizeDelta = size;
  rect->SetAnchoredPosition(position);
  return rect;
}

engine::SceneObject* Layer(engine::Scene& scene, engine::SceneObject& parent, const std::string& name) {
  engine::SceneObject* o = scene.CreateObject(name, &parent);
  auto* rect = o->AddComponent<engine::RectTransform>();
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->sizeDelta = {0, 0};
  rect->SetAnchoredPosition({0, 0});
  return o;
}

engine::SceneObject* SafeLayer(engine::Scene& scene, engine::SceneObject& parent, const std::string& name) {
  engine::SceneObject* o = Layer(scene, parent, name);
  o->AddComponent<engine::SafeArea>();
  return o;
}

// Only the first call records the landscape placement; later calls replace just the portrait one.
// It keeps a single anchor, so it suits rects pinned to one point, not stretched ones.
engine::SceneObject& SetPortrait(engine::SceneObject& o, const engine::Placement& portrait) {
  auto* layout = o.GetComponent<engine::OrientedLayout>();
  if (!layout) {
    layout = o.AddComponent<engine::OrientedLayout>();
    if (const auto* rect = o.GetComponent<engine::RectTransform>()) {
      layout->landscape = {rect->anchorMin, rect->AnchoredPosition(), rect->sizeDelta, 0};
      // The landscape font size stays 0 unless the portrait placement brings its own.
      if (portrait.fontSize > 0) {
        if (const auto* label = o.GetComponent<engine::TextLabel>()) layout->landscape.fontSize = label->fontSize;
      }
    }
  }
  layout->portrait = portrait;
  return o;
}

engine::SceneObject& SetPortrait(engine::Component& c, const engine::Placement& portrait) {
  return SetPortrait(c.GetObject(), portrait);
}

engine::SceneObject* Panel(engine::Scene& scene, engine::SceneObject& parent, const std::string& name,
                           engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size, engine::Color color,
                           float cornerRadius, bool blocks) {
  engine::SceneObject* o = scene.CreateObject(name, &parent);
  Place(*o, anchor, position, size);
  auto* image = o->AddComponent<engine::Image>();
  image->color = color;
  image->cornerRadius = cornerRadius;
  image->raycastTarget = blocks;
  return o;
}

engine::TextLabel* Label(engine::Scene& scene, engine::SceneObject& parent, const std::string& name,
                         const std::string& text, engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size,
                         float fontSize, engine::Color color, engine::TextAlign align, bool bold) {
  engine::SceneObject* o = scene.CreateObject(name, &parent);
  Place(*o, anchor, position, size);
  auto* label = o->AddComponent<engine::TextLabel>();
  label->text = text;
  label->fontSize = fontSize;
  label->color = color;
  label->alignment = align;
  label->bold = bold;
  // Text of 30 units and up gets the outline, so kMinFont text (28) goes without. A caller may set
  // another outline afterwards.
  if (fontSize >= 30) label->outline = kInk;
  return label;
}

engine::Button* MakeButton(engine::Scene& scene, engine::SceneObject& parent, const std::string& name,
                           const std::string& caption, engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size,
                           engine::Color color, float fontSize) {
  // Half the shorter side rounds the ends fully: 240 by 92 gives a radius of 46, a pill, and 150
  // by 150 gives 75, a circle.
  engine::SceneObject* o = Panel(scene, parent, name, anchor, position, size, color, std::min(size.x, size.y) * 0.5f);
  auto* button = o->AddComponent<engine::Button>();
  // The caption fills the button, so it follows the button's size in each orientation.
  engine::TextLabel* label = Label(scene, *o, name + "Label", caption, kCentre, {0, 0}, size, fontSize, kText,
                                   engine::TextAlign::Centre, true);
  engine::RectTransform* rect = label->GetObject().GetComponent<engine::RectTransform>();
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->sizeDelta = {0, 0};
  rect->SetAnchoredPosition({0, 0});
  return button;
}

std::shared_ptr<engine::Texture> BackdropTexture() {
  constexpr int w = 64, h = 256;
  auto tex = std::make_shared<engine::Texture>(w, h, "LobbyBackdrop");
  const engine::Color bottom = kSky;
  const engine::Color top{0.32f, 0.3f, 0.62f, 1};
  for (int y = 0; y < h; ++y) {
    const float t = static_cast<float>(y) / (h - 1);
    // Smoothstep flattens the gradient at both ends: t = 0.25 gives about 0.16, t = 0.5 gives 0.5.
    const float e = t * t * (3 - 2 * t);
    for (int x = 0; x < w; ++x) {
      // Slanted streaks that wrap exactly at the texture's width.
      const float phase = (static_cast<float>(x) + 0.5f * static_cast<float>(y)) / w;
      // The sixth power narrows the cosine wave to thin streaks: halfway down from a peak, 0.5
      // becomes about 0.016. The factor t fades them out towards row 0.
      const float streak = 0.035f * std::pow(0.5f + 0.5f * std::cos(phase * 2 * 3.14159265f), 6.0f) * t;
      // The streak lifts red, green and blue alike, so it lightens without tinting. The highest
      // value, blue in the top row, is at most 0.62 + 0.035, below 1.
      tex->SetPixel(x, y,
                    {bottom.r + (top.r - bottom.r) * e + streak, bottom.g + (top.g - bottom.g) * e + streak,
                     bottom.b + (top.b - bottom.b) * e + streak, 1});
    }
  }
  return tex;
}

}  // namespace lobbyart
