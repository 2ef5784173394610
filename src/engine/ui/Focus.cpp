// The key focus: menu commands from keys, switches and gamepads move it over
// the controls that a pointer could press now, and press them the pointer's way.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Announce.h"
#include "engine/platform/Input.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiWalk.h"

namespace engine {
namespace {

using namespace uiwalk;

bool Candidate(const Selectable& s) {
  return s.navigable && s.interactable && !s.IsDestroyed() && s.HasObject() && !s.GetObject().IsDestroyed() &&
         s.IsActiveAndEnabled();
}

bool SpotOf(Selectable& s, const Screen& screen, Spot& out) {
  const RectTransform* r = s.GetObject().GetComponent<RectTransform>();
  const Canvas* c = r ? r->GetCanvas() : nullptr;
  if (!c) return false;
  Vec2 centre, size;
  r->CanvasRect(centre, size);
  const float k = c->ScaleFactor(screen.w, screen.h);
  out.control = &s;
  out.centre = c->CanvasToScreen(centre, screen.w, screen.h);
  out.half = size * (0.5f * k);
  return std::isfinite(out.centre.x) && std::isfinite(out.centre.y) && out.half.x > 0 && out.half.y > 0;
}

SceneObject* TopHit(const Screen& screen, Vec2 p) {
  SceneObject* best = nullptr;
  for (Canvas* c : screen.canvases) HitWalk(c->GetObject(), c->ScreenToCanvas(p, screen.w, screen.h), best);
  return best;
}

// On screen and not covered: the pointer would reach it at its centre or
// near one of its corners (a badge over the middle does not hide a button).
bool Reachable(const Spot& s, const Screen& screen) {
  const Vec2 d = s.half * 0.6f;
  for (Vec2 at : {Vec2{0, 0}, Vec2{-d.x, -d.y}, Vec2{d.x, -d.y}, Vec2{-d.x, d.y}, Vec2{d.x, d.y}}) {
    const Vec2 p = s.centre + at;
    if (p.x < 0 || p.y < 0 || p.x > static_cast<float>(screen.w) || p.y > static_cast<float>(screen.h)) continue;
    SceneObject* hit = TopHit(screen, p);
    if (hit && ControlFor(*hit) == s.control) return true;
  }
  return false;
}

bool ReachableControl(Selectable* s, const Screen& screen) {
  Spot spot;
  return s && Candidate(*s) && SpotOf(*s, screen, spot) && Reachable(spot, screen);
}

void CollectWalk(SceneObject& o, std::vector<Selectable*>& out) {
  if (o.IsDestroyed()) return;
  if (Selectable* s = o.GetComponent<Selectable>()) out.push_back(s);
  for (Transform* ch : o.GetTransform().Children()) CollectWalk(ch->GetObject(), out);
}

// Reachable controls in draw order (the last on top), into `out`, which keeps
// its storage from frame to frame. A control under a hidden object is no
// candidate, as it is not active in the hierarchy.
void Controls(ControlList& all, const Screen& screen, bool backOnly, std::vector<Spot>& out) {
  const std::uint64_t below = screen.below ? screen.below->StructureStamp() : 0;
  const std::uint64_t over = screen.overlay ? screen.overlay->StructureStamp() : 0;
  if (all.from != screen.canvases || all.structure[0] != below || all.structure[1] != over) {
    all.controls.clear();
    for (Canvas* c : screen.canvases) CollectWalk(c->GetObject(), all.controls);
    all.from = screen.canvases;
    all.structure[0] = below;
    all.structure[1] = over;
  }
  out.clear();
  for (Selectable* s : all.controls) {
    if (!Candidate(*s) || (backOnly && !s->back)) continue;
    Spot spot;
    if (SpotOf(*s, screen, spot) && Reachable(spot, screen)) out.push_back(spot);
  }
}

// Rows from the top, each from the left: a control joins the row of the first
// one whose height holds its centre.
void ReadingOrder(std::vector<Spot>& spots) {
  std::stable_sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) { return a.centre.y > b.centre.y; });
  for (std::size_t i = 0; i < spots.size();) {
    std::size_t j = i + 1;
    while (j < spots.size() && spots[j].centre.y >= spots[i].centre.y - spots[i].half.y) ++j;
    std::stable_sort(spots.begin() + static_cast<std::ptrdiff_t>(i), spots.begin() + static_cast<std::ptrdiff_t>(j),
                     [](const Spot& a, const Spot& b) { return a.centre.x < b.centre.x; });
    i = j;
  }
}

