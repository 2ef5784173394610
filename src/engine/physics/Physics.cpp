#include "engine/physics/Physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/Engine.h"
#include "engine/core/SceneObject.h"

namespace engine {
namespace {

constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);
constexpr float kRadToDeg = 57.295779513082321f;
// Thinner or smaller boxes get no shape: the solver cannot give them a mass.
constexpr float kMinSide = 1e-4f;
constexpr float kMinArea = 1e-6f;
constexpr float kMinMass = 1e-6f;
// Far larger boxes break the solver's float arithmetic.
constexpr float kMaxSide = 1e4f;
// A contact dropped by a type change is found again only at the end of the
// next step and begins in the one after; one dropped by a reshape in the next.
constexpr int kHoldSteps = 2;

bool Finite(float v) { return std::isfinite(v); }
bool Same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
constexpr float kNoAngle = std::numeric_limits<float>::quiet_NaN();

// Angle about z of a rotation (its twist about z when it is tilted).
float AngleOf(const Quat& q) { return 2.0f * Atan2(q.z, q.w); }

}  // namespace

struct PhysicsWorld::Impl final : b2ContactListener {
  // One per object that has a body or a collider.
  struct Entry {
    Impl* impl = nullptr;
    SceneObject* object = nullptr;
    Handle<SceneObject> handle;
    RigidBody* rigid = nullptr;       // none: a static collider
    BoxCollider* collider = nullptr;  // none: a body without shape
    b2Body* body = nullptr;           // none while taken out of the world
    b2Fixture* fixture = nullptr;
    float area = 0;  // of the fixture
    // What the body was last synchronised with.
    std::uint64_t stamp = 0;
    b2Vec2 pos{0, 0};
    float angle = 0;
    Vec2 scale{};
    Vec2 size{};
    float friction = 0;
    // The rotation last turned into an angle: the base carries its blocks
    // sideways every step without turning them, and the angle costs an atan2.
    Quat angleOf{kNoAngle, kNoAngle, kNoAngle, kNoAngle};
    float angleOfValue = kNoAngle;
    // Copies of settings read every step, so the step touches the components less.
    bool enabled = false;
    bool moves = false;  // not static
    bool dynamic = false;
    unsigned pin = 0;  // FreezePositionX / FreezePositionY
    b2Vec2 pinned{0, 0};
    std::size_t allIndex = kNotListed;
    std::size_t liveIndex = kNotListed;
  };

  // One fixture per body, so one Box2D contact per pair of entries.
  using Pair = std::pair<const Entry*, const Entry*>;

  Impl() : world(b2Vec2(gravity.x, gravity.y)) { world.SetContactListener(this); }
  ~Impl() override {
    // Components that outlive the world must not reach back into it.
    for (auto& e : all) {
      if (e->rigid) e->rigid->state_ = nullptr;
      if (e->collider) e->collider->state_ = nullptr;
    }
  }

  static Entry* Of(void* state) { return static_cast<Entry*>(state); }
  static Entry* Of(const b2Fixture* f) {
    return reinterpret_cast<Entry*>(const_cast<b2Fixture*>(f)->GetBody()->GetUserData().pointer);
  }

  // ---- lists with O(1) removal ----
  static void Push(std::vector<Entry*>& v, Entry& e, std::size_t Entry::*index) {
    e.*index = v.size();
    v.push_back(&e);
  }
  static void Erase(std::vector<Entry*>& v, Entry& e, std::size_t Entry::*index) {
    const std::size_t i = e.*index;
    if (i == kNotListed) return;
    v[i] = v.back();
    v[i]->*index = i;
    v.pop_back();
    e.*index = kNotListed;
  }

