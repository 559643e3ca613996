#pragma once
// Intrusive reference counting with two-phase creation and a per-frame autorelease pool.
//
//   auto* s = engine::Sprite::create("a.png");   // count 1, owned by the pool
//   parent->addChild(s);                           // parent retains: count 2
//   // end of frame: the pool releases once: count 1, owned by its parent
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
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

namespace detail {
template <class Init>
struct InitOwner {};
template <class C, class... P>
struct InitOwner<bool (C::*)(P...)> {
  using type = C;
};
template <class T, class Init>
struct MadeBy {
  using type = T;
};
template <class Init>
struct MadeBy<void, Init> {
  using type = typename InitOwner<std::decay_t<Init>>::type;
};
}  // namespace detail

// Two-phase creation through an init with another name, as createObject does:
//   createObjectWith(&MoreButton::initWithScene, position)            // makes a MoreButton
//   createObjectWith<DelayTime>(&ActionInterval::initWithDuration, 1)  // an init of a base class
//   createObjectWith<Sprite>([&](Sprite* s) { return s->initWithFile(name); })  // an overloaded one
// The object made is of the class the member belongs to unless T names it.
template <class T = void, class Init, class... Args>
auto* createObjectWith(Init&& init, Args&&... args) {
  using Made = typename detail::MadeBy<T, Init>::type;
  Made* object = new (std::nothrow) Made();
  if (object && std::invoke(std::forward<Init>(init), object, std::forward<Args>(args)...)) {
    object->autorelease();
    return object;
  }
  delete object;
  return static_cast<Made*>(nullptr);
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
