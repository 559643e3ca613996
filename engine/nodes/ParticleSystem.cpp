/*
 * Loads an emitter's settings from a plist, then emits, moves and draws its particles. init reads
 * the file through a small store of parsed descriptions and turns it into base values with
 * variances. Each advanceAnimation step first emits what is due and then ages and moves the living
 * particles, while draw places them without changing them. A particle gets its random values once,
 * at birth, together with its rates of change per second, so later steps need no more random
 * numbers. active_, elapsed_ and emitCounter_ govern emission alone; living particles go on after
 * it stops.
 */
#include "engine/nodes/ParticleSystem.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// A description from anywhere may ask for any count; every particle costs memory and drawing
// each frame, and the game's bursts use a few hundred at most.
constexpr int kMaxParticles = 10000;

// The top-level dictionary of a plist, values as text ("1"/"0" for booleans).
using PlistDict = std::map<std::string, std::string>;

// A plist dictionary is a flat run of keys and values, so each value is stored under the key read
// just before it. A repeated key keeps its last value. False means the text did not parse or has
// no dict inside plist.
bool parsePlist(const std::string& text, PlistDict& out) {
  pugi::xml_document doc;
  if (!doc.load_buffer(text.data(), text.size())) return false;
  pugi::xml_node dict = doc.child("plist").child("dict");
  if (!dict) return false;
  std::string key;
  for (pugi::xml_node n : dict.children()) {
    std::string tag = n.name();
    if (tag == "key") {
      key = n.text().get();
    } else if (!key.empty()) {
      if (tag == "true") out[key] = "1";
      else if (tag == "false") out[key] = "0";
      else out[key] = n.text().get();
      // Forgetting the used key makes a stray second value be skipped instead of overwriting the
      // first.
      key.clear();
    }
  }
  return true;
}

float number(const PlistDict& d, const std::string& key, float fallback = 0) {
  auto it = d.find(key);
  if (it == d.end() || it->second.empty()) return fallback;
  char* end = nullptr;
  float v = std::strtof(it->second.c_str(), &end);
  // Text that does not start with a number, and infinite or NaN values, give the fallback;
  // "12.5px" reads as 12.5. Callers can therefore count on a finite result as long as their
  // fallback is finite.
  return end == it->second.c_str() || !std::isfinite(v) ? fallback : v;
}

std::string text(const PlistDict& d, const std::string& key) {
  auto it = d.find(key);
  return it == d.end() ? std::string() : it->second;
}

// The key is built around the channel name: prefix "startColor" and suffix "Variance" read
// "startColorRedVariance" and so on.
Color4F color(const PlistDict& d, const std::string& prefix, const std::string& suffix, float fallback) {
  return {number(d, prefix + "Red" + suffix, fallback), number(d, prefix + "Green" + suffix, fallback),
          number(d, prefix + "Blue" + suffix, fallback), number(d, prefix + "Alpha" + suffix, fallback)};
}

// A whole number read from a description, limited to lo..hi before the conversion.
int wholeNumber(float v, int lo, int hi) {
  // Casting a float that int cannot hold is undefined, hence the limit first. The cast drops the
  // fraction, so 1.9 becomes 1.
  return static_cast<int>(std::clamp(v, static_cast<float>(lo), static_cast<float>(hi)));
}

// Uniform in [-1, 1).
float randomMinus1To1() { return random01() * 2.0f - 1.0f; }

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Applies the matrix without its translation, as fits an offset between two points rather than a
// point.
Vec2 applyLinear(const AffineTransform& t, Vec2 v) { return {t.a * v.x + t.c * v.y, t.b * v.x + t.d * v.y}; }

// Descriptions read lately, by path, while their files are unchanged: a burst made again (every
// scene has its own) does not read and parse its file again. The most recently used are kept, up
// to kKeptDescriptions. One thread: the one that builds scenes.
struct KeptDescription {
  std::string path;
  FileStamp stamp;
  // Shared, so a description dropped from the list stays valid for a caller still reading it.
  std::shared_ptr<const PlistDict> dict;
};
constexpr std::size_t kKeptDescriptions = 32;

