/*
 * Evaluates keyframe curves and writes their values into a tree of scene objects, either through
 * transforms or through the field tables of behaviours. A player that starts lists itself with the
 * AnimationSystem it found when attached. The system's Advance moves each listed player's time
 * forward, and the player then has its clip sample all its bindings at that time. The system holds
 * bare pointers, so players take themselves off the list when they stop, detach or are destroyed.
 * Copied players get their own clips but no system, and are listed only once attached.
 */
#include "engine/animation/Animation.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <typeinfo>

#include "engine/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Motion.h"
#include "engine/ui/Ui.h"

namespace engine {

// ---- AnimationCurve ----

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // A NaN time would break the ordering every lookup relies on.
  std::erase_if(keys_, [](const Keyframe& k) { return !std::isfinite(k.time); });
  // Stable, so of several keys at one time the first given comes first and is the one the erase
  // below keeps: values 5 then 7, both at time 1, leave 5.
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  keys_.erase(
      std::unique(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }),
      keys_.end());
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times would divide by zero in the slope below.
  if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0, 0}});
  const float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve({Keyframe{t0, v0, 0, slope}, Keyframe{t1, v1, slope, 0}});
}

int AnimationCurve::AddKey(float time, float value) {
  if (!std::isfinite(time)) return -1;
  auto it = std::lower_bound(keys_.begin(), keys_.end(), time, [](const Keyframe& k, float t) { return k.time < t; });
  if (it != keys_.end() && it->time == time) return -1;
  // The index is taken before the insert, which may move the storage and invalidate the iterator.
  const auto i = static_cast<std::size_t>(it - keys_.begin());
  keys_.insert(it, Keyframe{time, value, 0, 0});
  SmoothTangent(i);
  return static_cast<int>(i);
}

// Expects the key to be in place already. Times are finite and strictly increasing, so neither
// division below can be by zero. With keys (0, 0), (1, 2) and (3, 2), the middle one has slopes 2
// and 0 and gets tangent 1.
void AnimationCurve::SmoothTangent(std::size_t i) {
  Keyframe& k = keys_[i];
  if (i == 0 || i + 1 >= keys_.size()) {
    k.inTangent = k.outTangent = 0;
    return;
  }
  const Keyframe& a = keys_[i - 1];
  const Keyframe& b = keys_[i + 1];
  const float before = (k.value - a.value) / (k.time - a.time);
  const float after = (b.value - k.value) / (b.time - k.time);
  k.inTangent = k.outTangent = 0.5f * (before + after);
}

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0;
  // First key after t; a NaN t finds none and reads the last value.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
  if (it == keys_.begin()) return keys_.front().value;
  if (it == keys_.end()) return keys_.back().value;
  const Keyframe& a = *(it - 1);
  const Keyframe& b = *it;
  // Double precision so that a straight line stays straight to the last bit a float can show.
  const double dt = static_cast<double>(b.time) - a.time;
  // Position within the segment, from 0 up to but not including 1. Tangents are in value per
  // second, so they are multiplied by dt below to fit this unit range. On the line from (0, 0) to
  // (2, 4) with slope 2, t = 0.5 gives s = 0.25, and the terms 0.5625 + 0.625 - 0.1875 add up to
  // 1.
  const double s = (t - static_cast<double>(a.time)) / dt;
  const double s2 = s * s;
  const double s3 = s2 * s;
  const double h00 = 2 * s3 - 3 * s2 + 1;
  const double h10 = s3 - 2 * s2 + s;
  const double h01 = -2 * s3 + 3 * s2;
  const double h11 = s3 - s2;
  return static_cast<float>(h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent);
}

// ---- AnimationClip ----

void AnimationClip::SetCurve(const std::string& path, CurveBinding::Target target, const std::string& property,
                             AnimationCurve curve) {
  // No behaviour has the type void, so a Behaviour target bound this way finds no component when
  // sampled; SetBehaviourCurve supplies the real type.
  Bind(CurveBinding{path, target, typeid(void), property, std::move(curve)});
}

