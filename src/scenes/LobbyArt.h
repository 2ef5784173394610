// The lobby's look: its colours, a backdrop drawn by code, and small builders
// for the canvas pieces (panels, labels, buttons) that the lobby and the
// round's results panel are made of.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/ui/Ui.h"

namespace engine {
class Scene;
class SceneObject;
class Texture;
}  // namespace engine

namespace lobbyart {

inline constexpr engine::Color kInk{0.06f, 0.05f, 0.12f, 1};  // outlines and dark text
// Around texts drawn straight over the world (sky, tower, any dressing).
inline constexpr engine::Color kTextOutline{0.04f, 0.03f, 0.08f, 1};
inline constexpr engine::Color kText{1, 1, 1, 1};
inline constexpr engine::Color kSoftText{0.78f, 0.82f, 0.95f, 1};
inline constexpr engine::Color kGold{1.0f, 0.8f, 0.22f, 1};
inline constexpr engine::Color kPanel{0.13f, 0.15f, 0.32f, 0.94f};
inline constexpr engine::Color kSolidPanel{0.13f, 0.15f, 0.32f, 1};
inline constexpr engine::Color kChosen{0.55f, 0.55f, 0.55f, 1};  // a chosen (disabled) button's tint, opaque
inline constexpr engine::Color kNoticeRed{0.55f, 0.16f, 0.2f, 1};
inline constexpr engine::Color kWarnText{1.0f, 0.55f, 0.5f, 1};  // warnings on dark panels and outlines
inline constexpr engine::Color kBar{0.09f, 0.1f, 0.22f, 0.88f};
inline constexpr engine::Color kPlay{1.0f, 0.55f, 0.16f, 1};
inline constexpr engine::Color kGo{0.24f, 0.74f, 0.42f, 1};
inline constexpr engine::Color kStop{0.86f, 0.3f, 0.34f, 1};
inline constexpr engine::Color kDesigns{0.18f, 0.62f, 0.86f, 1};  // also the blocks shop's own (lobby/ShopKinds)
inline constexpr engine::Color kQuiet{0.3f, 0.33f, 0.52f, 1};
inline constexpr engine::Color kLocker{0.08f, 0.07f, 0.16f, 1};
inline constexpr engine::Color kCard{0.2f, 0.24f, 0.46f, 1};
inline constexpr engine::Color kSky{0.11f, 0.12f, 0.28f, 1};  // behind everything

// Anchor points within the parent rect.
inline constexpr engine::Vec2 kCentre{0.5f, 0.5f};
inline constexpr engine::Vec2 kTop{0.5f, 1.0f};
inline constexpr engine::Vec2 kBottom{0.5f, 0.0f};
inline constexpr engine::Vec2 kTopLeft{0.0f, 1.0f};
inline constexpr engine::Vec2 kTopRight{1.0f, 1.0f};
inline constexpr engine::Vec2 kBottomLeft{0.0f, 0.0f};
inline constexpr engine::Vec2 kBottomRight{1.0f, 0.0f};

// A rect anchored at one point of its parent.
engine::RectTransform* Place(engine::SceneObject& o, engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size);
// A rect that covers its whole parent.
engine::SceneObject* Layer(engine::Scene& scene, engine::SceneObject& parent, const std::string& name);
// A layer that keeps its content clear of notches and system bars; put it
// straight under a full-screen rect (the canvas or a Layer of it).
engine::SceneObject* SafeLayer(engine::Scene& scene, engine::SceneObject& parent, const std::string& name);
// Where the object goes on a portrait screen; where it was placed so far is
// its landscape placement. Returns the object for chaining.
engine::SceneObject& SetPortrait(engine::SceneObject& o, const engine::Placement& portrait);
engine::SceneObject& SetPortrait(engine::Component& c, const engine::Placement& portrait);

// The smallest text and touch target the layouts use, in canvas units of the
// round's and lobby's canvases (720 on the short side).
inline constexpr float kMinFont = 28;
inline constexpr float kMinTouch = 92;
// A filled rounded rectangle; `blocks` stops the pointer for what lies below.
engine::SceneObject* Panel(engine::Scene& scene, engine::SceneObject& parent, const std::string& name,
                           engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size, engine::Color color,
                           float cornerRadius, bool blocks = true);
engine::TextLabel* Label(engine::Scene& scene, engine::SceneObject& parent, const std::string& name,
                         const std::string& text, engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size,
                         float fontSize, engine::Color color = kText,
                         engine::TextAlign align = engine::TextAlign::Centre, bool bold = false);
// A button with a caption label as its child.
engine::Button* MakeButton(engine::Scene& scene, engine::SceneObject& parent, const std::string& name,
                           const std::string& caption, engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size,
                           engine::Color color, float fontSize);

// A soft vertical dusk gradient with faint light streaks; tiles left to right.
std::shared_ptr<engine::Texture> BackdropTexture();

}  // namespace lobbyart
