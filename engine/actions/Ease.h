#pragma once
// Easings: curves from 0 to 1 and the one action that applies them to any interval action.
#include "engine/scene/Action.h"

namespace engine {

enum class EaseKind {
  In,
  Out,
  InOut,  // rate
  BackIn,
  BackOut,
  BackInOut,
  ElasticIn,
  ElasticOut,
  ElasticInOut,  // period
  BounceIn,
  BounceOut,
  BounceInOut,
  ExponentialIn,
  ExponentialOut,
  ExponentialInOut,
  SineIn,
  SineOut,
  SineInOut,
};
// The curve: eased time for t in 0..1 (may leave 0..1 for back and elastic).
double easeCurve(EaseKind kind, double t, double param);

// Wraps any interval action (a sequence included): the inner action gets the eased time.
class Ease : public ActionInterval {
 public:
  static Ease* create(EaseKind kind, ActionInterval* inner, float param = 0) {
    return createObject<Ease>(kind, inner, param);
  }
  bool init(EaseKind kind, ActionInterval* inner, float param);
  void start(Node* target) override;
  void stop() override;
  void updateTo(double t) override;
  bool isRepeating() const override { return inner_->isRepeating(); }
  Ease* clone() const override;
  ActionInterval* getInnerAction() const { return inner_.get(); }

 private:
  EaseKind kind_ = EaseKind::In;
  RefPtr<ActionInterval> inner_;
  float param_ = 0;
};

// Named wrappers, for readable scene code: EaseBackOut::create(action).
#define ENGINE_EASE(Name, Kind)                                                        \
  struct Name {                                                                        \
    static Ease* create(ActionInterval* a) { return Ease::create(EaseKind::Kind, a); } \
  };
#define ENGINE_EASE_P(Name, Kind, Default)                                                                   \
  struct Name {                                                                                              \
    static Ease* create(ActionInterval* a, float p = Default) { return Ease::create(EaseKind::Kind, a, p); } \
  };
ENGINE_EASE_P(EaseIn, In, 2.0f)
ENGINE_EASE_P(EaseOut, Out, 2.0f)
ENGINE_EASE_P(EaseInOut, InOut, 2.0f)
ENGINE_EASE(EaseBackIn, BackIn)
ENGINE_EASE(EaseBackOut, BackOut)
ENGINE_EASE(EaseBackInOut, BackInOut)
ENGINE_EASE_P(EaseElasticIn, ElasticIn, 0.3f)
ENGINE_EASE_P(EaseElasticOut, ElasticOut, 0.3f)
ENGINE_EASE_P(EaseElasticInOut, ElasticInOut, 0.3f)
ENGINE_EASE(EaseBounceIn, BounceIn)
ENGINE_EASE(EaseBounceOut, BounceOut)
ENGINE_EASE(EaseBounceInOut, BounceInOut)
ENGINE_EASE(EaseExponentialIn, ExponentialIn)
ENGINE_EASE(EaseExponentialOut, ExponentialOut)
ENGINE_EASE(EaseExponentialInOut, ExponentialInOut)
ENGINE_EASE(EaseSineIn, SineIn)
ENGINE_EASE(EaseSineOut, SineOut)
ENGINE_EASE(EaseSineInOut, SineInOut)
#undef ENGINE_EASE
#undef ENGINE_EASE_P

}  // namespace engine
