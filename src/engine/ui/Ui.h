// Canvas UI, headless: rects with anchored positions, labels, images,
// buttons, sliders and toggles, hit-testing from the pointer, and a key
// focus that menu commands (NavAction) move over the controls.
//
// Layout: the canvas object sits at the world origin and its space is measured
// in reference pixels with (0, 0) at the canvas centre. A rect's transform
// local position is its anchor point in the parent rect plus its anchored
// position, so world positions of canvas objects are canvas coordinates.
// Every rect's pivot is its centre. A canvas is a root object (no parent).
// Draw order, and so what lies on top: canvases by sorting order, then
// depth first (a parent before its children, earlier siblings first).
//
// Window shapes: a scene declares, per object, where it goes in landscape and
// in portrait (OrientedLayout), and which layers keep their content clear of
// notches and system bars (SafeArea). The UI system applies both whenever the
// screen changes; game code never looks at the window's shape.
#pragma once

#include <cstdint>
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
class Engine;
enum class NavAction;

// How a canvas maps its reference resolution onto the screen.
enum class ScreenMatch {
  Blend,  // matchWidthOrHeight blends width fit and height fit
  // The reference turns with the screen and fits inside it: its short side
  // against the screen's short side, its long side against the long side,
  // whichever is tighter. Phones in either hand and wide desktops alike get
  // at least the reference's short side in canvas units, so text and touch
  // targets keep the same share of the short side on every shape.
  TurnAndFit
};

class Canvas : public ComponentOf<Canvas> {
 public:
  Vec2 referenceResolution{1280, 720};
  int sortingOrder = 0;
  float matchWidthOrHeight = 0.5f;  // 0: fit the width, 1: fit the height, blended in log space
  ScreenMatch screenMatch = ScreenMatch::Blend;
  // Canvas units to screen pixels: blends width and height fit.
  float ScaleFactor(int screenW, int screenH) const;
  Vec2 CanvasToScreen(Vec2 canvasPoint, int screenW, int screenH) const;
  Vec2 ScreenToCanvas(Vec2 screenPoint, int screenW, int screenH) const;
  // The canvas's own size in canvas units for a screen of this size.
  Vec2 Size(int screenW, int screenH) const;
  // Size for the engine's input screen size.
  Vec2 CurrentSize() const;
  // Portrait while the screen is taller than wide; a square counts as landscape.
  static bool IsPortrait(int screenW, int screenH) { return screenH > screenW; }

 private:
  // The last scale worked out and what it was worked out from: the layout and
  // the overlays ask many times a frame, and the blend takes a log and an exp.
  struct ScaleMemo {
    int w = -1, h = -1;
    Vec2 reference{};
    float match = 0;
    ScreenMatch screenMatch = ScreenMatch::Blend;
    float scale = 1;
  };
  float WorkOutScale(int screenW, int screenH) const;
  mutable ScaleMemo memo_;
};

class RectTransform : public ComponentOf<RectTransform> {
 public:
  RectTransform() = default;
  RectTransform(const RectTransform& o) = default;

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};  // size when anchors meet; else added to the stretched size
  // Drawn (and hit) this far from where the layout puts it, in canvas units:
  // a drift that clips animate through RectDrift. Children do not follow.
  Vec2 offset{0, 0};

  // Set the anchors before the anchored position: changing them moves the
  // anchored position, not the rect.
  Vec2 AnchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);
  // Size of the rect in its own (unscaled) units.
  Vec2 Size() const;
  // Centre and size in canvas units, with every parent's scale applied.
  void CanvasRect(Vec2& centre, Vec2& size) const;
  Canvas* GetCanvas() const;  // the nearest canvas on this object or above

  // When the parent's size changed since the last layout (a window of another
  // shape), moves the rect with its anchor point so its anchored position stays.
  void FollowParentResize();
  // The same with the parent's size already known (as ParentSize gives it).
  void FollowParentResize(Vec2 parentSize);
  void RemapReferences(const ReferenceMap& m) override;

 private:
  friend class UiSystem;
  Vec2 AnchorPointInParent() const;
  Vec2 AnchorPointFor(Vec2 parentSize) const;
  Vec2 ParentSize() const;
  void RecordLayout(Vec2 parentSize);

  // The parent and its size that the local position was last laid out against.
  Handle<Transform> layoutParent_;
  Vec2 layoutParentSize_{};
  bool laidOut_ = false;

  // The canvas and rect components around this one, looked up once per
  // structure of the scene (a component added or gone, a new parent): sizes
  // are asked up the chain many times a frame. A copy starts without them.
  struct Around {
    std::uint64_t structure = 0;
    const Transform* parent = nullptr;
    const Canvas* ownCanvas = nullptr;
    const Canvas* parentCanvas = nullptr;
    const RectTransform* parentRect = nullptr;
    Canvas* nearestCanvas = nullptr;
  };
  struct AroundMemo {
    AroundMemo() = default;
    AroundMemo(const AroundMemo&) {}
    AroundMemo& operator=(const AroundMemo&) { return *this; }
    Around value;
  };
  const Around& Neighbours() const;
  mutable AroundMemo around_;
};

