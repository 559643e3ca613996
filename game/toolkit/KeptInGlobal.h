#pragma once
// A global that points at a layer of one scene (its particle layer, its panel) for as long as
// that scene lives. The scene holds one of these as a member and assigns the layer to it; when
// the scene goes, the global is cleared, unless a newer scene (the next one, built while this
// one still plays out its transition) has set it since.
//
//   KeptInGlobal<ParticleSetup> particles_{P1ParObj};
//   particles_ = AddParticleLayer(10000);  // P1ParObj too
template <class T>
class KeptInGlobal {
 public:
  explicit KeptInGlobal(T*& global) : global_(global) {}
  ~KeptInGlobal() {
    if (global_ == kept_) global_ = nullptr;
  }
  KeptInGlobal(const KeptInGlobal&) = delete;
  KeptInGlobal& operator=(const KeptInGlobal&) = delete;

  KeptInGlobal& operator=(T* layer) {
    kept_ = layer;
    global_ = layer;
    return *this;
  }
  T* get() const { return kept_; }
  T* operator->() const { return kept_; }
  explicit operator bool() const { return kept_ != nullptr; }

 private:
  T*& global_;
  T* kept_ = nullptr;
};