std::vector<KeptDescription>& keptDescriptions() {
  static std::vector<KeptDescription>* kept = new std::vector<KeptDescription>();  // systems may outlive statics
  return *kept;
}

// The description in the file at `path`: null when it cannot be read (`found` false) or is no
// particle description.
std::shared_ptr<const PlistDict> readDescription(const std::string& path, bool& found) {
  // Stays true when the file was read but is no description, which lets init log the two failures
  // differently.
  found = true;
  const FileStamp stamp = fileStampOf(path);  // before reading: a file changing meanwhile is read again
  std::vector<KeptDescription>& kept = keptDescriptions();
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if (it->path != path) continue;
    if (!(it->stamp == stamp)) {
      // The erase invalidates the iterator, so the loop has to end here; the file is then read
      // afresh below.
      kept.erase(it);
      break;
    }
    // Moves the hit to the front and keeps the order of the rest: with A, B, C and a hit on C, the
    // list becomes C, A, B.
    std::rotate(kept.begin(), it, it + 1);  // most recently used first
    return kept.front().dict;
  }
  std::optional<std::string> content = FileUtils::instance().readText(path);
  if (!content) {
    found = false;
    return nullptr;
  }
  auto dict = std::make_shared<PlistDict>();
  // A file that fails here is not kept, so the next request reads it again.
  if (!parsePlist(*content, *dict) || dict->find("maxParticles") == dict->end()) return nullptr;
  // Without a known stamp a later change could not be noticed, so such a description is used once
  // and not kept.
  if (stamp.known) {
    // The list runs from most to least recently used, so the last entry makes room.
    if (kept.size() >= kKeptDescriptions) kept.pop_back();
    kept.insert(kept.begin(), KeptDescription{path, stamp, dict});
  }
  return dict;
}

}  // namespace