  // ---- entries ----
  Entry& NewEntry(SceneObject& o) {
    auto e = std::make_unique<Entry>();
    e->impl = this;
    e->object = &o;
    e->handle = Handle<SceneObject>(&o);
    e->allIndex = all.size();
    all.push_back(std::move(e));
    return *all.back();
  }
  void DeleteEntry(Entry& e) {
    Unbuild(e);
    std::erase_if(poses, [&](const StepPose& p) { return p.object == e.object; });
    held.erase(std::remove_if(held.begin(), held.end(),
                              [&](const Held& h) { return h.pair.first == &e || h.pair.second == &e; }),
               held.end());
    const std::size_t i = e.allIndex;
    std::swap(all[i], all.back());
    all[i]->allIndex = i;
    all.pop_back();  // frees e
  }
  bool WantsBody(const Entry& e) const { return !e.rigid || e.rigid->simulated_; }
  b2BodyType TypeOf(const Entry& e) const {
    if (!e.rigid) return b2_staticBody;
    return e.rigid->kinematic_ ? b2_kinematicBody : b2_dynamicBody;
  }
  static bool ActiveObject(const Entry& e) { return !e.object->IsDestroyed() && e.object->ActiveInHierarchy(); }

  void Build(Entry& e) {
    if (e.body || !WantsBody(e)) return;
    const Transform& t = e.object->GetTransform();
    const Vec3 p = t.Position();
    const float a = AngleOf(t.Rotation());
    b2BodyDef def;
    def.type = TypeOf(e);
    def.position.Set(Finite(p.x) ? p.x : 0.0f, Finite(p.y) ? p.y : 0.0f);
    def.angle = Finite(a) ? a : 0.0f;
    def.enabled = ActiveObject(e);
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&e);
    if (e.rigid) {
      const RigidBody& r = *e.rigid;
      def.gravityScale = r.useGravity_ ? 1.0f : 0.0f;
      def.fixedRotation = (r.constraints_ & FreezeRotationZ) != 0;
      def.bullet = def.type == b2_dynamicBody;
      if (def.type != b2_staticBody) def.linearVelocity.Set(r.pendingVelocity_.x, r.pendingVelocity_.y);
    }
    e.body = world.CreateBody(&def);
    e.pos = def.position;
    e.angle = def.angle;
    e.stamp = t.WorldStamp();
    e.enabled = def.enabled;
    if (!e.enabled) ++disabled;
    e.moves = def.type != b2_staticBody;
    e.dynamic = def.type == b2_dynamicBody;
    e.pin = e.rigid ? (e.rigid->constraints_ & (FreezePositionX | FreezePositionY)) : 0u;
    RebuildFixture(e, false);
    Push(live, e, &Entry::liveIndex);
  }

  void Unbuild(Entry& e) {
    if (!e.body) return;
    if (e.rigid) {
      const b2Vec2 v = e.body->GetLinearVelocity();
      e.rigid->pendingVelocity_ = Vec3(v.x, v.y, 0);
    }
    world.DestroyBody(e.body);  // ends its contacts through the listener
    e.body = nullptr;
    e.fixture = nullptr;
    if (!e.enabled) --disabled;
    e.enabled = false;
    Erase(live, e, &Entry::liveIndex);
  }

  // Replaces the shape from the current world scale and collider. `hold` keeps
  // the pairs it was touching from counting as new contacts when they touch again.
  void RebuildFixture(Entry& e, bool hold) {
    b2Body& b = *e.body;
    if (e.fixture) {
      // Destroying the fixture wakes whatever touched it.
      holding = hold;
      b.DestroyFixture(e.fixture);
      holding = false;
      e.fixture = nullptr;
    }
    if (e.collider) {
      const Vec3 ws = e.object->GetTransform().WorldScale();
      e.scale = Vec2(ws.x, ws.y);
      e.size = e.collider->size;
      e.friction = e.collider->friction;
      const float w = std::min(std::fabs(ws.x * e.size.x), kMaxSide);
      const float h = std::min(std::fabs(ws.y * e.size.y), kMaxSide);
      if (Finite(w) && Finite(h) && w >= kMinSide && h >= kMinSide && w * h >= kMinArea) {
        b2PolygonShape box;
        box.SetAsBox(w * 0.5f, h * 0.5f);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.friction = (Finite(e.friction) && e.friction > 0.0f) ? e.friction : 0.0f;
        e.area = w * h;
        e.fixture = b.CreateFixture(&fd);
      }
    }
    if (e.moves) b.SetAwake(true);
    ApplyMass(e);
  }

  void ApplyMass(Entry& e) {
    if (!e.rigid || !e.body) return;
    const float m = e.rigid->mass_;
    if (e.fixture) {
      // Kept right on kinematic bodies too, for when they turn dynamic.
      e.fixture->SetDensity(m / e.area);
      if (e.dynamic) e.body->ResetMassData();
    } else if (e.dynamic) {
      b2MassData md;
      md.mass = m;
      md.center.SetZero();
      md.I = 0.0f;  // no shape, nothing to turn
      e.body->SetMassData(&md);
    }
  }

  void ApplyType(Entry& e) {
    if (!e.body) return;
    const b2BodyType want = TypeOf(e);
    b2Body& b = *e.body;
    if (b.GetType() != want) {
      holding = true;  // the type change drops contacts that go on touching
      b.SetType(want);
      holding = false;
    }
    e.moves = want != b2_staticBody;
    e.dynamic = want == b2_dynamicBody;
    b.SetBullet(e.dynamic);
    if (!e.dynamic) {
      b.SetLinearVelocity(b2Vec2(0, 0));
      b.SetAngularVelocity(0);
    }
    ApplyMass(e);
  }

  void ApplyConstraints(Entry& e) {
    if (!e.body || !e.rigid) return;
    const unsigned c = e.rigid->constraints_;
    e.pin = c & (FreezePositionX | FreezePositionY);
    const bool fixed = (c & FreezeRotationZ) != 0;
    if (e.body->IsFixedRotation() != fixed) {
      e.body->SetFixedRotation(fixed);
      ApplyMass(e);  // the mass is reset by the switch
    }
  }

  void SetEnabled(Entry& e, bool on) {
    e.body->SetEnabled(on);
    e.enabled = on;
    if (on) {
      --disabled;
    } else {
      ++disabled;
    }
  }

  // ---- registration ----
  void AddBody(RigidBody& r) {
    if (r.state_ || !r.HasObject()) return;
    SceneObject& o = r.GetObject();
    Entry* e = nullptr;
    for (const auto& c : o.Components()) {
      auto* bc = As<BoxCollider>(c.get());
      if (bc && bc->state_ && !Of(bc->state_)->rigid) {
        e = Of(bc->state_);
        break;
      }
    }
    if (!e) e = &NewEntry(o);
    e->rigid = &r;
    r.state_ = e;
    if (!r.simulated_) {
      Unbuild(*e);
    } else if (!e->body) {
      Build(*e);
    } else {
      // A static collider becomes this body.
      b2Body& b = *e->body;
      b.SetGravityScale(r.useGravity_ ? 1.0f : 0.0f);
      ApplyType(*e);
      ApplyConstraints(*e);
      if (e->moves) b.SetLinearVelocity(b2Vec2(r.pendingVelocity_.x, r.pendingVelocity_.y));
    }
  }

  void RemoveBody(RigidBody& r) {
    if (!r.state_) return;
    Entry& e = *Of(r.state_);
    r.state_ = nullptr;
    e.rigid = nullptr;
    if (!e.collider) {
      DeleteEntry(e);
      return;
    }
    // The collider stays, as a static one.
    if (!e.body) {
      Build(e);
    } else {
      ApplyType(e);
      e.pin = 0;
      e.body->SetFixedRotation(false);
    }
  }

  void AddCollider(BoxCollider& c) {
    if (c.state_ || !c.HasObject()) return;
    SceneObject& o = c.GetObject();
    Entry* e = nullptr;
    for (const auto& comp : o.Components()) {
      if (auto* other = As<BoxCollider>(comp.get()); other && other->state_) return;  // one per object
      auto* r = As<RigidBody>(comp.get());
      if (r && r->state_ && !e) e = Of(r->state_);
    }
    if (!e) e = &NewEntry(o);
    e->collider = &c;
    c.state_ = e;
    if (e->body) {
      RebuildFixture(*e, false);
    } else {
      Build(*e);
    }
  }

  void RemoveCollider(BoxCollider& c) {
    if (!c.state_) return;
    Entry& e = *Of(c.state_);
    c.state_ = nullptr;
    e.collider = nullptr;
    if (!e.rigid) {
      DeleteEntry(e);
      return;
    }
    if (e.body) RebuildFixture(e, false);
  }

  // ---- stepping ----
  void SyncIn(Entry& e) {
    const bool active = ActiveObject(e);
    if (active != e.enabled) SetEnabled(e, active);
    if (!active) return;
    b2Body& b = *e.body;
    const Transform::WorldPose world = e.object->GetTransform().World();
    const std::uint64_t stamp = world.stamp;
    bool reshape = e.collider && !(Same(e.collider->size.x, e.size.x) && Same(e.collider->size.y, e.size.y) &&
                                   Same(e.collider->friction, e.friction));
    if (stamp != e.stamp) {
      e.stamp = stamp;
      const Vec3 ws = world.scale;
      reshape = reshape || (e.collider && !(Same(ws.x, e.scale.x) && Same(ws.y, e.scale.y)));
      const Vec3 p = world.position;
      const Quat q = world.rotation;
      // Bitwise: atan2 tells -0 from +0.
      if (std::memcmp(&q, &e.angleOf, sizeof q) != 0) {
        e.angleOf = q;
        e.angleOfValue = AngleOf(q);
      }
      const float a = e.angleOfValue;
      if (Finite(p.x) && Finite(p.y) && Finite(a) && (p.x != e.pos.x || p.y != e.pos.y || a != e.angle)) {
        e.pos.Set(p.x, p.y);
        e.angle = a;
        b.SetTransform(e.pos, a);
        // What rests on a body put somewhere new, and a dynamic body itself, must
        // notice. Kinematic and static bodies are left asleep: the base moves every
        // landed block each step, and awake they would cost several times more.
        if (e.dynamic) b.SetAwake(true);
        for (b2ContactEdge* ce = b.GetContactList(); ce; ce = ce->next) ce->other->SetAwake(true);
      }
    }
    if (reshape) RebuildFixture(e, true);
    if (e.pin && e.dynamic) {
      e.pinned = b.GetPosition();
      b2Vec2 v = b.GetLinearVelocity();
      if (e.pin & FreezePositionX) v.x = 0;
      if (e.pin & FreezePositionY) v.y = 0;
      b.SetLinearVelocity(v);
    }
  }

  void SyncOut(Entry& e) {
    if (!e.enabled || !e.moves) return;
    b2Body& b = *e.body;
    if (e.pin && e.dynamic) {
      b2Vec2 p = b.GetPosition();
      b2Vec2 v = b.GetLinearVelocity();
      if (e.pin & FreezePositionX) {
        p.x = e.pinned.x;
        v.x = 0;
      }
      if (e.pin & FreezePositionY) {
        p.y = e.pinned.y;
        v.y = 0;
      }
      if (p != b.GetPosition()) b.SetTransform(p, b.GetAngle());
      b.SetLinearVelocity(v);
    }
    const b2Vec2 p = b.GetPosition();
    const float a = b.GetAngle();
    if (p == e.pos && a == e.angle) return;
    Transform& t = e.object->GetTransform();
    t.SetPosition(Vec3(p.x, p.y, 0.0f));
    if (a != e.angle) t.SetRotation(Quat::AxisAngle(Vec3(0, 0, 1), (a - e.angle) * kRadToDeg) * t.Rotation());
    e.pos = p;
    e.angle = a;
    e.stamp = t.WorldStamp();  // our own write is not a move by code
  }

  void Step(float dt) {
    if (!Finite(dt) || dt < 0.0f) dt = 0.0f;
    for (std::size_t i = 0; i < live.size(); ++i) SyncIn(*live[i]);
    // Poses after code had its say, so a teleport is not drawn as a glide.
    poses.clear();
    for (std::size_t i = 0; i < live.size(); ++i) {
      Entry& e = *live[i];
      if (e.enabled && e.dynamic && e.body->IsAwake()) {
        poses.push_back({e.object, {e.body->GetPosition().x, e.body->GetPosition().y}, {}, e.body->GetAngle(), 0});
      }
    }
    world.Step(dt, kVelocityIterations, kPositionIterations);
    // Pairs held and not touching again by now really parted.
    held.erase(std::remove_if(held.begin(), held.end(), [](Held& h) { return --h.steps <= 0; }), held.end());
    for (std::size_t i = 0; i < live.size(); ++i) SyncOut(*live[i]);
    for (StepPose& p : poses) {
      const Entry* e = EntryOf(*p.object);
      if (!e || !e->body) continue;
      p.after = {e->pos.x, e->pos.y};
      p.angleAfter = e->angle;
    }
    std::erase_if(poses, [](const StepPose& p) { return p.before == p.after && p.angleBefore == p.angleAfter; });
  }

  static const Entry* EntryOf(const SceneObject& o) {
    for (const auto& c : o.Components()) {
      if (const auto* r = As<const RigidBody>(c.get()); r && r->state_) return Of(r->state_);
    }
    return nullptr;
  }

  // ---- contacts (the world is locked here: only record) ----
  static Pair Key(const Entry* a, const Entry* b) { return a < b ? Pair(a, b) : Pair(b, a); }

  void BeginContact(b2Contact* c) override {
    const Entry* a = Of(c->GetFixtureA());
    const Entry* b = Of(c->GetFixtureB());
    if (!a || !b || a->object == b->object) return;
    const Pair key = Key(a, b);
    auto it = std::find_if(held.begin(), held.end(), [&](const Held& h) { return h.pair == key; });
    if (it != held.end()) {
      held.erase(it);
      return;
    }
    contacts.push_back({a->handle, b->handle});
  }

  void EndContact(b2Contact* c) override {
    if (!holding) return;
    const Entry* a = Of(c->GetFixtureA());
    const Entry* b = Of(c->GetFixtureB());
    if (a && b) held.push_back({Key(a, b), kHoldSteps});
  }

  Vec3 gravity{0, -9.81f, 0};
  b2World world;
  std::vector<std::unique_ptr<Entry>> all;
  std::vector<Entry*> live;  // entries with a body in the world
  std::size_t disabled = 0;  // of those, bodies of inactive objects
  std::vector<ContactEvent> contacts;
  // Pairs whose contact we dropped ourselves (reshape, type change) while touching.
  struct Held {
    Pair pair;
    int steps;
  };
  std::vector<Held> held;
  bool holding = false;
  std::vector<StepPose> poses;  // of the last step
};

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(Vec3 g) {
  if (!Finite(g.x) || !Finite(g.y) || !Finite(g.z)) return;
  impl_->gravity = g;
  const b2Vec2 v(g.x, g.y);
  if (impl_->world.GetGravity() == v) return;
  impl_->world.SetGravity(v);
  // Resting bodies asleep would not notice the change.
  for (auto* e : impl_->live) {
    if (e->dynamic) e->body->SetAwake(true);
  }
}

