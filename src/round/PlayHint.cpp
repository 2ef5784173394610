#include "round/PlayHint.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/text/Text.h"
#include "engine/ui/Ui.h"
#include "round/GameMain.h"
#include "state/RoundState.h"

using engine::SceneObject;

namespace {

constexpr engine::Color kPriceColor{1, 1, 1, 1};
constexpr engine::Color kCappedColor{1.0f, 0.32f, 0.28f, 1};

void Show(const engine::Handle<engine::SceneObject>& o, bool on) {
  if (o && o->ActiveSelf() != on) o->SetActive(on);
}

}  // namespace

// The rect of the layer the overlay's pieces sit in (the safe area), in canvas
// units; the pieces share it, so a frame works it out once.
struct PlayHint::Layer {
  const engine::Transform* parent = nullptr;
  bool asked = false, ok = false;
  engine::Vec2 centre, size;
};

namespace {

bool RoomOf(const engine::SceneObject& o, engine::Vec2& centre, engine::Vec2& size, PlayHint::Layer& layer) {
  const engine::Transform* parent = o.GetTransform().Parent();
  if (!layer.asked || layer.parent != parent) {
    layer.asked = true;
    layer.parent = parent;
    const auto* rect = parent ? parent->GetObject().GetComponent<engine::RectTransform>() : nullptr;
    layer.ok = rect && rect->GetCanvas();
    if (layer.ok) rect->CanvasRect(layer.centre, layer.size);
  }
  centre = layer.centre;
  size = layer.size;
  return layer.ok;
}

// One line that fits its layer across: on narrow (portrait) screens the rect
// narrows and the font shrinks with it.
void FitLine(engine::SceneObject* o, engine::TextLabel* label, float fontSize, float lineWidth,
             PlayHint::Layer& layer) {
  auto* rect = o ? o->GetComponent<engine::RectTransform>() : nullptr;
  if (!label || !rect) return;
  engine::Vec2 centre, size;
  const float room = RoomOf(*o, centre, size, layer) ? size.x - 40 : lineWidth;
  const float width = std::clamp(room, 1.0f, lineWidth);
  label->fontSize = fontSize * width / lineWidth;
  if (auto* own = label->GetObject().GetComponent<engine::RectTransform>()) own->sizeDelta.x = width;
}

// The round's event texts (streak, money back, multipliers, milestones) drift
// across the middle of the HUD: a copy of one is showing.
bool EventTextShown(const GameMain& g) {
  const engine::SceneObject* canvas = g.canvas_o.Get();
  if (!canvas) return false;
  for (const engine::Transform* child : canvas->GetTransform().Children()) {
    const engine::SceneObject& o = child->GetObject();
    if (o.ActiveSelf() && !o.IsDestroyed() && o.GetComponent<engine::RectDrift>()) return true;
  }
  return false;
}

// Room at the top of the layer that the HUD's pills and the pause button take.
constexpr float kHudBand = 150;

float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// The object's picture and those of its children fade together.
void SetAlpha(engine::SceneObject* o, float a) {
  if (!o) return;
  if (auto* img = o->GetComponent<engine::Image>()) img->color.a = a;
  for (engine::Transform* child : o->GetTransform().Children()) {
    if (auto* img = child->GetObject().GetComponent<engine::Image>()) img->color.a = a;
  }
}

}  // namespace

int PlayHint::Landings() {
  const std::string v = engine::Preferences::GetString(landingsKey, "0");
  int n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  return ec == std::errc() && end == v.data() + v.size() && n > 0 ? n : 0;
}

bool PlayHint::PriceShown() const { return price_t && price_t->GetObject().ActiveSelf(); }

void PlayHint::StepAside() {
  Show(hint_o, false);
  Show(nudge_o, false);
  Show(tip_o, false);
}

void PlayHint::RemapReferences(const engine::ReferenceMap& m) {
  m.Remap(game);
  m.Remap(hint_o);
  m.Remap(hand_o);
  m.Remap(trail_o);
  m.Remap(nudge_o);
  m.Remap(tip_o);
  m.Remap(price_t);
  m.Remap(hintLabel_);
}

void PlayHint::OnFrame() {
  RoundState& round = RoundOf(GetEngine());
  GameMain* g = game.Get();
  if (!g) return;
  if (!watching_) {
    // The round's set-up has run by now: the starting block is the top.
    watching_ = true;
    lastTop_ = round.gameMain.oldcube_o.Get();
    landings_ = Landings();
    lastThrown_ = g->thrownAway;
  }
  CountLandings();

  const float dt = GetEngine().GetTime().deltaTime;
  if (g->thrownAway != lastThrown_) {
    lastThrown_ = g->thrownAway;
    nudgeLeft_ = nudgeSeconds;
  }
  // The pause menu covers the round; its lines would show around the menu's box.
  const bool over = round.RoundOver() || GetEngine().Paused();
  const bool inHand = g->currentCube_o.Alive();
  // Drawing a block again is the answer the nudge asked for.
  nudgeLeft_ = inHand ? 0.0f : std::max(0.0f, nudgeLeft_ - dt);

  const bool learning = landings_ < landingsToLearn;
  const bool nudging = nudgeLeft_ > 0 && !over && !inHand;
  tipLeft_ = over ? tipLeft_ : std::max(0.0f, tipLeft_ - dt);
  const bool tipping = tipLeft_ > 0 && !over && !nudging;
  // The nudge says more than the hint at that moment, and the round's own
  // event texts take the middle of the screen for their short life: the hint
  // steps aside for both.
  Show(hint_o, learning && !over && !inHand && !nudging && !tipping && !EventTextShown(*g));
  Show(nudge_o, nudging);
  Show(tip_o, tipping);
  Layer layer;
  if (NudgeShown()) FitLine(nudge_o.Get(), engine::FindTextLabel(*nudge_o), 36, 760, layer);
  if (TipShown()) FitLine(tip_o.Get(), engine::FindTextLabel(*tip_o), 30, 760, layer);
  if (HintShown()) {
    if (!hintLabel_) hintLabel_ = engine::FindTextLabel(*hint_o);
    FitLine(hint_o.Get(), hintLabel_.Get(), 34, 800, layer);
    Animate(dt, layer);
  } else {
    clock_ = 0;
  }
  PlacePrice(layer);
}

