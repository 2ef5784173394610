/*
 * Runs the game loop and the life of objects. Frame moves the clock, carries out a requested scene
 * load, then runs first-frame hooks, input, fixed steps with their contacts, per-frame hooks,
 * delayed actions, animation and finally destruction. A behaviour passes from attached to created,
 * enabled, started and ticking, and a flag for each stage keeps its hook from repeating. Scene
 * loads and destruction are queued for a fixed point of the frame, and attach hooks wait while a
 * tree is cloned or a scene is built, so hooks don't meet half-made objects.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/animation/Animation.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Ui.h"

namespace engine {

// ---- SceneObject / Scene / Behaviour pieces that need the engine ----

void SceneObject::Attach(std::unique_ptr<Component> c) {
  // Owner and list entry are set before ComponentAttached, which may run OnCreate at once. The
  // reference is taken first because `c` is null after the move.
  c->object_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  scene_->StructureChanged();
  GetEngine().ComponentAttached(ref);
}

void SceneObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  // Read before the flag changes, so the engine can compare. If the state in the hierarchy stays
  // the same, as below an inactive parent, no hooks run.
  const bool was = ActiveInHierarchy();
  activeSelf_ = on;
  scene_->ActivationChanged();
  GetEngine().ActivationChanged(*this, was);
}

void Behaviour::SetIdle(bool idle) {
  if (idle_ == idle) return;
  idle_ = idle;
  if (HasObject()) GetEngine().BehaviourIdleChanged(*this);
}

void Behaviour::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (HasObject()) GetEngine().BehaviourEnabledChanged(*this, !on);
}

SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
  objects_.push_back(std::make_unique<SceneObject>(this, std::move(name)));
  StructureChanged();
  SceneObject* o = objects_.back().get();
  roots_.push_back(o);
  if (parent) o->GetTransform().SetParent(&parent->GetTransform(), false);
  return o;
}

// ---- Engine ----

Engine::Engine()
    : scene_(std::make_unique<Scene>(this, "")),
      overlay_(std::make_unique<Scene>(this, "")),
      physics_(std::make_unique<PhysicsWorld>()),
      animations_(std::make_unique<AnimationSystem>()),
      ui_(std::make_unique<UiSystem>()),
      overlayUi_(std::make_unique<UiSystem>()) {}

// Unloading here lets OnDetaching run while the physics, animation and UI members still exist.
Engine::~Engine() { UnloadScene(); }

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }

bool Engine::HasScene(const std::string& name) const { return builders_.count(name) != 0; }

void Engine::LoadScene(const std::string& name) {
  if (!HasScene(name)) {
    Log::Error("no scene named \"" + name + "\"");
    return;
  }
  // Only the name is noted; the load comes at the start of the next Frame, so a hook that calls
  // this finishes its frame in the old scene. A second request before then replaces the first.
  pendingScene_ = name;
}

void Engine::ComponentAttached(Component& c) {
  // While a clone or a scene build is under way, components only queue up here and
  // RunPendingCreates attaches them later.
  if (suspendHooks_ > 0) {
    pendingAttach_.push_back(&c);
    return;
  }
  c.OnAttached();
  if (auto* b = As<Behaviour>(&c)) {
    b->registered_ = true;
    behaviours_.push_back(b);
    unstarted_.push_back(b);
    Create(*b);
  }
}

// Runs OnCreate once in a behaviour's life and OnEnable at each switch to active and enabled. On
// an inactive object neither runs until ActivationChanged comes back here; a disabled behaviour on
// an active object gets OnCreate alone.
void Engine::Create(Behaviour& b) {
  if (b.IsDestroyed() || !b.HasObject() || b.GetObject().IsDestroyed()) return;
  if (!b.GetObject().ActiveInHierarchy()) return;
  if (!b.created_) {
    b.created_ = true;
    b.OnCreate();
  }
  if (b.IsActiveAndEnabled() && !b.enabledCalled_) {
    b.enabledCalled_ = true;
    b.OnEnable();
  }
}

void Engine::RunPendingCreates() {
  // Engine-side attach first (bodies, clip players), then behaviour hooks in creation order.
  std::vector<Component*> attached = std::move(pendingAttach_);
  // The queue must be empty before hooks run: an OnCreate below may instantiate a clone, which
  // queues its own components and enters this method again.
  pendingAttach_.clear();
  std::vector<Behaviour*> created;
  for (Component* c : attached) {
    c->OnAttached();
    if (auto* b = As<Behaviour>(c)) {
      b->registered_ = true;
      behaviours_.push_back(b);
      unstarted_.push_back(b);
      created.push_back(b);
    }
  }
  for (Behaviour* b : created) Create(*b);
}

void Engine::CollectSubtree(SceneObject& o, std::vector<SceneObject*>& out) {
  out.push_back(&o);
  for (Transform* ch : o.GetTransform().Children()) CollectSubtree(ch->GetObject(), out);
}

void Engine::ActivationChanged(SceneObject& root, bool wasActive) {
  const bool now = root.ActiveInHierarchy();
  if (now == wasActive) return;
  std::vector<SceneObject*> objs;
  CollectSubtree(root, objs);
  // The subtree was listed before any hook ran, so a hook that moves or adds children doesn't
  // disturb this walk.
  for (SceneObject* o : objs) {
    if (o->IsDestroyed()) continue;
    // Asked per object, because a child with its own flag off stays inactive, and an earlier hook
    // may have changed the state again.
    const bool active = o->ActiveInHierarchy();
    // Index loop: hooks may add components to this object.
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      auto* b = As<Behaviour>(o->components_[i].get());
      // An unregistered behaviour still waits in pendingAttach_; RunPendingCreates creates it.
      if (!b || !b->registered_) continue;
      if (active) {
        Create(*b);
      } else if (b->enabledCalled_) {
        b->enabledCalled_ = false;
        b->OnDisable();
      }
    }
  }
}

namespace {
// Clip players have no frame or fixed-step hooks: the animation system drives
// them in step 6. Listed, every block's two players would cost each frame.
bool WithoutHooks(const Behaviour& b) {
  return As<const Animation>(&b) != nullptr || As<const Animator>(&b) != nullptr;
}
}  // namespace

void Engine::Tick(Behaviour& b) {
  // The ticking_ flag stops double entries: a behaviour that goes idle and wakes within one frame
  // is still listed and must not run twice.
  if (b.started_ && !b.idle_ && !b.ticking_ && !b.gone_ && !WithoutHooks(b)) {
    b.ticking_ = true;
    ticking_.push_back(&b);
  }
}

void Engine::BehaviourIdleChanged(Behaviour& b) {
  if (b.registered_ && !b.idle_) Tick(b);  // going idle: dropped from the list at the end of the frame
}

// Idle behaviours leave the list only here, outside the hook loops of Frame, which walk it by
// index and would skip entries if it shrank under them.
void Engine::CompactTicking() {
  ticking_.erase(std::remove_if(ticking_.begin(), ticking_.end(),
                                [](Behaviour* b) {
                                  if (b->gone_) return true;
                                  if (b->idle_) {
                                    b->ticking_ = false;
                                    return true;
                                  }
                                  return false;
                                }),
                 ticking_.end());
}

void Engine::BehaviourEnabledChanged(Behaviour& b, bool /*wasOn*/) {
  if (!b.registered_) return;
  if (b.enabled_) {
    Create(b);
  } else if (b.enabledCalled_) {
    // Cleared before the call, so a hook that leads back here doesn't get a second OnDisable.
    b.enabledCalled_ = false;
    b.OnDisable();
  }
}

