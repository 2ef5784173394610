#include "engine/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Input.h"
#include "engine/ui/UiWalk.h"

namespace engine {
namespace uiwalk {

bool Contains(const RectTransform& r, Vec2 p) {
  Vec2 c, s;
  r.CanvasRect(c, s);
  return std::fabs(p.x - c.x) <= s.x * 0.5f && std::fabs(p.y - c.y) <= s.y * 0.5f;
}

// Whether the pointer stops at this object: an interactable control or a panel that blocks.
bool IsRaycastTarget(const SceneObject& o) {
  if (!o.GetComponent<RectTransform>()) return false;
  if (const Image* img = o.GetComponent<Image>(); img && img->raycastTarget) return true;
  const Selectable* s = o.GetComponent<Selectable>();
  return s && s->interactable && s->Enabled();
}

void HitWalk(SceneObject& o, Vec2 p, SceneObject*& best) {
  if (o.IsDestroyed() || !o.ActiveSelf()) return;
  if (IsRaycastTarget(o) && Contains(*o.GetComponent<RectTransform>(), p)) best = &o;
  for (Transform* ch : o.GetTransform().Children()) HitWalk(ch->GetObject(), p, best);
}

std::vector<Canvas*> CanvasesInDrawOrder(const Scene& scene) {
  std::vector<Canvas*> out;
  for (SceneObject* o : scene.Roots()) {
    if (o->IsDestroyed() || !o->ActiveSelf()) continue;
    if (Canvas* c = o->GetComponent<Canvas>()) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

void AppendCanvasesInDrawOrder(const Scene& scene, std::vector<Canvas*>& out) {
  const std::size_t from = out.size();
  for (SceneObject* o : scene.Roots()) {
    if (o->IsDestroyed() || !o->ActiveSelf()) continue;
    Canvas* c = o->GetComponent<Canvas>();
    if (!c) continue;
    // Insertion keeps equal orders as built: a scene has a handful of canvases.
    std::size_t i = out.size();
    out.push_back(c);
    for (; i > from && out[i - 1]->sortingOrder > c->sortingOrder; --i) out[i] = out[i - 1];
    out[i] = c;
  }
}

Selectable* ControlFor(SceneObject& hit) {
  for (Transform* t = &hit.GetTransform(); t; t = t->Parent()) {
    if (Selectable* s = t->GetObject().GetComponent<Selectable>(); s && s->IsActiveAndEnabled()) return s;
  }
  return nullptr;
}

}  // namespace uiwalk

namespace {
using namespace uiwalk;

float Positive(float v) { return v > 0.0f && std::isfinite(v) ? v : 1.0f; }
float ScreenSide(int v) { return static_cast<float>(std::max(v, 1)); }

void InputScreen(const Component& c, int& w, int& h) {
  w = 1280;
  h = 720;
  if (!c.HasObject()) return;
  const Input& in = c.GetEngine().GetInput();
  w = in.screenWidth;
  h = in.screenHeight;
}

struct LayoutPass {
  bool portrait = false;
  float scale = 1;  // canvas units to pixels
  Insets insets{};
};

// Top-down, each rect handed its parent's size as just laid out, so no rect
// walks back up to its canvas to find it.
void LayoutWalk(SceneObject& o, const LayoutPass& pass, Vec2 parentSize) {
  if (o.IsDestroyed()) return;
  if (OrientedLayout* l = o.GetComponent<OrientedLayout>()) l->Follow(pass.portrait);
  if (SafeArea* a = o.GetComponent<SafeArea>()) {
    const float k = 1.0f / pass.scale;
    a->Fit(pass.insets.left * k, pass.insets.top * k, pass.insets.right * k, pass.insets.bottom * k);
  }
  RectTransform* r = o.GetComponent<RectTransform>();
  if (r) r->FollowParentResize(parentSize);
  // What RectTransform::ParentSize gives the children.
  Vec2 size{};
  if (const Canvas* c = o.GetComponent<Canvas>()) {
    size = c->CurrentSize();
  } else if (r) {
    size = {r->sizeDelta.x + parentSize.x * (r->anchorMax.x - r->anchorMin.x),
            r->sizeDelta.y + parentSize.y * (r->anchorMax.y - r->anchorMin.y)};
  }
  for (Transform* ch : o.GetTransform().Children()) LayoutWalk(ch->GetObject(), pass, size);
}

float Inset(float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; }

bool CanvasPointFor(const Selectable& s, Vec2 screen, int w, int h, Vec2& out) {
  const RectTransform* r = s.GetObject().GetComponent<RectTransform>();
  const Canvas* c = r ? r->GetCanvas() : nullptr;
  if (!c) return false;
  out = c->ScreenToCanvas(screen, w, h);
  return true;
}

template <class F, class... Args>
void Notify(const std::vector<F>& callbacks, Args... args) {
  // A copy: a callback may rewire the control it was called from.
  const std::vector<F> calls = callbacks;
  for (const auto& f : calls) {
    if (f) f(args...);
  }
}

}  // namespace

// ---- Canvas ----

float Canvas::ScaleFactor(int screenW, int screenH) const {
  ScaleMemo& m = memo_;
  // Bitwise, so a NaN setting finds itself too.
  const bool same = m.w == screenW && m.h == screenH && m.screenMatch == screenMatch &&
                    std::memcmp(&m.reference, &referenceResolution, sizeof m.reference) == 0 &&
                    std::memcmp(&m.match, &matchWidthOrHeight, sizeof m.match) == 0;
  if (!same) {
    m.scale = WorkOutScale(screenW, screenH);
    m.w = screenW;
    m.h = screenH;
    m.reference = referenceResolution;
    m.match = matchWidthOrHeight;
    m.screenMatch = screenMatch;
  }
  return m.scale;
}

float Canvas::WorkOutScale(int screenW, int screenH) const {
  if (screenMatch == ScreenMatch::TurnAndFit) {
    const float sw = ScreenSide(screenW), sh = ScreenSide(screenH);
    const float rx = Positive(referenceResolution.x), ry = Positive(referenceResolution.y);
    const float s = std::min(std::min(sw, sh) / std::min(rx, ry), std::max(sw, sh) / std::max(rx, ry));
    return Positive(s);
  }
  const float lw = Log2(ScreenSide(screenW) / Positive(referenceResolution.x));
  const float lh = Log2(ScreenSide(screenH) / Positive(referenceResolution.y));
  const float s = Exp2(lw + (lh - lw) * matchWidthOrHeight);
  return Positive(s);
}

Vec2 Canvas::CanvasToScreen(Vec2 p, int screenW, int screenH) const {
  const float s = ScaleFactor(screenW, screenH);
  return {ScreenSide(screenW) * 0.5f + p.x * s, ScreenSide(screenH) * 0.5f + p.y * s};
}

Vec2 Canvas::ScreenToCanvas(Vec2 p, int screenW, int screenH) const {
  const float s = ScaleFactor(screenW, screenH);
  return {(p.x - ScreenSide(screenW) * 0.5f) / s, (p.y - ScreenSide(screenH) * 0.5f) / s};
}

Vec2 Canvas::Size(int screenW, int screenH) const {
  const float s = ScaleFactor(screenW, screenH);
  return {ScreenSide(screenW) / s, ScreenSide(screenH) / s};
}

Vec2 Canvas::CurrentSize() const {
  int w, h;
  InputScreen(*this, w, h);
  return Size(w, h);
}

// ---- RectTransform ----

const RectTransform::Around& RectTransform::Neighbours() const {
  Around& a = around_.value;
  const SceneObject& o = GetObject();
  const std::uint64_t structure = o.GetScene().StructureStamp();
  const Transform* parent = o.GetTransform().Parent();
  if (a.structure == structure && a.parent == parent && structure != 0) return a;
  a.structure = structure;
  a.parent = parent;
  a.ownCanvas = o.GetComponent<Canvas>();
  a.parentCanvas = parent ? parent->GetObject().GetComponent<Canvas>() : nullptr;
  a.parentRect = parent && !a.parentCanvas ? parent->GetObject().GetComponent<RectTransform>() : nullptr;
  a.nearestCanvas = nullptr;
  for (const Transform* t = &o.GetTransform(); t && !a.nearestCanvas; t = t->Parent()) {
    a.nearestCanvas = t->GetObject().GetComponent<Canvas>();
  }
  return a;
}

Vec2 RectTransform::ParentSize() const {
  if (!HasObject()) return {};
  const Around& a = Neighbours();
  if (a.parentCanvas) return a.parentCanvas->CurrentSize();
  if (a.parentRect) return a.parentRect->Size();
  return {};
}

Vec2 RectTransform::AnchorPointFor(Vec2 ps) const {
  const Vec2 mid = (anchorMin + anchorMax) * 0.5f;
  return {ps.x * (mid.x - 0.5f), ps.y * (mid.y - 0.5f)};
}

Vec2 RectTransform::AnchorPointInParent() const { return AnchorPointFor(ParentSize()); }

Vec2 RectTransform::Size() const {
  if (HasObject()) {
    if (const Canvas* c = Neighbours().ownCanvas) return c->CurrentSize();
  }
  // Anchors that meet on both axes: the size is the rect's own, whatever the
  // parent's, and there is no need to ask up the chain.
  if (anchorMax.x - anchorMin.x == 0.0f && anchorMax.y - anchorMin.y == 0.0f) return sizeDelta;
  const Vec2 ps = ParentSize();
  return {sizeDelta.x + ps.x * (anchorMax.x - anchorMin.x), sizeDelta.y + ps.y * (anchorMax.y - anchorMin.y)};
}

Vec2 RectTransform::AnchoredPosition() const {
  if (!HasObject()) return {};
  const Vec3 lp = GetTransform().LocalPosition();
  return Vec2{lp.x, lp.y} - AnchorPointInParent();
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
  if (!HasObject()) return;
  const Vec2 ps = ParentSize();
  const Vec2 a = AnchorPointFor(ps);
  Transform& t = GetTransform();
  t.SetLocalPosition({a.x + p.x, a.y + p.y, t.LocalPosition().z});
  RecordLayout(ps);
}

void RectTransform::RecordLayout(Vec2 ps) {
  layoutParent_ = GetTransform().Parent();
  layoutParentSize_ = ps;
  laidOut_ = true;
}

void RectTransform::FollowParentResize() { FollowParentResize(ParentSize()); }

void RectTransform::FollowParentResize(Vec2 ps) {
  if (!HasObject()) return;
  Transform& t = GetTransform();
  // Only a resize of the same parent moves the rect; a new parent was joined keeping the world placement.
  if (laidOut_ && layoutParent_.Get() == t.Parent() && ps != layoutParentSize_) {
    const Vec2 d = AnchorPointFor(ps) - AnchorPointFor(layoutParentSize_);
    if (d.x != 0.0f || d.y != 0.0f) t.SetLocalPosition(t.LocalPosition() + Vec3{d.x, d.y, 0});
  }
  RecordLayout(ps);
}

void RectTransform::RemapReferences(const ReferenceMap& m) { m.Remap(layoutParent_); }

void RectTransform::CanvasRect(Vec2& centre, Vec2& size) const {
  const Vec2 s = Size();
  if (!HasObject()) {
    centre = {};
    size = s;
    return;
  }
  const Vec3 p = GetTransform().Position();
  const Vec3 ws = GetTransform().WorldScale();
  centre = {p.x + offset.x, p.y + offset.y};
  size = {std::fabs(s.x * ws.x), std::fabs(s.y * ws.y)};
}

Canvas* RectTransform::GetCanvas() const { return HasObject() ? Neighbours().nearestCanvas : nullptr; }

void RectDrift::ListFields(FieldTable& t) {
  if (!HasObject()) return;
  if (RectTransform* r = GetObject().GetComponent<RectTransform>()) {
    t.Number("offsetX", &r->offset.x);
    t.Number("offsetY", &r->offset.y);
  }
}

// ---- Layout per orientation and safe areas ----

void OrientedLayout::Apply(bool portraitScreen) {
  applied_ = portraitScreen ? 1 : 0;
  if (!HasObject()) return;
  const Placement& p = portraitScreen ? portrait : landscape;
  SceneObject& o = GetObject();
  RectTransform* r = o.GetComponent<RectTransform>();
  if (!r) return;
  r->anchorMin = p.anchor;
  r->anchorMax = p.anchor;
  r->sizeDelta = p.size;
  r->SetAnchoredPosition(p.position);
  if (p.fontSize > 0) {
    if (TextLabel* label = o.GetComponent<TextLabel>()) label->fontSize = p.fontSize;
  }
}

void OrientedLayout::Follow(bool portraitScreen) {
  if (applied_ != (portraitScreen ? 1 : 0)) Apply(portraitScreen);
}

void SafeArea::Fit(float left, float top, float right, float bottom) {
  if (!HasObject()) return;
  RectTransform* r = GetObject().GetComponent<RectTransform>();
  if (!r) return;
  left = Inset(left) + margin;
  top = Inset(top) + margin;
  right = Inset(right) + margin;
  bottom = Inset(bottom) + margin;
  const Vec2 size{-(left + right), -(top + bottom)};
  const Vec2 position{(left - right) * 0.5f, (bottom - top) * 0.5f};
  if (r->anchorMin == Vec2{0, 0} && r->anchorMax == Vec2{1, 1} && r->sizeDelta == size &&
      r->AnchoredPosition() == position)
    return;
  r->anchorMin = {0, 0};
  r->anchorMax = {1, 1};
  r->sizeDelta = size;
  r->SetAnchoredPosition(position);
}

bool ScreenRectOf(const SceneObject& object, int screenW, int screenH, ScreenBox& out) {
  const RectTransform* r = object.GetComponent<RectTransform>();
  const Canvas* c = r ? r->GetCanvas() : nullptr;
  if (!c) return false;
  Vec2 centre, size;
  r->CanvasRect(centre, size);
  const float s = c->ScaleFactor(screenW, screenH);
  const Vec2 mid = c->CanvasToScreen(centre, screenW, screenH);
  out.w = size.x * s;
  out.h = size.y * s;
  out.x = mid.x - out.w * 0.5f;
  out.y = ScreenSide(screenH) - (mid.y + out.h * 0.5f);
  return true;
}

bool IsDrawn(const SceneObject& object) {
  if (object.IsDestroyed() || !object.ActiveInHierarchy()) return false;
  const RectTransform* r = object.GetComponent<RectTransform>();
  const Canvas* c = r ? r->GetCanvas() : nullptr;
  if (!c || !c->GetObject().ActiveInHierarchy() || &c->GetObject() == &object) return false;
  if (object.GetComponent<Slider>() || object.GetComponent<Toggle>()) return true;
  if (const Image* img = object.GetComponent<Image>(); img && img->color.a > 0.0f) return true;
  if (const TextLabel* label = object.GetComponent<TextLabel>(); label && !label->text.empty() && label->color.a > 0.0f)
    return true;
  // A button without an image is drawn in the default fill.
  return object.GetComponent<Button>() && !object.GetComponent<Image>();
}

// ---- Controls ----

void Selectable::PointerDown(Vec2) {
  pressed_ = true;
  hovered_ = true;
}

void Selectable::PointerDrag(Vec2) {}

void Selectable::PointerUp(Vec2, bool) {
  pressed_ = false;
  hovered_ = false;
}

Color Button::CurrentColor() const {
  if (!interactable) return disabledColor;
  return pressed_ && hovered_ ? pressedColor : normalColor;
}

void Button::Click() {
  if (!interactable || !IsActiveAndEnabled()) return;
  Notify(onClick);
}

void Button::PointerUp(Vec2 canvasPoint, bool inside) {
  Selectable::PointerUp(canvasPoint, inside);
  if (inside) Click();
}

float Slider::Clamp(float v) const {
  if (std::isnan(v)) return value_;
  if (wholeNumbers) v = std::nearbyint(v);
  if (v < minValue) v = minValue;
  if (v > maxValue) v = maxValue;
  return v;
}

void Slider::SetValue(float v) {
  const float nv = Clamp(v);
  if (nv == value_) return;
  value_ = nv;
  Notify(onValueChanged, nv);
}

void Slider::SetValueWithoutNotify(float v) { value_ = Clamp(v); }

void Slider::SetMinValue(float v) {
  minValue = v;
  SetValue(value_);
}

void Slider::SetMaxValue(float v) {
  maxValue = v;
  SetValue(value_);
}

float Slider::NormalisedValue() const {
  const float range = maxValue - minValue;
  if (!(range > 0.0f)) return 0.0f;
  return std::clamp((value_ - minValue) / range, 0.0f, 1.0f);
}

void Slider::SetFromPointer(Vec2 p) {
  if (!interactable || !HasObject()) return;
  const RectTransform* r = GetObject().GetComponent<RectTransform>();
  if (!r) return;
  Vec2 c, s;
  r->CanvasRect(c, s);
  if (!(s.x > 0.0f)) return;
  const float t = std::clamp((p.x - (c.x - s.x * 0.5f)) / s.x, 0.0f, 1.0f);
  SetValue(minValue + t * (maxValue - minValue));
}

void Slider::PointerDown(Vec2 canvasPoint) {
  Selectable::PointerDown(canvasPoint);
  SetFromPointer(canvasPoint);
}

void Slider::PointerDrag(Vec2 canvasPoint) { SetFromPointer(canvasPoint); }

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  Notify(onValueChanged, on);
}

void Toggle::PointerUp(Vec2 canvasPoint, bool inside) {
  Selectable::PointerUp(canvasPoint, inside);
  if (inside && interactable && IsActiveAndEnabled()) SetIsOn(!isOn_);
}

TextLabel* FindTextLabel(SceneObject& object) { return object.GetComponentInChildren<TextLabel>(true); }

// ---- UiSystem ----

// The objects a layout walks (in walk order) and the values it read, as of
// the last layout this system ran.
static LayoutPass PassFor(const Canvas& c) {
  int w, h;
  InputScreen(c, w, h);
  LayoutPass pass;
  pass.portrait = Canvas::IsPortrait(w, h);
  pass.scale = c.ScaleFactor(w, h);
  if (c.HasObject()) pass.insets = c.GetEngine().GetInput().safeArea;
  return pass;
}

// The objects a layout walks (in walk order) and the values it read, as of
// the last layout this system ran.
struct UiSystem::LayoutCache {
  struct Node {
    SceneObject* object = nullptr;
    RectTransform* rect = nullptr;
    SafeArea* safe = nullptr;
    OrientedLayout* oriented = nullptr;
    Canvas* canvas = nullptr;
    Canvas* root = nullptr;  // the root canvas whose pass lays it out
    std::size_t end = 0;     // one past its last descendant in `nodes`
    std::size_t from = 0;    // its values in `inputs`
  };
  const Scene* scene = nullptr;
  std::uint64_t structure = 0;
  std::vector<SceneObject*> roots;  // root canvases, shown or not
  std::vector<Node> nodes;
  static constexpr std::size_t kScreenValues = 6;  // the screen's size and its safe area
  std::size_t head = 0;                            // values before the first node's: screen, safe area, roots shown
  std::size_t rowSize = 0;                         // all values
  std::vector<float> inputs;
  std::vector<float> scratch;

