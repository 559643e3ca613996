#pragma once
// A particle emitter described by a particle-designer plist.
//
// The emitter is stepped in the frame's animation step (after the actions), and every random
// choice goes through the engine's one random source, so a run is the same for the same seed.
// Emission rate = maxParticles / particleLifespan unless set. A duration of -1 emits forever.
// A description may come from anywhere: maxParticles above 10,000 is refused with a warning
// naming the file (10,000 is used), and whole numbers (emitter type, blend factors) are limited
// to their ranges as they are read.
//
// Gravity mode: each particle starts in a direction (angle) with a speed and is pulled by the
// gravity, a radial and a tangential acceleration. Radial mode: particles circle the emitter at a
// radius going from the start to the end radius.
#include <string>
#include <vector>

#include "engine/graphics/Canvas.h"
#include "engine/graphics/Texture.h"
#include "engine/scene/Node.h"

namespace engine {

class ParticleSystem : public Node {
 public:
  enum class EmitterMode { Gravity = 0, Radius = 1 };
  // Free: particles stay where they were emitted in the world. Relative: they stay in the
  // emitter's parent's space. Grouped: they move with the emitter.
  enum class PositionType { Free, Relative, Grouped };
  static constexpr float kDurationInfinity = -1;
  // An end size equal to this keeps the start size.
  static constexpr float kStartSizeEqualToEndSize = -1;

  // Null (and one log line) when the file is missing or is not a particle description.
  static ParticleSystem* create(const std::string& plistFile) { return createObject<ParticleSystem>(plistFile); }
  bool init(const std::string& plistFile);

  std::string className() const override { return "ParticleSystem"; }
  std::string imageName() const override { return plistFile_; }
  const std::string& getTextureFile() const { return textureFile_; }
  Texture* getTexture() const { return texture_.get(); }

  // Starts emitting from the beginning (the particles alive are dropped).
  void resetSystem();
  // Stops emitting; the particles alive live out their life.
  void stopSystem();
  // Emitting (not yet stopped and the duration not over).
  bool isActive() const { return active_; }
  int getParticleCount() const { return static_cast<int>(particles_.size()); }
  // Removes the system from its parent once it has stopped and its last particle died.
  void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
  bool isAutoRemoveOnFinish() const { return autoRemove_; }

  void setPositionType(PositionType type) { positionType_ = type; }
  PositionType getPositionType() const { return positionType_; }
  EmitterMode getEmitterMode() const { return mode_; }

  void setTotalParticles(int n);
  int getTotalParticles() const { return total_; }
  void setDuration(float seconds) { duration_ = seconds; }
  float getDuration() const { return duration_; }
  void setEmissionRate(float perSecond) { emissionRate_ = perSecond; }
  float getEmissionRate() const { return emissionRate_; }
  void setLife(float seconds) { life_ = seconds; }
  float getLife() const { return life_; }
  void setLifeVar(float seconds) { lifeVar_ = seconds; }
  void setAngle(float degrees) { angle_ = degrees; }
  float getAngle() const { return angle_; }
  void setAngleVar(float degrees) { angleVar_ = degrees; }
  void setSpeed(float speed) { speed_ = speed; }
  float getSpeed() const { return speed_; }
  void setSpeedVar(float v) { speedVar_ = v; }
  void setGravity(const Vec2& g) { gravity_ = g; }
  const Vec2& getGravity() const { return gravity_; }
  void setPosVar(const Vec2& v) { posVar_ = v; }
  const Vec2& getPosVar() const { return posVar_; }
  void setStartSize(float size) { startSize_ = size; }
  float getStartSize() const { return startSize_; }
  void setEndSize(float size) { endSize_ = size; }
  float getEndSize() const { return endSize_; }
  void setStartColor(const Color4F& c) { startColor_ = c; }
  const Color4F& getStartColor() const { return startColor_; }
  void setStartColorVar(const Color4F& c) { startColorVar_ = c; }
  void setEndColor(const Color4F& c) { endColor_ = c; }
  const Color4F& getEndColor() const { return endColor_; }
  void setEndColorVar(const Color4F& c) { endColorVar_ = c; }
  void setBlendFunc(const BlendFunc& b) { blend_ = b; }
  const BlendFunc& getBlendFunc() const { return blend_; }

  void advanceAnimation(int64_t dtMicros) override;
  void draw(Canvas& canvas, const AffineTransform& toWorld, float alpha) override;

 private:
  struct Particle {
    Vec2 pos;  // in the emitter's space, relative to where the frame stood at emission
    Vec2 frameAtEmission;  // emitter origin in the frame of the position type at emission
    Color4F color, deltaColor;
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;
    float timeToLive = 0;
    // gravity mode
    Vec2 dir;
    float radialAccel = 0, tangentialAccel = 0;
    // radius mode
    float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
  };
  void emitOne();
  // Where the emitter's origin stands in the frame of the position type.
  Vec2 frameOrigin() const;
  // The offset (in emitter space) that keeps a particle where it was emitted.
  Vec2 frameShift(const Vec2& frameAtEmission, const AffineTransform& toWorld) const;

  std::string plistFile_;
  std::string textureFile_;
  TexturePtr texture_;

  EmitterMode mode_ = EmitterMode::Gravity;
  PositionType positionType_ = PositionType::Free;
  int total_ = 0;
  float duration_ = kDurationInfinity;
  float emissionRate_ = 0;
  float life_ = 0, lifeVar_ = 0;
  float angle_ = 0, angleVar_ = 0;
  Vec2 posVar_;
  float startSize_ = 0, startSizeVar_ = 0, endSize_ = 0, endSizeVar_ = 0;
  float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
  Color4F startColor_, startColorVar_{0, 0, 0, 0}, endColor_, endColorVar_{0, 0, 0, 0};
  BlendFunc blend_ = BlendFunc::NORMAL;
  // gravity mode
  Vec2 gravity_;
  float speed_ = 0, speedVar_ = 0;
  float radialAccel_ = 0, radialAccelVar_ = 0, tangentialAccel_ = 0, tangentialAccelVar_ = 0;
  // radius mode
  float startRadius_ = 0, startRadiusVar_ = 0, endRadius_ = 0, endRadiusVar_ = 0;
  float rotatePerSecond_ = 0, rotatePerSecondVar_ = 0;

  std::vector<Particle> particles_;
  bool active_ = true;
  bool autoRemove_ = false;
  float elapsed_ = 0;
  float emitCounter_ = 0;
};

}  // namespace engine