void PlayHint::CountLandings() {
  const engine::SceneObject* top = RoundOf(GetEngine()).gameMain.oldcube_o.Get();
  if (top == lastTop_) return;
  lastTop_ = top;
  // A trimmed block is renamed as it is cut; a perfect one keeps its name.
  if (top && top->name == "Used" && engine::Preferences::GetString(perfectTipKey, "0") != "1") {
    engine::Preferences::SetString(perfectTipKey, "1");
    tipLeft_ = perfectTipSeconds;
  }
  if (!top || landings_ >= landingsToLearn) return;
  ++landings_;
  engine::Preferences::SetString(landingsKey, std::to_string(landings_));
}

bool PlayHint::CanvasPoint(engine::Vec3 world, engine::Vec2& out) const {
  const GameMain* g = game.Get();
  engine::Camera* cam = g ? g->mainCamera.Get() : nullptr;
  const auto* rect = GetObject().GetComponent<engine::RectTransform>();
  engine::Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
  if (!cam || !canvas) return false;
  const engine::Input& in = GetEngine().GetInput();
  const engine::Vec3 s = cam->WorldToScreenPoint(world);
  out = canvas->ScreenToCanvas({s.x, s.y}, in.screenWidth, in.screenHeight);
  return std::isfinite(out.x) && std::isfinite(out.y);
}

void PlayHint::Animate(float dt, Layer& layer) {
  clock_ = std::fmod(clock_ + dt, loopSeconds);
  // Above the tower, where a new block appears, but below the HUD and on screen.
  engine::Vec2 at{0, 0}, centre, room;
  auto* r = hint_o->GetComponent<engine::RectTransform>();
  if (r && CanvasPoint({0, RoundOf(GetEngine()).gameMain.hight, 0}, at) && RoomOf(*hint_o, centre, room, layer)) {
    const float half = r->Size().y * 0.5f;
    const float top = room.y * 0.5f - kHudBand - half, bottom = -room.y * 0.5f + half;
    r->SetAnchoredPosition({0, std::clamp(at.y - centre.y, bottom, std::max(bottom, top))});
  }
  // Press (a quarter second), drag right, lift and fade.
  const float t = clock_;
  const float drag = Smooth((t - 0.3f) / 0.9f);
  const float lift = Smooth((t - 1.35f) / 0.35f);
  const float press = Smooth(t / 0.25f);
  const float x0 = -dragLength * 0.5f;
  const engine::Vec2 hand{x0 + dragLength * drag, -18 + 10 * (1 - press) + 26 * lift};
  if (SceneObject* h = hand_o.Get()) {
    if (auto* hr = h->GetComponent<engine::RectTransform>()) hr->SetAnchoredPosition(hand);
    SetAlpha(h, 0.95f * press * (1 - lift));
  }
  // The trail hangs on the hand: from the press point to the fingertip's edge.
  if (SceneObject* trail = trail_o.Get()) {
    if (auto* tr = trail->GetComponent<engine::RectTransform>()) {
      const float w = std::max(dragLength * drag, 1.0f);
      const float edge = 32;
      tr->sizeDelta = {w, 36};
      tr->SetAnchoredPosition({x0 - edge + w * 0.5f - hand.x, -18 - hand.y});
    }
    SetAlpha(trail, 0.45f * press * (1 - lift));
  }
}

void PlayHint::PlacePrice(Layer& layer) {
  if (!price_t) return;
  GameMain* g = game.Get();
  SceneObject* block = g ? g->currentCube_o.Get() : nullptr;
  SceneObject& label = price_t->GetObject();
  const bool show = block && !RoundOf(GetEngine()).RoundOver();
  if (label.ActiveSelf() != show) label.SetActive(show);
  if (!show) return;
  const engine::Transform& t = block->GetTransform();
  // Exactly what the drop will charge: the width's part rounded to cents, plus the fixed charge.
  const float widthCost = t.WorldScale().x * static_cast<float>(GameMain::costProMeter);
  const double cost = engine::RoundToDecimals(static_cast<double>(widthCost), 2) + GameMain::extraCost;
  price_t->text = engine::FormatNumber(cost, cost >= 1000 ? "$0 000.00" : "$0.00");
  price_t->color = g->moneyCapped ? kCappedColor : kPriceColor;
  const engine::Vec3 p = t.Position();
  engine::Vec2 at;
  if (CanvasPoint({p.x + std::fabs(t.WorldScale().x) * 0.5f, p.y, p.z}, at)) {
    engine::Vec2 centre, room;
    auto* r = label.GetComponent<engine::RectTransform>();
    if (r && RoomOf(label, centre, room, layer)) {
      // Over the block's right end, clear of a finger there, on screen and below the HUD.
      const engine::Vec2 half = r->Size() * 0.5f;
      const float right = std::max(room.x * 0.5f - half.x, -room.x * 0.5f + half.x);
      const float top = std::max(room.y * 0.5f - kHudBand - half.y, -room.y * 0.5f + half.y);
      const float x = std::clamp(at.x - centre.x + half.x + 16, -room.x * 0.5f + half.x, right);
      const float y = std::clamp(at.y - centre.y + 56, -room.y * 0.5f + half.y, top);
      r->SetAnchoredPosition({x, y});
    }
  }
}