void AnimationClip::Bind(CurveBinding b) {
  for (auto& old : bindings_) {
    if (old.path == b.path && old.target == b.target && old.behaviourType == b.behaviourType &&
        old.property == b.property) {
      // Only the curve changes and the binding keeps its place in the list. Bindings are written
      // in list order, so that place decides which one wins when two reach the same value.
      old.curve = std::move(b.curve);
      return;
    }
  }
  bindings_.push_back(std::move(b));
}

float AnimationClip::Length() const {
  float len = 0;
  for (const auto& b : bindings_) {
    if (!b.curve.Keys().empty()) len = std::max(len, b.curve.LastKeyTime());
  }
  return len;
}

namespace {

enum class Channel { None, PositionX, PositionY, PositionZ, ScaleX, ScaleY, ScaleZ };

// Scale is accepted for every target that gets here, position only for Transform. A position bound
// to a RectTransform gives None and is skipped.
Channel ChannelOf(CurveBinding::Target target, std::string_view p) {
  if (p == "localScale.x") return Channel::ScaleX;
  if (p == "localScale.y") return Channel::ScaleY;
  if (p == "localScale.z") return Channel::ScaleZ;
  if (target == CurveBinding::Target::Transform) {
    if (p == "localPosition.x") return Channel::PositionX;
    if (p == "localPosition.y") return Channel::PositionY;
    if (p == "localPosition.z") return Channel::PositionZ;
  }
  return Channel::None;
}

// Reads the whole vector and changes one component, so separate x, y and z curves build on each
// other instead of resetting the other axes.
void WriteTransform(Transform& tr, Channel ch, float v) {
  Vec3 p = tr.LocalPosition();
  Vec3 s = tr.LocalScale();
  switch (ch) {
    case Channel::PositionX:
      p.x = v;
      break;
    case Channel::PositionY:
      p.y = v;
      break;
    case Channel::PositionZ:
      p.z = v;
      break;
    case Channel::ScaleX:
      s.x = v;
      break;
    case Channel::ScaleY:
      s.y = v;
      break;
    case Channel::ScaleZ:
      s.z = v;
      break;
    case Channel::None:
      return;
  }
  if (ch == Channel::PositionX || ch == Channel::PositionY || ch == Channel::PositionZ) {
    tr.SetLocalPosition(p);
  } else {
    tr.SetLocalScale(s);
  }
}

Behaviour* BehaviourOfType(const SceneObject& o, std::type_index type) {
  for (const auto& c : o.Components()) {
    if (c->IsDestroyed()) continue;
    const Component& ref = *c;
    // Compares the dynamic type exactly: a component of a class derived from the wanted one does
    // not match.
    if (std::type_index(typeid(ref)) == type) return dynamic_cast<Behaviour*>(c.get());
  }
  return nullptr;
}

}  // namespace

void AnimationClip::SampleInto(SceneObject& root, float t) const {
  // Field tables of the behaviours this sample writes, built fresh each time:
  // nothing outlives the call, so a behaviour destroyed later is never touched.
  struct Tables {
    const Behaviour* owner;
    FieldTable table;
  };
  std::vector<Tables> tables;
  // Pops and drifts on the screen only dress what the player reads: for a
  // player who asked for less motion they stand where they settle.
  int still = -1;  // asked once, and only by a clip that has such curves
  for (const auto& b : bindings_) {
    SceneObject* o = b.path.empty() ? &root : root.FindChild(b.path);
    if (!o || o->IsDestroyed()) continue;
    float at = t;
    if (b.target == CurveBinding::Target::RectTransform || b.behaviourType == typeid(RectDrift)) {
      if (still < 0) still = motion::Reduced() ? 1 : 0;
      // Each curve settles at its own last key, which may come before the clip's end. The player's
      // time is untouched, so the clip still takes as long as usual.
      if (still == 1) at = b.curve.LastKeyTime();
    }
    if (b.target == CurveBinding::Target::Behaviour) {
      Behaviour* beh = BehaviourOfType(*o, b.behaviourType);
      if (!beh) continue;
      auto it = std::find_if(tables.begin(), tables.end(), [beh](const Tables& x) { return x.owner == beh; });
      if (it == tables.end()) {
        tables.push_back({beh, {}});
        beh->ListFields(tables.back().table);
        // The push may have moved the vector's storage, so the iterator is taken afresh. Further
        // curves on the same behaviour then reuse this table.
        it = tables.end() - 1;
      }
      if (const FieldTable::Field* f = it->table.Find(b.property)) FieldTable::Write(*f, b.curve.Evaluate(at));
      continue;
    }
    const Channel ch = ChannelOf(b.target, b.property);
    if (ch != Channel::None) WriteTransform(o->GetTransform(), ch, b.curve.Evaluate(at));
  }
}