Vec3 PhysicsWorld::Gravity() const { return impl_->gravity; }

void PhysicsWorld::Step(float dt) { impl_->Step(dt); }

const std::vector<PhysicsWorld::StepPose>& PhysicsWorld::LastStepPoses() const { return impl_->poses; }

bool PhysicsWorld::PoseBetweenSteps(const SceneObject& object, float fraction, Vec3& position, Quat& rotation) const {
  for (const StepPose& p : impl_->poses) {
    if (p.object != &object) continue;
    const Impl::Entry* e = Impl::EntryOf(object);
    // Moved by code since (landed, snapped, re-parented): the transform is the truth.
    if (!e || !e->body || object.IsDestroyed() || e->stamp != object.GetTransform().WorldStamp()) return false;
    const float f = Finite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 1.0f;
    const Transform& t = object.GetTransform();
    position =
        Vec3(p.before.x + (p.after.x - p.before.x) * f, p.before.y + (p.after.y - p.before.y) * f, t.Position().z);
    const float back = (p.angleAfter - p.angleBefore) * (1.0f - f);
    rotation = back == 0.0f ? t.Rotation() : Quat::AxisAngle(Vec3(0, 0, 1), -back * kRadToDeg) * t.Rotation();
    return true;
  }
  return false;
}

std::vector<PhysicsWorld::ContactEvent> PhysicsWorld::TakeContacts() {
  std::vector<ContactEvent> out;
  out.swap(impl_->contacts);
  return out;
}