bool ParticleSystem::init(const std::string& plistFile) {
  plistFile_ = plistFile;
  std::string path = FileUtils::instance().fullPathForFilename(plistFile);
  // An empty path means the search found nothing; readDescription can still clear the flag when
  // reading fails.
  bool found = !path.empty();
  std::shared_ptr<const PlistDict> description = found ? readDescription(path, found) : nullptr;
  if (!found) {
    logPrint(LogPriority::Warn, "engine", "particle description not found: %s", plistFile.c_str());
    return false;
  }
  if (!description) {
    logPrint(LogPriority::Warn, "engine", "not a particle description: %s", plistFile.c_str());
    return false;
  }
  const PlistDict& d = *description;

  setAnchorPoint(Vec2(0.5f, 0.5f));
  const float maxParticles = number(d, "maxParticles");
  if (maxParticles > static_cast<float>(kMaxParticles))
    logPrint(LogPriority::Warn, "engine", "%s: maxParticles %g is more than %d; using %d", plistFile.c_str(),
             static_cast<double>(maxParticles), kMaxParticles, kMaxParticles);
  total_ = wholeNumber(maxParticles, 0, kMaxParticles);
  duration_ = number(d, "duration", kDurationInfinity);
  // A value that truncates to 1 selects radius mode; everything else, a missing key included,
  // means gravity mode.
  mode_ = wholeNumber(number(d, "emitterType"), 0, 2) == 1 ? EmitterMode::Radius : EmitterMode::Gravity;
  life_ = number(d, "particleLifespan");
  lifeVar_ = number(d, "particleLifespanVariance");
  angle_ = number(d, "angle");
  angleVar_ = number(d, "angleVariance");
  // The description's source position is where the emitter stands.
  setPosition(Vec2(number(d, "sourcePositionx"), number(d, "sourcePositiony")));
  posVar_ = Vec2(number(d, "sourcePositionVariancex"), number(d, "sourcePositionVariancey"));
  startSize_ = number(d, "startParticleSize");
  startSizeVar_ = number(d, "startParticleSizeVariance");
  endSize_ = number(d, "finishParticleSize", kStartSizeEqualToEndSize);
  endSizeVar_ = number(d, "finishParticleSizeVariance");
  startSpin_ = number(d, "rotationStart");
  startSpinVar_ = number(d, "rotationStartVariance");
  endSpin_ = number(d, "rotationEnd");
  endSpinVar_ = number(d, "rotationEndVariance");
  startColor_ = color(d, "startColor", "", 1);
  startColorVar_ = color(d, "startColor", "Variance", 0);
  endColor_ = color(d, "finishColor", "", 1);
  endColorVar_ = color(d, "finishColor", "Variance", 0);
  // Blend factors are small numbers (0, 1, 0x300 to 0x307); anything else draws as "over".
  blend_.src =
      static_cast<uint32_t>(wholeNumber(number(d, "blendFuncSource", static_cast<float>(BlendFunc::ONE)), 0, 0xFFFF));
  blend_.dst = static_cast<uint32_t>(
      wholeNumber(number(d, "blendFuncDestination", static_cast<float>(BlendFunc::ONE_MINUS_SRC_ALPHA)), 0, 0xFFFF));

  gravity_ = Vec2(number(d, "gravityx"), number(d, "gravityy"));
  speed_ = number(d, "speed");
  speedVar_ = number(d, "speedVariance");
  radialAccel_ = number(d, "radialAcceleration");
  radialAccelVar_ = number(d, "radialAccelVariance");
  tangentialAccel_ = number(d, "tangentialAcceleration");
  tangentialAccelVar_ = number(d, "tangentialAccelVariance");
  // The particles start at maxRadius and end at minRadius, so they move inward when the first is
  // larger.
  startRadius_ = number(d, "maxRadius");
  startRadiusVar_ = number(d, "maxRadiusVariance");
  endRadius_ = number(d, "minRadius");
  endRadiusVar_ = number(d, "minRadiusVariance");
  rotatePerSecond_ = number(d, "rotatePerSecond");
  rotatePerSecondVar_ = number(d, "rotatePerSecondVariance");

  // With 100 particles living 2 seconds this gives 50 per second, about as many births as deaths
  // at full count. A lifespan of zero or less would spoil the division, so the total itself serves
  // as the rate.
  emissionRate_ = life_ > 0 ? static_cast<float>(total_) / life_ : static_cast<float>(total_);
  // A first reservation, not a limit: the vector grows past 4096 when more particles are alive.
  particles_.reserve(static_cast<std::size_t>(std::min(total_, 4096)));

  // The picture sits next to the description, or is found through the search path.
  textureFile_ = text(d, "textureFileName");
  if (!textureFile_.empty()) {
    // Without a slash find_last_of returns npos, and npos + 1 wraps to 0, so dir is empty and the
    // name is used alone.
    std::string dir = path.substr(0, path.find_last_of('/') + 1);
    std::string beside = textureFile_[0] == '/' ? textureFile_ : dir + textureFile_;
    TextureCache& cache = TextureCache::instance();
    texture_ = FileUtils::instance().isFileExist(beside) ? cache.addImage(beside) : cache.addImage(textureFile_);
  }

  setAnimated(true);
  return true;
}

void ParticleSystem::setTotalParticles(int n) {
  total_ = std::max(0, n);
  // Lowering the total drops the particles at the end of the list at once. The emission rate is
  // not worked out again.
  if (particles_.size() > static_cast<std::size_t>(total_)) particles_.resize(static_cast<std::size_t>(total_));
}

void ParticleSystem::resetSystem() {
  active_ = true;
  elapsed_ = 0;
  emitCounter_ = 0;
  particles_.clear();
}

void ParticleSystem::stopSystem() {
  active_ = false;
  elapsed_ = duration_;
  emitCounter_ = 0;
}

// emitOne stores this point, and frameShift later compares it with where the emitter stands at
// drawing. Both must therefore use the same space for each position type.
Vec2 ParticleSystem::frameOrigin() const {
  switch (positionType_) {
    case PositionType::Free:
      return convertToWorldSpace(Vec2(0, 0));
    case PositionType::Relative:
      return getPosition();
    default:
      return {0, 0};
  }
}