// ---- Animation ----

namespace {

// Deep copy that keeps one clip used in several slots one clip in the copy.
class ClipCopier {
 public:
  std::shared_ptr<AnimationClip> operator()(const std::shared_ptr<AnimationClip>& c) {
    if (!c) return nullptr;
    for (const auto& [from, to] : done_) {
      if (from == c.get()) return to;
    }
    auto copy = std::make_shared<AnimationClip>(*c);
    done_.emplace_back(c.get(), copy);
    return copy;
  }

 private:
  std::vector<std::pair<const AnimationClip*, std::shared_ptr<AnimationClip>>> done_;
};

// False for negative, infinite and NaN steps. Callers then use 0, so the values are still written
// but time stands still.
bool UsableDt(float dt) { return dt >= 0.0f && std::isfinite(dt); }

}  // namespace

// One copier serves all three places, so if the playing clip is also the default or a named one,
// that stays true in the copy.
Animation::Animation(const Animation& o) : ComponentOf(o), playAutomatically(o.playAutomatically), time_(o.time_) {
  ClipCopier copy;
  clip = copy(o.clip);
  for (const auto& [name, c] : o.clips_) clips_.emplace_back(name, copy(c));
  playing_ = copy(o.playing_);
}

Animation::~Animation() {
  if (system_) system_->Remove(*this);
}

void Animation::AddClip(std::shared_ptr<AnimationClip> c, const std::string& name) {
  if (!c) return;
  for (auto& [n, existing] : clips_) {
    if (n == name) {
      // A clip that is already playing under this name plays on, because playing_ holds its own
      // reference.
      existing = std::move(c);
      return;
    }
  }
  clips_.emplace_back(name, std::move(c));
}

// Added names come before the default clip's own name. An empty name can match an added clip but
// never the default.
std::shared_ptr<AnimationClip> Animation::FindClip(const std::string& name) const {
  for (const auto& [n, c] : clips_) {
    if (n == name) return c;
  }
  if (clip && !name.empty() && clip->name == name) return clip;
  return nullptr;
}

AnimationClip* Animation::GetClip(const std::string& name) const { return FindClip(name).get(); }

bool Animation::Play() { return Start(clip); }

bool Animation::Play(const std::string& name) { return Start(FindClip(name)); }

// Restarting a player that is still listed rewinds it but keeps its place in the writing order.
// Without a system the clip is only remembered, and OnAttached lists the player.
bool Animation::Start(std::shared_ptr<AnimationClip> c) {
  if (!c) return false;
  playing_ = std::move(c);
  time_ = 0;
  if (system_) system_->Add(*this);
  return true;
}

void Animation::Stop() {
  playing_.reset();
  if (system_) system_->Remove(*this);
}

void Animation::Advance(float dt) {
  if (!playing_ || !IsActiveAndEnabled()) return;
  if (!UsableDt(dt)) dt = 0;
  const std::shared_ptr<AnimationClip> c = playing_;  // stays alive while it writes, whatever Stop does
  const float len = c->Length();
  time_ += dt;
  if (c->loop && len > 0) {
    // Keeps the overshoot: with length 2, time 1.9 and a step of 0.3 the clip goes on at 0.2. A
    // looping clip of length 0 takes the branch below instead, writing once and stopping.
    time_ = std::fmod(time_, len);
  } else if (time_ >= len) {
    time_ = len;
    c->SampleInto(GetObject(), len);
    Stop();
    return;
  }
  c->SampleInto(GetObject(), time_);
}

void Animation::OnAttached() {
  system_ = &GetEngine().Animations();
  if (playing_) system_->Add(*this);
}