const b2World& PhysicsWorld::NativeWorld() const { return impl_->world; }

std::size_t PhysicsWorld::SimulatedBodyCount() const { return impl_->live.size() - impl_->disabled; }

void PhysicsWorld::Add(RigidBody& body) { impl_->AddBody(body); }
void PhysicsWorld::Remove(RigidBody& body) { impl_->RemoveBody(body); }
void PhysicsWorld::Add(BoxCollider& collider) { impl_->AddCollider(collider); }
void PhysicsWorld::Remove(BoxCollider& collider) { impl_->RemoveCollider(collider); }

// ---- BoxCollider ----

BoxCollider::~BoxCollider() {
  if (state_) PhysicsWorld::Impl::Of(state_)->impl->RemoveCollider(*this);
}

void BoxCollider::OnAttached() { GetEngine().Physics().Add(*this); }
void BoxCollider::OnDetaching() {
  if (state_) PhysicsWorld::Impl::Of(state_)->impl->RemoveCollider(*this);
}

// ---- RigidBody ----

namespace {
using Entry = PhysicsWorld::Impl::Entry;
Entry* BodyEntry(void* state) {
  Entry* e = PhysicsWorld::Impl::Of(state);
  return (e && e->body) ? e : nullptr;
}
}  // namespace

RigidBody::RigidBody(const RigidBody& o)
    : ComponentOf(o),
      useGravity_(o.useGravity_),
      kinematic_(o.kinematic_),
      mass_(o.mass_),
      constraints_(o.constraints_),
      simulated_(o.simulated_),
      pendingVelocity_(o.Velocity()) {}

