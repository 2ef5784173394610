// Keyframe curves, clips bound to properties by name, and the two clip players.
#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class SceneObject;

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
  explicit AnimationCurve(std::vector<Keyframe> keys);  // keys as given (sorted by time)
  // A straight line between two keys, with the line's slope as the facing tangents.
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // Adds a key with automatically smoothed tangents (the average of the
  // neighbouring slopes, flat at the ends). Returns its index, or -1 when a key
  // already sits at that time (nothing is added).
  int AddKey(float time, float value);
  float Evaluate(float t) const;
  const std::vector<Keyframe>& Keys() const { return keys_; }
  std::size_t Length() const { return keys_.size(); }
  float LastKeyTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

 private:
  void SmoothTangents();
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
  bool loop = false;

  void SetCurve(const std::string& path, CurveBinding::Target target, const std::string& property,
                AnimationCurve curve);
  template <class B>
  void SetBehaviourCurve(const std::string& path, const std::string& field, AnimationCurve curve) {
    CurveBinding b{path, CurveBinding::Target::Behaviour, typeid(B), field, std::move(curve)};
    bindings_.push_back(std::move(b));
  }
  void ClearCurves() { bindings_.clear(); }
  const std::vector<CurveBinding>& Bindings() const { return bindings_; }
  // Time of the last key over all curves.
  float Length() const;
  // Writes every bound curve's value at time t into the object tree rooted at `root`.
  void SampleInto(SceneObject& root, float t) const;

 private:
  std::vector<CurveBinding> bindings_;
};

// Plays one clip at a time, once, from time 0. Writes sampled values each
// frame; on the frame it passes the end it writes the end values and stops.
// Each copy owns its own clips (a cloned object can change its clip alone).
class Animation : public BehaviourOf<Animation> {
 public:
  Animation() = default;
  Animation(const Animation& o);
  ~Animation() override;

  std::shared_ptr<AnimationClip> clip;  // the default clip
  bool playAutomatically = false;

  void AddClip(std::shared_ptr<AnimationClip> c, const std::string& name);
  AnimationClip* GetClip(const std::string& name) const;
  bool Play();                         // the default clip
  bool Play(const std::string& name);  // a clip by name
  void Stop();
  bool IsPlaying() const { return playing_ != nullptr; }
  float PlayTime() const { return time_; }

  // Advances the playing clip by dt and writes its values.
  void Advance(float dt);

  void OnAttached() override;
  void OnDetaching() override;

 protected:
  void OnEnable() override;

 private:
  std::vector<std::pair<std::string, std::shared_ptr<AnimationClip>>> clips_;
  std::shared_ptr<AnimationClip> playing_;
  float time_ = 0;
};

// A component with an enabled flag that loops an optional clip while enabled.
class Animator : public BehaviourOf<Animator> {
 public:
  Animator() = default;
  Animator(const Animator& o);
  ~Animator() override;
  std::shared_ptr<AnimationClip> loopClip;
  float time = 0;
  void Advance(float dt);
  void OnAttached() override;
  void OnDetaching() override;
};

// Advances every playing clip player once per frame.
class AnimationSystem {
 public:
  void Advance(float dt);
  void Add(Animation& a);
  void Remove(Animation& a);
  void Add(Animator& a);
  void Remove(Animator& a);
  std::size_t PlayingCount() const;

 private:
  std::vector<Animation*> animations_;
  std::vector<Animator*> animators_;
};

}  // namespace engine