// Room between two spans on one axis; 0 when they overlap.
float Gap(float c1, float h1, float c2, float h2) { return std::max(0.0f, std::fabs(c1 - c2) - h1 - h2); }

// The nearest control that lies that way: in line with `from` first (their
// spans overlap across the way), else the nearest counting sideways room double.
// A neighbour in the same row, a little higher, is not "up".
Selectable* Toward(const std::vector<Spot>& spots, const Spot& from, NavAction a) {
  const bool horizontal = a == NavAction::Left || a == NavAction::Right;
  const float sign = a == NavAction::Right || a == NavAction::Up ? 1.0f : -1.0f;
  const float beyond = std::max(0.5f, 0.5f * (horizontal ? from.half.x : from.half.y));
  Selectable* best = nullptr;
  bool bestInLine = false;
  float bestScore = std::numeric_limits<float>::infinity();
  for (const Spot& s : spots) {
    if (s.control == from.control) continue;
    const Vec2 d = s.centre - from.centre;
    const float along = (horizontal ? d.x : d.y) * sign;
    if (!(along > beyond)) continue;
    const float aside = horizontal ? Gap(s.centre.y, s.half.y, from.centre.y, from.half.y)
                                   : Gap(s.centre.x, s.half.x, from.centre.x, from.half.x);
    const bool inLine = aside == 0.0f;
    const float score = along + 2.0f * aside;
    if ((inLine && !bestInLine) || (inLine == bestInLine && score < bestScore)) {
      bestScore = score;
      bestInLine = inLine;
      best = s.control;
    }
  }
  return best;
}

const Spot* Find(const std::vector<Spot>& spots, const Selectable* s) {
  for (const Spot& spot : spots) {
    if (spot.control == s) return &spot;
  }
  return nullptr;
}

// What a pointer click on it does.
void Activate(Selectable& s) {
  if (auto* b = dynamic_cast<Button*>(&s)) {
    b->Click();
  } else if (auto* t = dynamic_cast<Toggle*>(&s)) {
    if (t->interactable && t->IsActiveAndEnabled()) t->SetIsOn(!t->IsOn());
  }
}

bool HasWordCharacter(const std::string& text) {
  for (unsigned char ch : text) {
    if (std::isalnum(ch) || ch >= 0x80) return true;
  }
  return false;
}

// "DesignChooserPrev" -> "Design Chooser Prev".
std::string Words(const std::string& name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(name[i]);
    const unsigned char prev = i ? static_cast<unsigned char>(name[i - 1]) : 0;
    if (i && std::isupper(ch) && (std::islower(prev) || std::isdigit(prev))) out += ' ';
    out += ch == '_' ? ' ' : static_cast<char>(ch);
  }
  return out;
}

}  // namespace

std::string SpokenLabel(const Selectable& control) {
  if (!control.spokenName.empty()) return control.spokenName;
  if (!control.HasObject()) return {};
  if (const TextLabel* l = control.GetObject().GetComponentInChildren<TextLabel>(false); l && HasWordCharacter(l->text))
    return l->text;
  return Words(control.GetObject().name);
}

Selectable* FocusedControl(Engine& engine) { return engine.OverlayUi().Focused(); }
bool FocusRingShown(Engine& engine) { return engine.OverlayUi().RingShown(); }

void UiSystem::FocusOn(Selectable* s, bool say) {
  const bool moved = focus_.Get() != s;
  focus_ = s;
  if (s && say && moved) announce::Focus(SpokenLabel(*s));
}