RigidBody::~RigidBody() {
  if (state_) PhysicsWorld::Impl::Of(state_)->impl->RemoveBody(*this);
}

void RigidBody::OnAttached() { GetEngine().Physics().Add(*this); }
void RigidBody::OnDetaching() {
  if (state_) PhysicsWorld::Impl::Of(state_)->impl->RemoveBody(*this);
}

void RigidBody::SetUseGravity(bool on) {
  useGravity_ = on;
  if (Entry* e = BodyEntry(state_)) {
    e->body->SetGravityScale(on ? 1.0f : 0.0f);
    if (on && e->moves) e->body->SetAwake(true);
  }
}

void RigidBody::SetKinematic(bool on) {
  if (on) pendingVelocity_ = Vec3();
  kinematic_ = on;
  if (Entry* e = BodyEntry(state_)) e->impl->ApplyType(*e);
}

void RigidBody::SetMass(float m) {
  mass_ = (Finite(m) && m > kMinMass) ? m : kMinMass;
  if (Entry* e = BodyEntry(state_)) e->impl->ApplyMass(*e);
}

void RigidBody::SetConstraints(unsigned c) {
  constraints_ = c & FreezeAll;
  if (Entry* e = BodyEntry(state_)) e->impl->ApplyConstraints(*e);
}

Vec3 RigidBody::Velocity() const {
  if (Entry* e = BodyEntry(state_)) {
    const b2Vec2 v = e->body->GetLinearVelocity();
    return Vec3(v.x, v.y, 0);
  }
  return pendingVelocity_;
}

void RigidBody::SetVelocity(Vec3 v) {
  if (!Finite(v.x) || !Finite(v.y)) return;
  pendingVelocity_ = Vec3(v.x, v.y, 0);
  if (Entry* e = BodyEntry(state_)) e->body->SetLinearVelocity(b2Vec2(v.x, v.y));
}

void RigidBody::SetSimulated(bool on) {
  if (simulated_ == on) return;
  simulated_ = on;
  Entry* e = PhysicsWorld::Impl::Of(state_);
  if (!e) return;
  if (on) {
    e->impl->Build(*e);
  } else {
    e->impl->Unbuild(*e);
  }
}

}  // namespace engine