// Copies depth first and enters each object, transform and component in `map`. The pairs in
// `comps` let Instantiate remap references once the whole tree exists, since a parent's component
// may point at a child not yet copied.
SceneObject* Engine::CloneTree(const SceneObject& src, Transform* parent, ReferenceMap& map,
                               std::vector<std::pair<const Component*, Component*>>& comps) {
  SceneObject* o = scene_->CreateObject(src.name);
  o->tag = src.tag;
  o->activeSelf_ = src.activeSelf_;
  scene_->ActivationChanged();
  map.Add(&src, o);
  map.Add(&src.GetTransform(), &o->GetTransform());
  Transform& t = o->GetTransform();
  t.localPosition_ = src.GetTransform().localPosition_;
  t.localRotation_ = src.GetTransform().localRotation_;
  t.localScale_ = src.GetTransform().localScale_;
  t.Touch();
  if (parent) t.SetParent(parent, false);
  for (const auto& c : src.components_) {
    if (c->IsDestroyed()) continue;
    auto copy = c->CloneComponent();
    map.Add(c.get(), copy.get());
    comps.emplace_back(c.get(), copy.get());
    o->Attach(std::move(copy));
  }
  for (Transform* ch : src.GetTransform().Children()) {
    if (ch->GetObject().IsDestroyed()) continue;
    CloneTree(ch->GetObject(), &t, map, comps);
  }
  return o;
}

