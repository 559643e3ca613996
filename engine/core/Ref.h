#pragma once
// Intrusive reference counting with two-phase creation and a per-frame autorelease pool.
//
//   auto* s = engine::Sprite::create("a.png");   // count 1, owned by the pool
//   parent->addChild(s);                           // parent retains: count 2
//   // end of frame: the pool releases once: count 1, owned by its parent
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace engine {

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  void retain() { ++refs_; }
  void release();
  // Hands the object to the pool, which releases it once when the frame ends.
  Ref* autorelease();
  unsigned referenceCount() const { return refs_; }

 protected:
  Ref() = default;
  virtual ~Ref();

 private:
  unsigned refs_ = 1;
};

// The pool drained at the end of every frame (and by tests when they need it).
class AutoreleasePool {
 public:
  static void add(Ref* object);
  static void drain();
  static std::size_t size();
};

// Two-phase creation: allocate without throwing, run init(args...), hand to the pool.
// Returns null (and deletes the half-built object) when init fails.
template <class T, class... Args>
T* createObject(Args&&... args) {
  T* object = new (std::nothrow) T();
  if (object && object->init(std::forward<Args>(args)...)) {
    object->autorelease();
    return object;
  }
  delete object;
  return nullptr;
}

// Owning pointer for members: retains what it holds, releases on reset.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* p) : p_(p) {
    if (p_) p_->retain();
  }  // NOLINT: implicit on purpose
  RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
  RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~RefPtr() {
    if (p_) p_->release();
  }
  RefPtr& operator=(RefPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  void reset(T* p = nullptr) { *this = RefPtr(p); }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const RefPtr& o) const { return p_ == o.p_; }
  bool operator==(const T* o) const { return p_ == o; }

 private:
  T* p_ = nullptr;
};

}  // namespace engine
