// Base of everything that lives in a scene, and handles that notice when
// their target is gone.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

// Every object carries a life token; handles watch it instead of the object,
// so a handle to something already freed reads as absent and is never followed.
class Object {
 public:
  Object() : life_(std::make_shared<char>(0)) {}
  // A copy is a new object: it never shares the original's life token.
  Object(const Object&) : life_(std::make_shared<char>(0)) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() = default;

  // True from the moment Destroy was called on it (it is removed at the end of the frame).
  bool IsDestroyed() const { return destroyed_; }
  const std::shared_ptr<char>& LifeToken() const { return life_; }

 private:
  friend class Engine;
  friend class Scene;
  std::shared_ptr<char> life_;
  bool destroyed_ = false;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}  // NOLINT: implicit by design, like a pointer
  Handle(T* p) : p_(p) {     // NOLINT
    if (p) life_ = p->LifeToken();
  }
  template <class U>
  Handle(const Handle<U>& o) : Handle(static_cast<T*>(o.Get())) {}  // NOLINT

  // The target, or nullptr once it has been freed.
  T* Get() const { return (p_ && !life_.expired()) ? p_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  // Present and not already marked for destruction.
  bool Alive() const {
    T* t = Get();
    return t && !t->IsDestroyed();
  }
  bool operator==(const Handle& o) const { return Get() == o.Get(); }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  bool operator==(const T* o) const { return Get() == o; }

 private:
  T* p_ = nullptr;
  std::weak_ptr<char> life_;
};

// Maps originals to their copies while a hierarchy is cloned, so that
// references into the cloned tree can be pointed at the copies.
class ReferenceMap {
 public:
  void Add(const Object* original, Object* copy) { map_[original] = copy; }
  Object* Find(const Object* original) const {
    auto it = map_.find(original);
    return it == map_.end() ? nullptr : it->second;
  }
  template <class T>
  void Remap(Handle<T>& h) const {
    if (T* t = h.Get()) {
      if (Object* c = Find(t)) h = Handle<T>(static_cast<T*>(c));
    }
  }
  template <class T>
  void Remap(std::vector<Handle<T>>& hs) const {
    for (auto& h : hs) Remap(h);
  }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

}  // namespace engine