void UiSystem::Navigate(Scene* scene, Scene& overlay, const std::vector<NavAction>& actions, bool pointerPressed) {
  FocusState& st = *nav_;
  if (pointerPressed) ringShown_ = false;
  // Runs every frame: it works in buffers that keep their room.
  Screen& screen = st.screen;
  const Input& in = overlay.GetEngine().GetInput();
  screen.w = std::max(in.screenWidth, 1);
  screen.h = std::max(in.screenHeight, 1);
  screen.canvases.clear();
  screen.below = scene;
  screen.overlay = &overlay;
  if (scene) AppendCanvasesInDrawOrder(*scene, screen.canvases);
  AppendCanvasesInDrawOrder(overlay, screen.canvases);
  std::vector<Spot>& spots = st.spots;
  std::vector<Spot>& backs = st.backs;

  // Keeps the focus on something the player can press, or on nothing.
  auto settle = [&] {
    Selectable* f = focus_.Get();
    if (f && ReachableControl(f, screen)) {
      Spot spot;
      if (SpotOf(*f, screen, spot)) {
        st.lastCentre = spot.centre;
        st.hasLast = true;
      }
      return;
    }
    if (!f && !ringShown_) return;
    Vec2 near = st.lastCentre;
    bool hasNear = st.hasLast;
    if (f) {
      // Still shown but out of reach: a panel opened over it.
      st.history.push_back({f, st.lastCentre, f->GetObject().ActiveInHierarchy()});
      focus_ = nullptr;
    }
    auto& past = st.history;
    past.erase(std::remove_if(past.begin(), past.end(), [](const FocusState::Past& p) { return !p.control; }),
               past.end());
    if (past.size() > 16) past.erase(past.begin(), past.end() - 16);
    Controls(st.all, screen, false, spots);
    if (spots.empty()) return;
    for (auto it = past.rbegin(); it != past.rend(); ++it) {
      if (const Spot* back = Find(spots, it->control.Get())) {
        past.erase(std::next(it).base());
        FocusOn(back->control, ringShown_);
        st.lastCentre = back->centre;
        return;
      }
    }
    // Gone with its panel: near the control the panel opened over (it may have gone
    // too, as a bought item's button does), else near where the focus was.
    for (auto it = past.rbegin(); it != past.rend(); ++it) {
      if (it->covered && it->control.Get() != f) {
        near = it->centre;
        hasNear = true;
        past.erase(std::next(it).base());
        break;
      }
    }
    ReadingOrder(spots);
    const Spot* pick = &spots.front();
    if (hasNear) {
      float best = std::numeric_limits<float>::infinity();
      for (const Spot& s : spots) {
        const Vec2 d = s.centre - near;
        const float dist = d.x * d.x + d.y * d.y;
        if (dist < best) {
          best = dist;
          pick = &s;
        }
      }
    }
    FocusOn(pick->control, ringShown_);
    st.lastCentre = pick->centre;
    st.hasLast = true;
  };

  settle();
  for (NavAction a : actions) {
    if (a == NavAction::Back) {
      // Only a panel the player has seen: the key that just opened it does not close it again.
      Controls(st.all, screen, true, backs);
      for (auto it = backs.rbegin(); it != backs.rend(); ++it) {
        const bool seen = std::any_of(st.backSeen.begin(), st.backSeen.end(),
                                      [&](const Handle<Selectable>& h) { return h.Get() == it->control; });
        if (seen) {
          Activate(*it->control);
          break;
        }
      }
      settle();
      continue;
    }
    if (!ringShown_) {
      // The first command shows where the focus is; it moves nothing.
      ringShown_ = true;
      Selectable* before = focus_.Get();
      settle();  // says where it lands when it moves
      if (Selectable* f = focus_.Get(); f && f == before) announce::Focus(SpokenLabel(*f));
      continue;
    }
    Selectable* f = focus_.Get();
    if (!f) continue;
    switch (a) {
      case NavAction::Next:
      case NavAction::Previous: {
        Controls(st.all, screen, false, spots);
        if (spots.empty()) break;
        ReadingOrder(spots);
        std::size_t i = 0;
        while (i < spots.size() && spots[i].control != f) ++i;
        const std::size_t n = spots.size();
        const std::size_t to = i == n ? 0 : (a == NavAction::Next ? (i + 1) % n : (i + n - 1) % n);
        FocusOn(spots[to].control, true);
        break;
      }
      case NavAction::Left:
      case NavAction::Right:
        if (auto* slider = dynamic_cast<Slider*>(f)) {
          const float step = slider->wholeNumbers ? 1.0f : (slider->maxValue - slider->minValue) / 10.0f;
          slider->SetValue(slider->Value() + (a == NavAction::Right ? step : -step));
          break;
        }
        [[fallthrough]];
      case NavAction::Up:
      case NavAction::Down: {
        Controls(st.all, screen, false, spots);
        if (const Spot* from = Find(spots, f)) {
          if (Selectable* to = Toward(spots, *from, a)) FocusOn(to, true);
        }
        break;
      }
      case NavAction::Press:
        Activate(*f);
        break;
      case NavAction::Back:
        break;
    }
    settle();
  }

  st.backSeen.clear();
  Controls(st.all, screen, true, backs);
  for (const Spot& s : backs) st.backSeen.emplace_back(s.control);
}

}  // namespace engine
