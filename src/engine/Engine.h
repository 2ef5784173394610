// The engine: owns the current scene and runs the frame loop.
//
// One frame, in this order:
//  1. a scene load requested earlier: unload, build, creation and enable hooks
//  2. first-frame hooks of behaviours that have not had one
//     (then the canvas handles the pointer)
//  3. fixed steps of 0.02 s from an accumulator: fixed-step hooks, one physics
//     step when the automatic simulation is on, then the first-contact hooks
//  4. per-frame hooks
//  5. due delayed actions
//  6. clip players advance and write their values
//  7. end-of-frame destruction
//
// While paused only the scene load and the pointer on the canvases run: game
// time, fixed steps, frame hooks, delayed actions and clip players all wait.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DelayQueue.h"
#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/render/CameraShake.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

class PhysicsWorld;
class AnimationSystem;
class UiSystem;

struct Time {
  float deltaTime = 0;              // seconds of the current frame
  float fixedDeltaTime = 0.02f;     // seconds of one fixed step
  std::int64_t nowUs = 0;           // virtual clock, microseconds since the engine started
  std::int64_t frameCount = 0;
  bool inFixedStep = false;
  double Seconds() const { return static_cast<double>(nowUs) / 1e6; }
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  void RegisterScene(const std::string& name, SceneBuilder builder);
  bool HasScene(const std::string& name) const;
  // Takes effect at step 1 of the next frame. Unknown names are logged and ignored.
  void LoadScene(const std::string& name);
  const std::string& PendingSceneLoad() const { return pendingScene_; }
  Scene& CurrentScene() { return *scene_; }
  const Scene& CurrentScene() const { return *scene_; }
  // Screen furniture that lives and dies with the current scene but is not
  // part of its state (pause menu, hints): built by the scene's builder,
  // shown and hidden, never destroyed; its canvases take the pointer first.
  Scene& Overlay() { return *overlay_; }
  const Scene& Overlay() const { return *overlay_; }

  // Runs one frame that lasted dt seconds.
  void Frame(float dt);

  // Clone an object with its children and components; references into the
  // cloned tree are remapped. The plain form keeps the world position and rotation
  // (and the local scale) and has no parent.
  SceneObject* Instantiate(const SceneObject& original);
  SceneObject* Instantiate(const SceneObject& original, Vec3 worldPosition, Quat worldRotation, Transform* parent);
  // Marks at once, removes at the end of the frame (with children). Repeats and absent targets do nothing.
  void Destroy(SceneObject* object);
  void Destroy(Component* component);

  Time& GetTime() { return time_; }
  const Time& GetTime() const { return time_; }
  DelayQueue& Delays() { return delays_; }
  Input& GetInput() { return input_; }
  PhysicsWorld& Physics() { return *physics_; }
  AnimationSystem& Animations() { return *animations_; }
  UiSystem& Ui() { return *ui_; }
  UiSystem& OverlayUi() { return *overlayUi_; }
  // A press that belongs to a control of the scene or of the overlay.
  bool PointerCaptured() const;

  // Pausing stops the clock of the game; a scene load ends the pause.
  void SetPaused(bool on) { paused_ = on; }
  bool Paused() const { return paused_; }
  // The scene's pause menu, if it has one (cleared by a scene load). The front
  // end asks for it on Escape, Back and focus loss; false when there is none
  // or it had nothing to do (a round that is over has no pause).
  void SetPauseHandler(std::function<bool(bool open)> handler) { pauseHandler_ = std::move(handler); }
  bool RequestPause(bool open);

  // How far the clock stands between the last fixed step and the next (0..1),
  // for drawing simulated bodies between their last two poses.
  float StepFraction() const;

  // Presentation only: particles and the camera's shake run on game time.
  ParticleSystem& Particles() { return particles_; }
  const ParticleSystem& Particles() const { return particles_; }
  CameraShake& Shake() { return shake_; }
  const CameraShake& Shake() const { return shake_; }

  int maxFixedStepsPerFrame = 8;

  // Called by SceneObject when components are added and when activation changes.
  void ComponentAttached(Component& c);
  void ActivationChanged(SceneObject& root, bool wasActive);
  void BehaviourEnabledChanged(Behaviour& b, bool wasOn);
  void BehaviourIdleChanged(Behaviour& b);

  // Objects that are live (not marked), for dumps and tools.
  std::size_t BehaviourCount() const { return behaviours_.size(); }
  std::size_t TickingCount() const { return ticking_.size(); }

  // Objects the game keeps for as long as this engine lives (a round's state,
  // the session's settings): one of each type, made on first use. The engine
  // never looks inside them, so two engines never share one.
  template <class T>
  T& Owned() {
    std::shared_ptr<void>& slot = owned_[TypeKey<T>()];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }
  template <class T>
  const T& Owned() const {
    return const_cast<Engine*>(this)->Owned<T>();
  }

 private:
  // First, so that it goes last: the scenes' behaviours may read it while they are torn down.
  std::map<ComponentType, std::shared_ptr<void>> owned_;

  void DoSceneLoad();
  void UnloadScene();
  void RunPendingCreates();
  void Create(Behaviour& b);
  void FlushDestroyed();
  void CollectSubtree(SceneObject& o, std::vector<SceneObject*>& out);
  void DispatchContacts();
  SceneObject* CloneTree(const SceneObject& src, Transform* parent, ReferenceMap& map,
                         std::vector<std::pair<const Component*, Component*>>& comps);

  std::map<std::string, SceneBuilder> builders_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<Scene> overlay_;
  std::string pendingScene_;
  Time time_;
  std::int64_t accumulatorUs_ = 0;
  DelayQueue delays_;
  Input input_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<AnimationSystem> animations_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<UiSystem> overlayUi_;
  bool paused_ = false;
  std::function<bool(bool)> pauseHandler_;
  ParticleSystem particles_;
  CameraShake shake_;

  std::vector<Behaviour*> behaviours_;  // creation order
  std::vector<Behaviour*> unstarted_;   // still waiting for their first frame
  std::vector<Behaviour*> ticking_;     // started and not idle: get frame and fixed-step hooks
  void Tick(Behaviour& b);
  void CompactTicking();
  std::vector<Component*> pendingAttach_;
  int suspendHooks_ = 0;
  std::vector<SceneObject*> destroyObjects_;
  std::vector<Component*> destroyComponents_;
};

}  // namespace engine