SceneObject* Engine::Instantiate(const SceneObject& original) {
  // The clone becomes a root with the source's world position and rotation but its local scale: a
  // child of scale 2 under a parent of scale 3 yields a clone of scale 2.
  return Instantiate(original, original.GetTransform().Position(), original.GetTransform().Rotation(), nullptr);
}

SceneObject* Engine::Instantiate(const SceneObject& original, Vec3 worldPosition, Quat worldRotation,
                                 Transform* parent) {
  ReferenceMap map;
  std::vector<std::pair<const Component*, Component*>> comps;
  ++suspendHooks_;
  SceneObject* root = CloneTree(original, nullptr, map, comps);
  Transform& t = root->GetTransform();
  if (parent) t.SetParent(parent, false);
  // Set after the parent, so that the world pose holds under it.
  t.SetPosition(worldPosition);
  t.SetRotation(worldRotation);
  // Must come before the creates below, or OnCreate would still see references into the original
  // tree.
  for (auto& [from, to] : comps) to->RemapReferences(map);
  // A count rather than a flag: inside a scene build it stays above zero here, and DoSceneLoad
  // runs the hooks later.
  if (--suspendHooks_ == 0 && !scene_->building_) RunPendingCreates();
  return root;
}

void Engine::Destroy(SceneObject* object) {
  if (!object || object->IsDestroyed()) return;
  std::vector<SceneObject*> objs;
  CollectSubtree(*object, objs);
  // The whole subtree is marked at once, but memory is freed only in FlushDestroyed, so raw
  // pointers held by running hooks stay valid until then.
  for (SceneObject* o : objs) {
    o->destroyed_ = true;
    o->GetTransform().destroyed_ = true;
    for (auto& c : o->components_) c->destroyed_ = true;
  }
  object->GetScene().StructureChanged();
  destroyObjects_.push_back(object);
}

void Engine::Destroy(Component* component) {
  if (!component || component->IsDestroyed()) return;
  component->destroyed_ = true;
  if (component->HasObject()) component->GetObject().GetScene().StructureChanged();
  destroyComponents_.push_back(component);
}

