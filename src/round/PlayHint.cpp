#include "round/PlayHint.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/text/Text.h"
#include "engine/ui/Ui.h"
#include "hud/UiController.h"
#include "round/GameMain.h"

using engine::SceneObject;

namespace {

constexpr engine::Color kPriceColor{1, 1, 1, 1};
constexpr engine::Color kCappedColor{1.0f, 0.32f, 0.28f, 1};

void Show(const engine::Handle<engine::SceneObject>& o, bool on) {
  if (o && o->ActiveSelf() != on) o->SetActive(on);
}

// One line that fits the canvas across: narrow (portrait) canvases get a smaller font.
void FitLine(engine::TextLabel* label, float fontSize, float lineWidth) {
  if (!label) return;
  const auto* rect = label->GetObject().GetComponent<engine::RectTransform>();
  engine::Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
  const float room = canvas ? canvas->CurrentSize().x - 40 : lineWidth;
  label->fontSize = room < lineWidth ? fontSize * std::max(room, 1.0f) / lineWidth : fontSize;
}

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

void PlayHint::RemapReferences(const engine::ReferenceMap& m) {
  m.Remap(game);
  m.Remap(hint_o);
  m.Remap(hand_o);
  m.Remap(trail_o);
  m.Remap(nudge_o);
  m.Remap(price_t);
}

void PlayHint::OnFrame() {
  GameMain* g = game.Get();
  if (!g) return;
  if (!watching_) {
    // The round's set-up has run by now: the starting block is the top.
    watching_ = true;
    lastTop_ = GameMain::oldcube_o.Get();
    landings_ = Landings();
    lastThrown_ = g->thrownAway;
  }
  CountLandings();

  const float dt = GetEngine().GetTime().deltaTime;
  if (g->thrownAway != lastThrown_) {
    lastThrown_ = g->thrownAway;
    nudgeLeft_ = nudgeSeconds;
  }
  const bool over = UiController::RoundOver();
  const bool inHand = g->currentCube_o.Alive();
  // Drawing a block again is the answer the nudge asked for.
  nudgeLeft_ = inHand ? 0.0f : std::max(0.0f, nudgeLeft_ - dt);

  const bool learning = landings_ < landingsToLearn;
  Show(hint_o, learning && !over && !inHand);
  Show(nudge_o, nudgeLeft_ > 0 && !over && !inHand);
  if (NudgeShown()) FitLine(engine::FindTextLabel(*nudge_o), 40, 760);
  if (HintShown()) {
    FitLine(engine::FindTextLabel(*hint_o), 38, 800);
    Animate(dt);
  } else {
    clock_ = 0;
  }
  PlacePrice();
}

void PlayHint::CountLandings() {
  const void* top = GameMain::oldcube_o.Get();
  if (top == lastTop_) return;
  lastTop_ = top;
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

void PlayHint::Animate(float dt) {
  clock_ = std::fmod(clock_ + dt, loopSeconds);
  // Above the tower, where a new block appears.
  engine::Vec2 at{0, 0};
  if (CanvasPoint({0, GameMain::hight, 0}, at)) {
    if (auto* r = hint_o->GetComponent<engine::RectTransform>()) r->SetAnchoredPosition({0, at.y});
  }
  // Press (a quarter second), drag right, lift and fade.
  const float t = clock_;
  const float drag = Smooth((t - 0.3f) / 0.9f);
  const float lift = Smooth((t - 1.35f) / 0.35f);
  const float press = Smooth(t / 0.25f);
  const float x0 = -dragLength * 0.5f;
  if (SceneObject* hand = hand_o.Get()) {
    if (auto* r = hand->GetComponent<engine::RectTransform>()) {
      r->SetAnchoredPosition({x0 + dragLength * drag, -18 + 10 * (1 - press) + 26 * lift});
    }
    SetAlpha(hand, 0.95f * press * (1 - lift));
  }
  if (SceneObject* trail = trail_o.Get()) {
    if (auto* r = trail->GetComponent<engine::RectTransform>()) {
      const float w = std::max(dragLength * drag, 1.0f);
      r->sizeDelta = {w, 36};
      r->SetAnchoredPosition({x0 + w * 0.5f, -18});
    }
    SetAlpha(trail, 0.45f * press * (1 - lift));
  }
}

void PlayHint::PlacePrice() {
  if (!price_t) return;
  GameMain* g = game.Get();
  SceneObject* block = g ? g->currentCube_o.Get() : nullptr;
  SceneObject& label = price_t->GetObject();
  const bool show = block && !UiController::RoundOver();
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
    if (auto* r = label.GetComponent<engine::RectTransform>()) {
      // Over the block's right end, clear of a finger there, kept on the canvas.
      const engine::Vec2 size = r->GetCanvas() ? r->GetCanvas()->CurrentSize() : engine::Vec2{1280, 720};
      const float halfW = r->Size().x * 0.5f;
      const float x = std::clamp(at.x + halfW + 16, -size.x * 0.5f + halfW, size.x * 0.5f - halfW);
      r->SetAnchoredPosition({x, at.y + 56});
    }
  }
}
