// Canvas UI, headless: rects with anchored positions, labels, images,
// buttons, sliders and toggles, and hit-testing from the pointer.
//
// Layout: the canvas object sits at the world origin and its space is measured
// in reference pixels with (0, 0) at the canvas centre. A rect's transform
// local position is its anchor point in the parent rect plus its anchored
// position, so world positions of canvas objects are canvas coordinates.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class SceneObject;
class Scene;
class Input;
class Texture;

class Canvas : public ComponentOf<Canvas> {
 public:
  Vec2 referenceResolution{1280, 720};
  int sortingOrder = 0;
  // Canvas units to screen pixels: blends width and height fit.
  float ScaleFactor(int screenW, int screenH) const;
  Vec2 CanvasToScreen(Vec2 canvasPoint, int screenW, int screenH) const;
  Vec2 ScreenToCanvas(Vec2 screenPoint, int screenW, int screenH) const;
  // The canvas's own size in canvas units for a screen of this size.
  Vec2 Size(int screenW, int screenH) const;
};

class RectTransform : public ComponentOf<RectTransform> {
 public:
  RectTransform() = default;
  RectTransform(const RectTransform& o) = default;

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};  // size when anchors meet; else added to the stretched size

  Vec2 AnchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);
  // Size of the rect in its own (unscaled) units.
  Vec2 Size() const;
  // Centre and size in canvas units, with every parent's scale applied.
  void CanvasRect(Vec2& centre, Vec2& size) const;
  Canvas* GetCanvas() const;

 private:
  Vec2 AnchorPointInParent() const;
  Vec2 ParentSize() const;
};

enum class TextAlign { Left, Center, Right };

class TextLabel : public ComponentOf<TextLabel> {
 public:
  std::string text;
  Color color{1, 1, 1, 1};
  float fontSize = 32;  // canvas units
  TextAlign alignment = TextAlign::Center;
  bool bold = false;
  Color outline{0, 0, 0, 0};  // alpha 0: none
};

// A panel or picture: a filled rounded rectangle, optionally textured.
class Image : public ComponentOf<Image> {
 public:
  Color color{1, 1, 1, 1};
  std::shared_ptr<Texture> texture;
  float cornerRadius = 0;
  bool raycastTarget = true;  // blocks the pointer for what lies below
};

// Base of the controls that take the pointer.
class Selectable : public Behaviour {
 public:
  Selectable() = default;
  Selectable(const Selectable& o) : Behaviour(o), interactable(o.interactable) {}
  bool interactable = true;
  bool IsPressed() const { return pressed_; }
  bool IsHovered() const { return hovered_; }
  // Pointer events from the canvas system.
  virtual void PointerDown(Vec2 canvasPoint);
  virtual void PointerDrag(Vec2 canvasPoint);
  virtual void PointerUp(Vec2 canvasPoint, bool inside);

 protected:
  bool pressed_ = false;
  bool hovered_ = false;
  friend class UiSystem;
};

class Button : public ComponentOf<Button, Selectable> {
 public:
  Button() = default;
  Button(const Button& o) : ComponentOf(o) {}  // callbacks are wired per object, not copied
  std::vector<std::function<void()>> onClick;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.6f, 0.6f, 0.6f, 0.6f};
  // Runs the click callbacks if interactable.
  void Click();
  void PointerUp(Vec2 canvasPoint, bool inside) override;
};

class Slider : public ComponentOf<Slider, Selectable> {
 public:
  Slider() = default;
  Slider(const Slider& o)
      : ComponentOf(o), minValue(o.minValue), maxValue(o.maxValue), wholeNumbers(o.wholeNumbers), value_(o.value_) {}
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  std::vector<std::function<void(float)>> onValueChanged;
  float Value() const { return value_; }
  // Clamps to [min, max] (rounds when whole numbers); calls back when the value changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float NormalizedValue() const;
  void PointerDown(Vec2 canvasPoint) override;
  void PointerDrag(Vec2 canvasPoint) override;

 private:
  float Clamp(float v) const;
  float value_ = 0;
};

class Toggle : public ComponentOf<Toggle, Selectable> {
 public:
  Toggle() = default;
  Toggle(const Toggle& o) : ComponentOf(o), isOn_(o.isOn_) {}
  std::vector<std::function<void(bool)>> onValueChanged;
  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on);  // calls back when it changes
  void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
  void PointerUp(Vec2 canvasPoint, bool inside) override;

 private:
  bool isOn_ = false;
};

// First text label on the object or among its descendants.
TextLabel* FindTextLabel(SceneObject& object);

// Routes the pointer to the topmost active, interactable control under it.
class UiSystem {
 public:
  // Called once per frame by the engine.
  void ProcessInput(Scene& scene, const Input& input);
  // The topmost active raycast target under a screen point (a control, or a panel that blocks).
  SceneObject* HitTest(Scene& scene, Vec2 screenPoint, int screenW, int screenH) const;
  // Screen centre of an object's rect, for scripted clicks.
  bool ScreenCentre(SceneObject& object, Vec2& out, int screenW, int screenH) const;
  // True while a press that began on a control is held (the game then ignores it).
  bool PointerCaptured() const { return captured_ != nullptr; }

 private:
  Handle<Selectable> captured_;
  bool wasDown_ = false;
};

}  // namespace engine