void Engine::FlushDestroyed() {
  // OnDisable and OnDetaching may destroy more, so passes repeat until both queues are empty.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    bool anyGone = false;

    std::vector<Component*> comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (Component* c : comps) {
      SceneObject& o = c->GetObject();
      if (o.IsDestroyed()) continue;  // goes with its object below
      if (auto* b = As<Behaviour>(c); b && b->enabledCalled_) {
        b->enabledCalled_ = false;
        b->OnDisable();
      }
      c->OnDetaching();
      c->gone_ = true;
      anyGone = true;
    }

    std::vector<SceneObject*> roots = std::move(destroyObjects_);
    destroyObjects_.clear();
    std::vector<SceneObject*> objs;
    for (SceneObject* r : roots) CollectSubtree(*r, objs);
    // Every OnDisable of this batch runs before its objects are detached, so a hook still finds
    // the rest of its tree attached.
    for (SceneObject* o : objs) {
      for (auto& c : o->components_) {
        if (auto* b = As<Behaviour>(c.get()); b && b->enabledCalled_) {
          b->enabledCalled_ = false;
          b->OnDisable();
        }
      }
    }
    for (SceneObject* o : objs) {
      for (auto& c : o->components_) {
        // A child destroyed by itself and then with its parent in the same frame is listed twice;
        // gone_ keeps OnDetaching to one call.
        if (!c->gone_) c->OnDetaching();
        c->gone_ = true;
      }
      o->gone_ = true;
      anyGone = true;
    }
    for (SceneObject* r : roots) {
      if (!r->GetTransform().Parent()) scene_->RootRemoved(r);
      r->GetTransform().Unlink();
    }
    if (anyGone) {
      scene_->StructureChanged();
      // Flag checks keep this linear in the number of objects, whatever was destroyed.
      auto isGone = [](Behaviour* b) { return static_cast<Component*>(b)->gone_; };
      // The raw pointers must leave these lists before their owners are freed further down, or
      // isGone would read freed memory.
      behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(), isGone), behaviours_.end());
      unstarted_.erase(std::remove_if(unstarted_.begin(), unstarted_.end(), isGone), unstarted_.end());
      CompactTicking();
      for (Component* c : comps) {
        if (!c->gone_ || c->GetObject().gone_) continue;
        auto& v = c->GetObject().components_;
        v.erase(std::remove_if(v.begin(), v.end(), [c](const auto& p) { return p.get() == c; }), v.end());
      }
      auto& v = scene_->objects_;
      v.erase(std::remove_if(v.begin(), v.end(), [](const auto& p) { return p->gone_; }), v.end());
    }
  }
}

bool Engine::PointerCaptured() const { return ui_->PointerCaptured() || overlayUi_->PointerCaptured(); }

// False when no handler is set, as after UnloadScene.
bool Engine::RequestPause(bool open) { return pauseHandler_ && pauseHandler_(open); }

float Engine::StepFraction() const {
  const std::int64_t fixedUs = std::llround(static_cast<double>(time_.fixedDeltaTime) * 1e6);
  if (fixedUs <= 0) return 1.0f;
  // The share of a fixed step still waiting: 5000 µs left of a 20000 µs step gives 0.25.
  return std::clamp(static_cast<float>(static_cast<double>(accumulatorUs_) / static_cast<double>(fixedUs)), 0.0f, 1.0f);
}

void Engine::UnloadScene() {
  if (!scene_) return;
  for (Scene* s : {scene_.get(), overlay_.get()}) {
    if (!s) continue;
    for (auto& o : s->objects_) {
      // Unloading calls OnDetaching without OnDisable.
      for (auto& c : o->components_) c->OnDetaching();
    }
  }
  behaviours_.clear();
  unstarted_.clear();
  ticking_.clear();
  pendingAttach_.clear();
  destroyObjects_.clear();
  destroyComponents_.clear();
  scene_.reset();
  overlay_.reset();
  pauseHandler_ = nullptr;
  paused_ = false;
  particles_.Clear();
  shake_.Stop();
}

void Engine::DoSceneLoad() {
  const std::string name = pendingScene_;
  // Cleared before the builder runs, so a scene requested during the build is kept for the next
  // frame.
  pendingScene_.clear();
  UnloadScene();
  scene_ = std::make_unique<Scene>(this, name);
  overlay_ = std::make_unique<Scene>(this, name);
  scene_->building_ = true;
  overlay_->building_ = true;
  ++suspendHooks_;
  builders_[name](*scene_);
  --suspendHooks_;
  scene_->building_ = false;
  overlay_->building_ = false;
  RunPendingCreates();
}

void Engine::DispatchContacts() {
  for (const auto& ev : physics_->TakeContacts()) {
    SceneObject* pair[2] = {ev.a.Get(), ev.b.Get()};
    for (int side = 0; side < 2; ++side) {
      SceneObject* self = pair[side];
      SceneObject* other = pair[1 - side];
      // Only `self` is checked: if the first side destroys the other, the second call is skipped,
      // but if it destroys itself the other side is still told.
      if (!self || !other || self->IsDestroyed()) continue;
      for (std::size_t i = 0; i < self->components_.size(); ++i) {
        auto* b = As<Behaviour>(self->components_[i].get());
        // Asks for created_ rather than enabled, so disabled behaviours hear of contacts too.
        if (b && b->created_ && !b->IsDestroyed()) b->OnFirstContact(*other);
      }
    }
  }
}

