// Keyframe curves, clips bound to properties by name, and the two clip players.
#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class SceneObject;
class AnimationSystem;

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

// Cubic Hermite curve; before the first key and after the last it holds that key's value.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys with their tangents as given; sorted by time, and keys at a time that
  // is not finite or already taken are dropped.
  explicit AnimationCurve(std::vector<Keyframe> keys);
  // A straight line between two keys, with the line's slope as the facing
  // tangents and 0 as the outer ones. Equal times give the first key alone.
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // Adds a key with automatically smoothed tangents (the average of the
  // neighbouring slopes, flat at the ends). Returns its index, or -1 when a key
  // already sits at that time or the time is not finite (nothing is added).
  // The tangents of the keys already there are kept.
  int AddKey(float time, float value);
  float Evaluate(float t) const;  // an empty curve is 0 everywhere
  const std::vector<Keyframe>& Keys() const { return keys_; }
  std::size_t Length() const { return keys_.size(); }
  float LastKeyTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

 private:
  void SmoothTangent(std::size_t i);  // one key, from its neighbours
  std::vector<Keyframe> keys_;
};

// What a curve drives on the object found at `path` below the player's object
// (an empty path: the object itself).
struct CurveBinding {
  enum class Target {
    Transform,      // "localPosition.x|y|z", "localScale.x|y|z"
    RectTransform,  // "localScale.x|y|z" of a canvas rect (the object's local scale)
    Behaviour       // a named field from the behaviour's field table
  };
  std::string path;
  Target target = Target::Transform;
  std::type_index behaviourType = typeid(void);
  std::string property;
  AnimationCurve curve;
};

class AnimationClip {
 public:
  std::string name;
  bool legacy = false;
  float frameRate = 60;
  bool loop = false;  // an Animation playing this clip wraps instead of stopping

  // Binds a curve; a curve already bound to the same path and property is replaced.
  void SetCurve(const std::string& path, CurveBinding::Target target, const std::string& property,
                AnimationCurve curve);
  template <class B>
  void SetBehaviourCurve(const std::string& path, const std::string& field, AnimationCurve curve) {
    Bind(CurveBinding{path, CurveBinding::Target::Behaviour, typeid(B), field, std::move(curve)});
  }
  void ClearCurves() { bindings_.clear(); }
  const std::vector<CurveBinding>& Bindings() const { return bindings_; }
  // Time of the last key over all curves.
  float Length() const;
  // Writes every bound curve's value at time t into the object tree rooted at `root`.
  // Missing objects, behaviours and fields and unknown properties are skipped.
  // A behaviour field is the one its ListFields table gives under the binding's name,
  // on the first live component of exactly that type.
  void SampleInto(SceneObject& root, float t) const;

 private:
  void Bind(CurveBinding b);
  std::vector<CurveBinding> bindings_;
};

// Plays one clip at a time, once, from time 0. Writes sampled values each
// frame; on the frame it passes the end it writes the end values and stops.
// Play writes nothing itself: the first write is at the next Advance of the
// engine (step 6 of the frame), at the time that frame's dt has advanced it to.
// While disabled or on an inactive object the clip pauses where it is.
// Each copy owns its own clips (a cloned object can change its clip alone);
// a copy of a playing player goes on playing its own copy of the clip.
class Animation : public BehaviourOf<Animation> {
 public:
  Animation() = default;
  Animation(const Animation& o);
  ~Animation() override;

  std::shared_ptr<AnimationClip> clip;  // the default clip
  bool playAutomatically = false;

  void AddClip(std::shared_ptr<AnimationClip> c, const std::string& name);
  AnimationClip* GetClip(const std::string& name) const;
  // False (and nothing changes) when there is no such clip.
  bool Play();                         // the default clip
  bool Play(const std::string& name);  // a clip added by that name, else the default clip if so named
  void Stop();
  bool IsPlaying() const { return playing_ != nullptr; }
  float PlayTime() const { return time_; }

  // Advances the playing clip by dt and writes its values.
  void Advance(float dt);

  void OnAttached() override;
  void OnDetaching() override;

 protected:
  void OnEnable() override;  // starts the default clip when playAutomatically

 private:
  friend class AnimationSystem;
  std::shared_ptr<AnimationClip> FindClip(const std::string& name) const;
  bool Start(std::shared_ptr<AnimationClip> c);

  std::vector<std::pair<std::string, std::shared_ptr<AnimationClip>>> clips_;
  std::shared_ptr<AnimationClip> playing_;
  float time_ = 0;
  AnimationSystem* system_ = nullptr;  // set while attached
  bool listed_ = false;                // in the system's list of playing players
};

// A component with an enabled flag that loops an optional clip while enabled
// (time wraps at the clip's length). Only animators that have a clip when they
// are enabled are advanced, so set the clip with SetLoopClip on an enabled one;
// a plain assignment to loopClip takes effect the next time it is enabled.
// A copy owns its own copy of the clip.
class Animator : public BehaviourOf<Animator> {
 public:
  Animator() = default;
  Animator(const Animator& o);
  ~Animator() override;
  std::shared_ptr<AnimationClip> loopClip;
  float time = 0;
  void SetLoopClip(std::shared_ptr<AnimationClip> c);
  void Advance(float dt);
  void OnAttached() override;
  void OnDetaching() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AnimationSystem;
  AnimationSystem* system_ = nullptr;  // set while attached
  bool listed_ = false;
};

// Advances every playing clip player once per frame. Only players that are
// playing (Animation) or looping (Animator) are listed, so idle ones cost nothing.
// Players write in the order they started; on a shared property the later one wins.
// Players added while it advances wait for the next frame; removed ones are skipped.
class AnimationSystem {
 public:
  void Advance(float dt);
  // Listing, kept by the players themselves; adding twice or removing an unlisted one does nothing.
  void Add(Animation& a);
  void Remove(Animation& a);
  void Add(Animator& a);
  void Remove(Animator& a);
  // Listed players: playing Animations (paused ones included) and looping Animators.
  std::size_t PlayingCount() const;

 private:
  std::vector<Animation*> animations_;
  std::vector<Animator*> animators_;
  bool advancing_ = false;  // removals only blank their slot until the pass ends
  template <class T>
  static void List(std::vector<T*>& list, T& p);
  template <class T>
  static void Unlist(std::vector<T*>& list, T& p, bool advancing);
};

}  // namespace engine