// Where a rect sits in its parent: an anchor point (0..1 in each axis), the
// anchored position from it and the rect's size, all in canvas units. A
// fontSize above 0 also sets the size of a text label on the same object.
struct Placement {
  Vec2 anchor{0.5f, 0.5f};
  Vec2 position{0, 0};
  Vec2 size{100, 100};
  float fontSize = 0;
};

// Two placements of one rect, one per orientation. The UI system applies the
// one for the screen's orientation on the first layout and again whenever the
// orientation flips; in between, anchors carry the rect along with resizes.
// Declare it in the scene builder beside the object:
//   auto* b = MakeButton(..., kBottom, {-300, 86}, {260, 96}, ...);   // landscape
//   SetPortrait(*b, {kBottom, {0, 420}, {460, 100}});                // portrait
class OrientedLayout : public ComponentOf<OrientedLayout> {
 public:
  Placement landscape, portrait;
  // Puts the rect where the orientation says (and remembers it was done).
  void Apply(bool portraitScreen);
  // Applies when this orientation is not the one last applied.
  void Follow(bool portraitScreen);

 private:
  friend class UiSystem;
  int applied_ = -1;  // -1 never, 0 landscape, 1 portrait
};

// Keeps a rect that fills its parent clear of the screen's unsafe edges
// (engine::Input::safeArea), converted to canvas units. Give it to a layer
// straight under a full-screen rect; put controls and texts inside it while
// backdrops and dimmers stay on the full screen.
class SafeArea : public ComponentOf<SafeArea> {
 public:
  float margin = 0;  // canvas units of extra room on every side
  // Insets in canvas units from each edge of the parent.
  void Fit(float left, float top, float right, float bottom);
};

// Lets clips drive a rect's offset: the number fields "offsetX" and "offsetY".
class RectDrift : public BehaviourOf<RectDrift> {
 public:
  void ListFields(FieldTable& t) override;
};

enum class TextAlign { Left, Centre, Right };

class TextLabel : public ComponentOf<TextLabel> {
 public:
  std::string text;
  Color color{1, 1, 1, 1};
  float fontSize = 32;  // canvas units
  TextAlign alignment = TextAlign::Centre;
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
  Selectable(const Selectable& o)
      : Behaviour(o), interactable(o.interactable), navigable(o.navigable), back(o.back), spokenName(o.spokenName) {}
  bool IsA(ComponentType type) const override { return type == TypeKey<Selectable>() || Behaviour::IsA(type); }
  bool interactable = true;
  // Reached by the key focus. Off for controls whose keys mean something else
  // where they stand (a round's pause button: Space drops blocks there).
  bool navigable = true;
  // The control the Back command presses while its panel is the topmost one
  // open: a shop's close button, a dialog's cancel, a menu's resume.
  bool back = false;
  // What assistive technology says when the focus lands here; empty: the
  // visible text, or for a picture-only control a name made from the object's.
  std::string spokenName;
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
  // Callbacks are wired per object, not copied.
  Button(const Button& o)
      : ComponentOf(o), normalColor(o.normalColor), pressedColor(o.pressedColor), disabledColor(o.disabledColor) {}
  std::vector<std::function<void()>> onClick;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.6f, 0.6f, 0.6f, 0.6f};
  // The tint to draw with: disabled, pressed (while the pointer is over it) or normal.
  Color CurrentColor() const;
  // Runs the click callbacks if interactable, enabled and active.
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
  // Change the range and clamp the value into it (calling back when it moves).
  void SetMinValue(float v);
  void SetMaxValue(float v);
  float Value() const { return value_; }
  // Rounds when whole numbers, then clamps to [min, max] (max wins if it lies
  // below min); calls back when the value changes. NaN changes nothing.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float NormalisedValue() const;
  void PointerDown(Vec2 canvasPoint) override;
  void PointerDrag(Vec2 canvasPoint) override;

 private:
  float Clamp(float v) const;
  // The pointer's x across the slider's rect, left edge min, right edge max.
  void SetFromPointer(Vec2 canvasPoint);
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