Vec2 ParticleSystem::frameShift(const Vec2& frameAtEmission, const AffineTransform& toWorld) const {
  switch (positionType_) {
    case PositionType::Free:
      // The emitter's travel since emission, turned back into its own space. Emitted at (100, 0)
      // with the emitter now at (130, 0), unturned and unscaled, the shift is (-30, 0), which
      // leaves the particle in place in the world.
      return applyLinear(toWorld.inverse(), frameAtEmission - toWorld.apply(Vec2(0, 0)));
    case PositionType::Relative:
      return applyLinear(getNodeToParentTransform().inverse(), frameAtEmission - getPosition());
    default:
      return {0, 0};
  }
}

// The random numbers are drawn in a fixed order. Adding, removing or moving a draw changes every
// later particle of a run with the same seed.
void ParticleSystem::emitOne() {
  Particle p;
  // A life of 1 with a variance of 0.5 gives 0.5 up to 1.5 seconds; a negative result becomes 0.
  p.timeToLive = std::max(0.0f, life_ + lifeVar_ * randomMinus1To1());
  p.pos.x = posVar_.x * randomMinus1To1();
  p.pos.y = posVar_.y * randomMinus1To1();
  p.frameAtEmission = frameOrigin();

  Color4F start{clamp01(startColor_.r + startColorVar_.r * randomMinus1To1()),
                clamp01(startColor_.g + startColorVar_.g * randomMinus1To1()),
                clamp01(startColor_.b + startColorVar_.b * randomMinus1To1()),
                clamp01(startColor_.a + startColorVar_.a * randomMinus1To1())};
  Color4F end{clamp01(endColor_.r + endColorVar_.r * randomMinus1To1()),
              clamp01(endColor_.g + endColorVar_.g * randomMinus1To1()),
              clamp01(endColor_.b + endColorVar_.b * randomMinus1To1()),
              clamp01(endColor_.a + endColorVar_.a * randomMinus1To1())};
  // A particle with no life would divide by zero below. The 1 merely keeps its rates finite, as
  // the ageing loop removes it before it is drawn.
  const float ttl = p.timeToLive > 0 ? p.timeToLive : 1.0f;
  p.color = start;
  // Change per second: red going from 1 to 0 over 2 seconds gives -0.5.
  p.deltaColor = {(end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl, (end.a - start.a) / ttl};

  p.size = std::max(0.0f, startSize_ + startSizeVar_ * randomMinus1To1());
  // When the start size is to be kept, deltaSize stays 0 and no random number is drawn for the end
  // size.
  if (endSize_ != kStartSizeEqualToEndSize) {
    float endSize = std::max(0.0f, endSize_ + endSizeVar_ * randomMinus1To1());
    p.deltaSize = (endSize - p.size) / ttl;
  }
  p.rotation = startSpin_ + startSpinVar_ * randomMinus1To1();
  float endSpin = endSpin_ + endSpinVar_ * randomMinus1To1();
  p.deltaRotation = (endSpin - p.rotation) / ttl;

  const float a = (angle_ + angleVar_ * randomMinus1To1()) * kDegToRad;
  if (mode_ == EmitterMode::Gravity) {
    float speed = speed_ + speedVar_ * randomMinus1To1();
    p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
    p.radialAccel = radialAccel_ + radialAccelVar_ * randomMinus1To1();
    p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * randomMinus1To1();
  } else {
    p.radius = startRadius_ + startRadiusVar_ * randomMinus1To1();
    float endRadius = endRadius_ + endRadiusVar_ * randomMinus1To1();
    p.deltaRadius = (endRadius - p.radius) / ttl;
    p.angle = a;
    // From here on degreesPerSecond holds radians per second, to match angle, which is in radians
    // too.
    p.degreesPerSecond = (rotatePerSecond_ + rotatePerSecondVar_ * randomMinus1To1()) * kDegToRad;
  }
  particles_.push_back(p);
}

void ParticleSystem::advanceAnimation(int64_t dtMicros) {
  const float dt = static_cast<float>(dtMicros) / 1e6f;
  if (active_ && emissionRate_ > 0) {
    // Seconds between two particles, despite the name. At 50 per second it is 0.02, so a step of
    // 0.05 emits two and carries about 0.01 over to the next step.
    const float rate = 1.0f / emissionRate_;
    // The counter only runs while there is room, so freed slots do not cause a burst.
    if (getParticleCount() < total_) emitCounter_ += dt;
    while (getParticleCount() < total_ && emitCounter_ > rate) {
      emitOne();
      emitCounter_ -= rate;
    }
    elapsed_ += dt;
    // The time runs while emitting and is checked after this step's particles are out, so the last
    // step still emits.
    if (duration_ != kDurationInfinity && duration_ < elapsed_) stopSystem();
  }

  // Particles emitted above are aged in this same step too.
  for (std::size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.timeToLive -= dt;
    if (p.timeToLive <= 0) {
      // The last particle fills the gap, which avoids shifting the rest but changes their order.
      // The index stays, because the particle moved here has not been stepped yet.
      particles_[i] = particles_.back();
      particles_.pop_back();
      continue;
    }
    if (mode_ == EmitterMode::Gravity) {
      Vec2 radial;
      float len = p.pos.length();
      // A particle exactly on the origin has no outward direction, and dividing by its length
      // would give NaN; gravity alone acts on it.
      if (len > 0) radial = p.pos / len;
      // The outward direction turned a quarter counterclockwise: (1, 0) becomes (0, 1).
      Vec2 tangential(-radial.y, radial.x);
      Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + gravity_;
      // The velocity changes before the position, so this step's acceleration already counts in
      // this step's move.
      p.dir += accel * dt;
      p.pos += p.dir * dt;
    } else {
      p.angle += p.degreesPerSecond * dt;
      p.radius += p.deltaRadius * dt;
      // The position is worked out anew from angle and radius, replacing the random offset given
      // at birth. The minus signs put angle 0 on the left: radius 50 gives (-50, 0).
      p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    // The channels are not limited here and may run slightly past their range; draw clamps them.
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
    ++i;
  }

  // The director holds the node while it advances it, so leaving the parent here is safe.
  if (autoRemove_ && !active_ && particles_.empty() && getParent()) removeFromParent();
}

void ParticleSystem::draw(Canvas& canvas, const AffineTransform& toWorld, float alpha) {
  if (!texture_ || particles_.empty() || alpha <= 0) return;
  const Texture& tex = *texture_;
  const Rect src(0, 0, static_cast<float>(tex.getPixelsWide()), static_cast<float>(tex.getPixelsHigh()));
  // Pictures are premultiplied here, so "source alpha" as the source factor means "one".
  BlendFunc blend = blend_;
  // Changes the local copy, so getBlendFunc still returns what was set.
  if (blend.src == BlendFunc::SRC_ALPHA) blend.src = BlendFunc::ONE;
  for (const Particle& p : particles_) {
    float a = alpha * clamp01(p.color.a);
    if (a <= 0 || p.size <= 0) continue;
    Vec2 at = p.pos + frameShift(p.frameAtEmission, toWorld);
    // One position that is not finite leaves out that particle, and the others are still drawn.
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) continue;
    const float r = -p.rotation * kDegToRad;  // clockwise degrees
    // Turns the picture about its own centre and then moves it to its place; toWorld is applied
    // after both.
    AffineTransform local{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), at.x, at.y};
    // Clamping first keeps the result within a byte: 0.5 gives 127.5, rounded to 128. Alpha is
    // passed separately.
    Color3B tint{static_cast<uint8_t>(std::lround(clamp01(p.color.r) * 255)),
                 static_cast<uint8_t>(std::lround(clamp01(p.color.g) * 255)),
                 static_cast<uint8_t>(std::lround(clamp01(p.color.b) * 255))};
    // A square centred on the particle: size 10 spans -5 to 5 both ways, whatever the shape of the
    // picture.
    const float h = p.size / 2;
    canvas.drawTexture(tex, src, toWorld * local, Rect(-h, -h, p.size, p.size), a, tint, blend);
  }
}

}  // namespace engine