  void Collect(Scene& s) {
    scene = &s;
    structure = s.StructureStamp();
    roots.clear();
    nodes.clear();
    for (SceneObject* o : s.Roots()) {
      if (Canvas* c = o->IsDestroyed() ? nullptr : o->GetComponent<Canvas>()) {
        roots.push_back(o);
        CollectWalk(*o, c);
      }
    }
    head = kScreenValues + roots.size();
    rowSize = head;
    for (Node& n : nodes) {
      n.from = rowSize;
      rowSize += ValuesOf(n);
    }
  }
  void CollectWalk(SceneObject& o, Canvas* root) {
    if (o.IsDestroyed()) return;
    Node n{&o,
           o.GetComponent<RectTransform>(),
           o.GetComponent<SafeArea>(),
           o.GetComponent<OrientedLayout>(),
           o.GetComponent<Canvas>(),
           root};
    const std::size_t at = nodes.size();
    if (n.rect || n.safe || n.oriented || n.canvas) nodes.push_back(n);
    for (Transform* ch : o.GetTransform().Children()) CollectWalk(ch->GetObject(), root);
    if (at < nodes.size()) nodes[at].end = nodes.size();
  }
  // Everything the layout reads, in one row of numbers. Where each node's
  // values sit is fixed by the structure, worked out as it is collected.
  void Gather(const Input& in, std::vector<float>& out) const {
    out.resize(rowSize);
    float* row = out.data();
    const float screen[] = {static_cast<float>(in.screenWidth),
                            static_cast<float>(in.screenHeight),
                            in.safeArea.left,
                            in.safeArea.top,
                            in.safeArea.right,
                            in.safeArea.bottom};
    std::copy(std::begin(screen), std::end(screen), row);
    for (std::size_t i = 0; i < roots.size(); ++i) row[kScreenValues + i] = roots[i]->ActiveSelf() ? 1.0f : 0.0f;
    for (const Node& n : nodes) Write(n, row + n.from);
  }
  static std::size_t ValuesOf(const Node& n) {
    return (n.canvas ? 4 : 0) + (n.rect ? (n.safe ? 9 : 6) : 0) + (n.oriented ? 1 : 0);
  }
  static void Write(const Node& n, float* at) {
    if (const Canvas* c = n.canvas) {
      *at++ = c->referenceResolution.x;
      *at++ = c->referenceResolution.y;
      *at++ = c->matchWidthOrHeight;
      *at++ = static_cast<float>(c->screenMatch);
    }
    if (const RectTransform* r = n.rect) {
      *at++ = r->anchorMin.x;
      *at++ = r->anchorMin.y;
      *at++ = r->anchorMax.x;
      *at++ = r->anchorMax.y;
      *at++ = r->sizeDelta.x;
      *at++ = r->sizeDelta.y;
      if (n.safe) {
        const Vec3 p = r->GetTransform().LocalPosition();
        *at++ = n.safe->margin;
        *at++ = p.x;
        *at++ = p.y;
      }
    }
    if (n.oriented) *at = static_cast<float>(n.oriented->applied_);
  }
  // After a subtree was laid out: its nodes' values again, in place.
  void Regather(std::size_t first, std::size_t end, std::vector<float>& row) const {
    for (std::size_t i = first; i < end; ++i) Write(nodes[i], row.data() + nodes[i].from);
  }
  std::vector<std::pair<std::size_t, std::size_t>> laidOut;  // node ranges of this frame's subtree layouts
  // Bitwise, so a NaN somewhere compares equal to itself.
  static bool Same(const std::vector<float>& a, const std::vector<float>& b, std::size_t from, std::size_t to) {
    return std::memcmp(a.data() + from, b.data() + from, (to - from) * sizeof(float)) == 0;
  }
  // The first value from `from` on that differs (bitwise), or a.size(); the rows are as long.
  static std::size_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b, std::size_t from) {
    if (Same(a, b, from, a.size())) return a.size();
    while (from < a.size() && std::memcmp(&a[from], &b[from], sizeof(float)) == 0) ++from;
    return from;
  }
  // The node whose values hold this one, searching from node `first` on.
  std::size_t NodeHolding(std::size_t value, std::size_t first) const {
    auto it = std::upper_bound(nodes.begin() + static_cast<std::ptrdiff_t>(first), nodes.end(), value,
                               [](std::size_t v, const Node& n) { return v < n.from; });
    return static_cast<std::size_t>(it - nodes.begin()) - 1;
  }
};

bool UiSystem::LayoutIfChanged(Scene& scene) {
  LayoutCache& c = *cache_;
  const Input& in = scene.GetEngine().GetInput();
  if (c.scene != &scene || c.structure != scene.StructureStamp()) {
    c.Collect(scene);
    c.inputs.clear();  // a new structure always lays out in full
  }
  std::vector<float>& now = c.scratch;
  c.Gather(in, now);
  bool full = c.inputs.size() != now.size() || !LayoutCache::Same(now, c.inputs, 0, c.head);
  bool ran = full;
  c.laidOut.clear();
  // A rect's own settings move only what lies inside it (and a safe area or a
  // turning rect itself): lay out just those subtrees, unless a canvas changed.
  for (std::size_t i = 0; !full && i < c.nodes.size();) {
    // Straight to the node of the next value that changed, if any.
    const std::size_t at = LayoutCache::FirstDifference(now, c.inputs, c.nodes[i].from);
    if (at == now.size()) break;
    i = c.NodeHolding(at, i);
    const LayoutCache::Node& n = c.nodes[i];
    if (n.canvas) {
      full = true;
      break;
    }
    ran = true;
    if (n.root->GetObject().ActiveSelf()) {
      const Vec2 ps = n.rect ? n.rect->ParentSize() : Vec2{};
      LayoutWalk(*n.object, PassFor(*n.root), ps);
    }
    c.laidOut.push_back({i, n.end});
    i = n.end;  // its subtree was laid out with it
  }
  if (full) Layout(scene);
  if (!ran && !full) return false;
  // The layout moves and sizes rects itself; what it leaves is the new baseline.
  if (c.structure != scene.StructureStamp()) {
    c.scene = nullptr;
  } else if (full) {
    c.Gather(in, c.inputs);
  } else {
    // Only the subtrees laid out can differ from what was just gathered.
    std::swap(c.inputs, now);
    for (const auto& [first, end] : c.laidOut) c.Regather(first, end, c.inputs);
  }
  return true;
}

UiSystem::UiSystem() : cache_(std::make_unique<LayoutCache>()), nav_(std::make_unique<FocusState>()) {}
UiSystem::~UiSystem() = default;

void UiSystem::Layout(Scene& scene) {
  // A canvas is a root: no parent.
  for (Canvas* c : CanvasesInDrawOrder(scene)) LayoutWalk(c->GetObject(), PassFor(*c), {});
}

SceneObject* UiSystem::HitTest(Scene& scene, Vec2 screenPoint, int screenW, int screenH) const {
  SceneObject* best = nullptr;
  for (Canvas* c : CanvasesInDrawOrder(scene))
    HitWalk(c->GetObject(), c->ScreenToCanvas(screenPoint, screenW, screenH), best);
  return best;
}

bool UiSystem::ScreenCentre(SceneObject& object, Vec2& out, int screenW, int screenH) const {
  const RectTransform* r = object.GetComponent<RectTransform>();
  const Canvas* c = r ? r->GetCanvas() : nullptr;
  if (!c) return false;
  Vec2 centre, size;
  r->CanvasRect(centre, size);
  out = c->CanvasToScreen(centre, screenW, screenH);
  return true;
}

void UiSystem::ProcessInput(Scene& scene, const Input& input) {
  LayoutIfChanged(scene);
  const bool down = input.PointerDown();
  // The overlay's system runs first each frame and keeps the key focus for
  // both scenes, the overlay on top; while paused only the overlay lives.
  Engine& e = scene.GetEngine();
  if (this == &e.OverlayUi()) {
    Scene* below = e.Paused() ? nullptr : &e.CurrentScene();
    // A command in a scene's first frame finds its controls where they will be drawn.
    if (below && !input.NavActions().empty()) e.Ui().LayoutIfChanged(*below);
    Navigate(below, e.Overlay(), input.NavActions(), down && !wasDown_);
  }
  Vec2 pos = lastPointer_;
  if (input.deviceType == DeviceType::Desktop || !input.RawTouches().empty()) pos = input.PointerPosition();
  lastPointer_ = pos;
  const int w = input.screenWidth, h = input.screenHeight;

  if (down && !wasDown_) {
    captured_ = nullptr;
    pressHeld_ = false;
    SceneObject* hit = HitTest(scene, pos, w, h);
    Selectable* s = hit ? ControlFor(*hit) : nullptr;
    Vec2 cp;
    if (s && s->interactable && CanvasPointFor(*s, pos, w, h, cp)) {
      captured_ = s;
      pressHeld_ = true;
      s->PointerDown(cp);
    }
  } else if (down) {
    Selectable* s = captured_.Get();
    Vec2 cp;
    if (s && !s->IsDestroyed() && CanvasPointFor(*s, pos, w, h, cp)) {
      s->hovered_ = Contains(*s->GetObject().GetComponent<RectTransform>(), cp);
      s->PointerDrag(cp);
    }
  } else if (wasDown_) {
    Selectable* s = captured_.Get();
    if (s && !s->IsDestroyed()) {
      Vec2 cp = pos;
      // Off its canvas now (moved away meanwhile): the release cannot be inside.
      const bool onCanvas = CanvasPointFor(*s, pos, w, h, cp);
      const bool inside =
          onCanvas && s->GetObject().ActiveInHierarchy() && Contains(*s->GetObject().GetComponent<RectTransform>(), cp);
      s->PointerUp(cp, inside);
    }
    captured_ = nullptr;
    pressHeld_ = false;
  }
  wasDown_ = down;
}

}  // namespace engine