// Screen rectangle of a canvas object in window pixels, origin top-left, y
// down: x, y, width, height. False without a rect on a canvas.
struct ScreenBox {
  float x = 0, y = 0, w = 0, h = 0;
};
bool ScreenRectOf(const SceneObject& object, int screenW, int screenH, ScreenBox& out);
// Whether the player can see the object: active in the hierarchy, on an active
// canvas, and showing something that is not fully transparent (a panel, a
// control, or a label with text).
bool IsDrawn(const SceneObject& object);

// The control the key focus is on, and whether its ring shows (from the
// first menu command until the next pointer press). Null when nothing is focused.
Selectable* FocusedControl(Engine& engine);
bool FocusRingShown(Engine& engine);
// The words said for a control when the focus lands on it.
std::string SpokenLabel(const Selectable& control);

// Routes the pointer to the topmost active, interactable control under it.
// A press goes to the control under it (or the control that holds what is
// hit, such as a button's icon); drags and the release go to that control.
//
// Menu commands move a key focus over the controls a pointer could press
// right now (shown, interactable, navigable and not covered: an open panel
// that blocks the pointer keeps the focus inside it), across the current
// scene and the overlay. Next and Previous walk them in reading order (rows
// top to bottom, each left to right), arrows go to the nearest one that way
// (Left and Right step a focused slider), Press clicks the focused control as
// the pointer would, Back presses the topmost back control that was already
// on screen the frame before. The first command after a pointer press only
// shows the ring. A focused control that goes away hands the focus back to
// the one that had it before (a closed panel's opener) or to its nearest.
// The overlay's system keeps the focus for both scenes.
class UiSystem {
 public:
  UiSystem();
  ~UiSystem();
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // Called once per frame by the engine; lays the canvases out first when
  // anything the layout reads changed (see LayoutIfChanged).
  void ProcessInput(Scene& scene, const Input& input);
  // Moves anchored rects after a change of the screen's shape (see FollowParentResize).
  static void Layout(Scene& scene);
  // Layout, skipped when nothing it reads changed since this system last ran
  // it: the screen and safe area, the scene's objects and components, and each
  // canvas's and rect's settings (anchors, sizes, safe-area margins and places,
  // orientation applied). Those are read through pointers kept while the
  // scene's structure stays the same. True when the layout ran.
  bool LayoutIfChanged(Scene& scene);
  // The topmost active raycast target under a screen point (a control, or a panel that blocks).
  SceneObject* HitTest(Scene& scene, Vec2 screenPoint, int screenW, int screenH) const;
  // Screen centre of an object's rect, for scripted clicks. False without a rect on a canvas.
  bool ScreenCentre(SceneObject& object, Vec2& out, int screenW, int screenH) const;
  // True while a press that began on a control is held (the game then ignores
  // it), also when the control went away meanwhile.
  bool PointerCaptured() const { return pressHeld_; }

  // Key focus (kept by the overlay's system; see FocusedControl).
  Selectable* Focused() const { return focus_.Get(); }
  bool RingShown() const { return ringShown_ && focus_.Get(); }
  // Applies this frame's menu commands to the controls of the scene (none
  // while paused) and of the overlay above it. Engine frames call it through
  // ProcessInput; once warmed up it allocates nothing while no command comes.
  void Navigate(Scene* scene, Scene& overlay, const std::vector<NavAction>& actions, bool pointerPressed);

 private:
  struct LayoutCache;
  struct FocusState;
  void FocusOn(Selectable* s, bool say);
  std::unique_ptr<LayoutCache> cache_;
  Handle<Selectable> focus_;
  bool ringShown_ = false;
  std::unique_ptr<FocusState> nav_;
  Handle<Selectable> captured_;
  bool wasDown_ = false;
  bool pressHeld_ = false;
  Vec2 lastPointer_{};  // a touch that ended may leave no position behind
};

}  // namespace engine