namespace {
// Checked before each call, because an earlier hook of the same pass may have idled, disabled or
// destroyed this behaviour.
bool Runs(const Behaviour* b) {
  return !b->IsIdle() && b->HasStarted() && !b->IsDestroyed() && !b->GetObject().IsDestroyed() &&
         b->IsActiveAndEnabled();
}
}  // namespace

void Engine::Frame(float dt) {
  // The negated test also catches NaN, which fails every comparison.
  if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;
  // A pending load gets past the pause, and UnloadScene then lifts it.
  if (paused_ && pendingScene_.empty()) {
    // Only the pause menu lives: the clock, the hooks and the scene's own controls wait.
    time_.deltaTime = 0;
    overlayUi_->ProcessInput(*overlay_, input_);
    input_.ClearNav();
    FlushDestroyed();
    return;
  }
  // Whole microseconds keep rounding errors from piling up in the clock.
  const std::int64_t dtUs = std::llround(static_cast<double>(dt) * 1e6);
  time_.deltaTime = dt;
  time_.nowUs += dtUs;
  ++time_.frameCount;
  delays_.SetNow(time_.nowUs);

  // 1. Scene load requested in an earlier frame.
  if (!pendingScene_.empty()) DoSceneLoad();

  // 2. First-frame hooks, all before any per-frame hook.
  bool anyStarted = false;
  // The count is fixed up front: behaviours added by these hooks wait for the next frame. Indexing
  // survives the list's growth.
  for (std::size_t i = 0, n = unstarted_.size(); i < n; ++i) {
    Behaviour* b = unstarted_[i];
    if (!b->started_ && b->created_ && !b->GetObject().IsDestroyed() && b->IsActiveAndEnabled()) {
      b->started_ = true;
      anyStarted = true;
      Tick(*b);
      b->OnFirstFrame();
    }
  }
  if (anyStarted) {
    unstarted_.erase(std::remove_if(unstarted_.begin(), unstarted_.end(), [](Behaviour* b) { return b->started_; }),
                     unstarted_.end());
  }
  overlayUi_->ProcessInput(*overlay_, input_);
  ui_->ProcessInput(*scene_, input_);
  input_.ClearNav();

  // 3. Fixed steps.
  const std::int64_t fixedUs = std::llround(static_cast<double>(time_.fixedDeltaTime) * 1e6);
  accumulatorUs_ += dtUs;
  int steps = 0;
  // With 20 ms steps, a 50 ms frame runs two and leaves 10 ms for the next frame.
  while (fixedUs > 0 && accumulatorUs_ >= fixedUs && steps < maxFixedStepsPerFrame) {
    accumulatorUs_ -= fixedUs;
    ++steps;
    time_.inFixedStep = true;
    // Hooks run before the physics step, so what they change takes part in it.
    for (std::size_t i = 0, n = ticking_.size(); i < n; ++i) {
      if (Runs(ticking_[i])) ticking_[i]->OnFixedStep();
    }
    if (physics_->AutoSimulation()) {
      physics_->Step(time_.fixedDeltaTime);
      DispatchContacts();
    }
    time_.inFixedStep = false;
  }
  // The remainder keeps the step's phase: 50 ms left at the cap with 20 ms steps becomes 10 ms.
  if (fixedUs > 0 && accumulatorUs_ >= fixedUs) accumulatorUs_ %= fixedUs;  // drop a backlog we cannot catch up

  // 4. Per-frame hooks.
  for (std::size_t i = 0, n = ticking_.size(); i < n; ++i) {
    if (Runs(ticking_[i])) ticking_[i]->OnFrame();
  }

  // 5. Delayed actions.
  delays_.RunDue(time_.nowUs);

  // 6. Clip players.
  animations_->Advance(dt);
  particles_.Advance(dt);
  shake_.Advance(dt);

  // 7. End-of-frame destruction.
  FlushDestroyed();
  // Needed even after FlushDestroyed, which compacts only when something was destroyed; idle
  // behaviours are dropped here.
  CompactTicking();
}

}  // namespace engine