void Animation::OnDetaching() {
  if (system_) system_->Remove(*this);
  system_ = nullptr;
}

// With the flag set, every enable begins the default clip again from 0, replacing whatever was
// playing.
void Animation::OnEnable() {
  if (playAutomatically) Play();
}

// ---- Animator ----

Animator::Animator(const Animator& o) : ComponentOf(o), time(o.time) { loopClip = ClipCopier()(o.loopClip); }

Animator::~Animator() {
  if (system_) system_->Remove(*this);
}

// The time is kept, so a new clip picks up where the old one stood, wrapped to its own length at
// the next Advance.
void Animator::SetLoopClip(std::shared_ptr<AnimationClip> c) {
  loopClip = std::move(c);
  if (!system_) return;
  if (loopClip && IsActiveAndEnabled()) {
    system_->Add(*this);
  } else {
    system_->Remove(*this);
  }
}

void Animator::Advance(float dt) {
  if (!loopClip) {
    if (system_) system_->Remove(*this);
    return;
  }
  if (!IsActiveAndEnabled()) return;
  if (!UsableDt(dt)) dt = 0;
  const std::shared_ptr<AnimationClip> c = loopClip;
  const float len = c->Length();
  // A remainder by zero would be NaN, so a clip without length is held at time 0.
  time = len > 0 ? std::fmod(time + dt, len) : 0;
  c->SampleInto(GetObject(), time);
}

void Animator::OnAttached() { system_ = &GetEngine().Animations(); }

void Animator::OnDetaching() {
  if (system_) system_->Remove(*this);
  system_ = nullptr;
}

void Animator::OnEnable() {
  if (system_ && loopClip) system_->Add(*this);
}

// Unlike a paused Animation, a disabled Animator leaves the list. Its time stays, but on enabling
// it joins at the end of the writing order.
void Animator::OnDisable() {
  if (system_) system_->Remove(*this);
}

// ---- AnimationSystem ----

template <class T>
void AnimationSystem::List(std::vector<T*>& list, T& p) {
  if (p.listed_) return;
  p.listed_ = true;
  list.push_back(&p);
}

template <class T>
void AnimationSystem::Unlist(std::vector<T*>& list, T& p, bool advancing) {
  if (!p.listed_) return;
  // Cleared even during a pass, so a player that stops and starts again within it gets a new slot
  // at the end while its old one stays blank.
  p.listed_ = false;
  auto it = std::find(list.begin(), list.end(), &p);
  if (it == list.end()) return;
  if (advancing) {
    *it = nullptr;  // the pass in progress holds indices into the list
  } else {
    list.erase(it);  // erase, not swap: the order decides who wins a shared property
  }
}

void AnimationSystem::Add(Animation& a) { List(animations_, a); }
void AnimationSystem::Remove(Animation& a) { Unlist(animations_, a, advancing_); }
void AnimationSystem::Add(Animator& a) { List(animators_, a); }
void AnimationSystem::Remove(Animator& a) { Unlist(animators_, a, advancing_); }

void AnimationSystem::Advance(float dt) {
  if (!UsableDt(dt)) dt = 0;
  advancing_ = true;
  // Index loops over the sizes at the start: players listed during the pass wait for the next frame.
  for (std::size_t i = 0, n = animations_.size(); i < n; ++i) {
    if (Animation* a = animations_[i]) a->Advance(dt);
  }
  // Animators run after all Animations, so on a shared property the Animator's value stands.
  for (std::size_t i = 0, n = animators_.size(); i < n; ++i) {
    if (Animator* a = animators_[i]) a->Advance(dt);
  }
  advancing_ = false;
  // Blank slots go only after both loops, and the remaining players keep their order.
  std::erase(animations_, nullptr);
  std::erase(animators_, nullptr);
}

std::size_t AnimationSystem::PlayingCount() const {
  auto listed = [](const auto& list) {
    // Skips slots blanked during a pass, so the count is also right when asked for in the middle
    // of one.
    return static_cast<std::size_t>(std::count_if(list.begin(), list.end(), [](const auto* p) { return p; }));
  };
  return listed(animations_) + listed(animators_);
}

}  // namespace engine
