#include "engine/nodes/ProgressTimer.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr double kTwoPi = 6.28318530717958647692;

Vec2 clamp01(const Vec2& v) { return {std::clamp(v.x, 0.0f, 1.0f), std::clamp(v.y, 0.0f, 1.0f)}; }

Color3B multiply(const Color3B& a, const Color3B& b) {
  return {static_cast<uint8_t>(a.r * b.r / 255), static_cast<uint8_t>(a.g * b.g / 255),
          static_cast<uint8_t>(a.b * b.b / 255)};
}

}  // namespace

bool ProgressTimer::init(Sprite* sprite) {
  if (!sprite) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setSprite(sprite);
  return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
  sprite_ = sprite;
  setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float percentage) {
  // NaN counts as 0 so the stored value is always a number in range.
  percentage_ = std::isnan(percentage) ? 0.0f : std::clamp(percentage, 0.0f, 100.0f);
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) { midpoint_ = clamp01(midpoint); }

void ProgressTimer::setBarChangeRate(const Vec2& rate) { barChangeRate_ = clamp01(rate); }

Rect ProgressTimer::barRect() const {
  const float alpha = percentage_ / 100.0f;
  // Each axis shows 1 - rate * (1 - alpha) of the picture, placed so that it grows from the midpoint.
  const float sx = 1.0f - barChangeRate_.x * (1.0f - alpha);
  const float sy = 1.0f - barChangeRate_.y * (1.0f - alpha);
  return Rect(midpoint_.x * (1.0f - sx), midpoint_.y * (1.0f - sy), sx, sy);
}

void ProgressTimer::draw(Canvas& canvas, const AffineTransform& toWorld, float alpha) {
  if (!sprite_ || !sprite_->getTexture() || alpha <= 0) return;
  if (type_ == Type::Bar) drawBar(canvas, toWorld, alpha);
  else drawRadial(canvas, toWorld, alpha);
}

void ProgressTimer::drawBar(Canvas& canvas, const AffineTransform& toWorld, float alpha) {
  const Rect part = barRect();
  if (!part.hasArea()) return;
  const Sprite& s = *sprite_;
  const Rect& tr = s.getTextureRect();
  const Size& size = getContentSize();
  // Node space is y up, texture rows run down; a flipped picture shows the mirrored part.
  float u0 = s.isFlippedX() ? 1.0f - part.getMaxX() : part.getMinX();
  float v0 = s.isFlippedY() ? part.getMinY() : 1.0f - part.getMaxY();
  Rect src(tr.origin.x + u0 * tr.size.width, tr.origin.y + v0 * tr.size.height, part.size.width * tr.size.width,
           part.size.height * tr.size.height);
  Rect dest(part.origin.x * size.width, part.origin.y * size.height, part.size.width * size.width,
            part.size.height * size.height);
  float a = alpha * static_cast<float>(s.getOpacity()) / 255.0f;
  canvas.drawTexture(*s.getTexture(), src, toWorld, dest, a, multiply(getColor(), s.getColor()), s.getBlendFunc(),
                     s.isFlippedX(), s.isFlippedY());
}

void ProgressTimer::drawRadial(Canvas& canvas, const AffineTransform& toWorld, float alpha) {
  if (percentage_ <= 0) return;
  const Sprite& s = *sprite_;
  const Rect& tr = s.getTextureRect();
  const Size& size = getContentSize();
  if (size.width <= 0 || size.height <= 0 || tr.size.width <= 0 || tr.size.height <= 0) return;
  float a = alpha * static_cast<float>(s.getOpacity()) / 255.0f;
  if (percentage_ >= 100) {
    canvas.drawTexture(*s.getTexture(), tr, toWorld, Rect(0, 0, size.width, size.height), a,
                       multiply(getColor(), s.getColor()), s.getBlendFunc(), s.isFlippedX(), s.isFlippedY());
    return;
  }
  cairo_t* cr = canvas.beginPath(toWorld);
  if (!cr) return;
  cairo_save(cr);
  // The pie: from the midpoint up to twelve o'clock, then round by the percentage, on a circle
  // far outside the picture (chords of at most 30 degrees stay outside it too).
  const double cx = midpoint_.x * size.width, cy = midpoint_.y * size.height;
  const double r = 4.0 * std::hypot(size.width, size.height);
  const double sweep = kTwoPi * percentage_ / 100.0 * (reverse_ ? -1.0 : 1.0);
  const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kTwoPi / 12))));
  cairo_move_to(cr, cx, cy);
  for (int i = 0; i <= steps; ++i) {
    const double theta = sweep * i / steps;  // clockwise from twelve o'clock, node space is y up
    cairo_line_to(cr, cx + r * std::sin(theta), cy + r * std::cos(theta));
  }
  cairo_close_path(cr);
  cairo_clip(cr);
  cairo_rectangle(cr, 0, 0, size.width, size.height);
  cairo_clip(cr);

  // The picture over the content rectangle: node (x, y) shows texture pixel (u, v).
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(s.getTexture()->surface());
  const double sx = tr.size.width / size.width, sy = tr.size.height / size.height;
  cairo_matrix_t m;
  cairo_matrix_init(&m, s.isFlippedX() ? -sx : sx, 0, 0, s.isFlippedY() ? sy : -sy,
                    s.isFlippedX() ? tr.getMaxX() : tr.origin.x, s.isFlippedY() ? tr.origin.y : tr.getMaxY());
  cairo_pattern_set_matrix(pattern, &m);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
  const Color3B tint = multiply(getColor(), s.getColor());
  cairo_set_operator(cr, s.getBlendFunc().toCairoOperator());
  if (tint == Color3B::WHITE) {
    cairo_set_source(cr, pattern);
  } else {
    // Tint: multiply the colour in, then keep the picture's own coverage.
    cairo_push_group(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
    cairo_set_source_rgb(cr, tint.r / 255.0, tint.g / 255.0, tint.b / 255.0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_pop_group_to_source(cr);
    cairo_set_operator(cr, s.getBlendFunc().toCairoOperator());
  }
  cairo_paint_with_alpha(cr, a);
  cairo_pattern_destroy(pattern);
  cairo_restore(cr);
  canvas.endPath();
}

// ---- actions ---------------------------------------------------------------------------------

bool ProgressTo::init(float duration, float percent) {
  setDuration(duration);
  to_ = percent;
  return true;
}

void ProgressTo::start(Node* target) {
  ActionInterval::start(target);
  if (auto* timer = dynamic_cast<ProgressTimer*>(target)) from_ = timer->getPercentage();
}

void ProgressTo::update(float t) {
  if (auto* timer = dynamic_cast<ProgressTimer*>(target_))
    timer->setPercentage(t >= 1.0f && t <= 1.0f ? to_ : from_ + (to_ - from_) * t);  // an easing may overshoot
}

bool ProgressFromTo::init(float duration, float fromPercent, float toPercent) {
  setDuration(duration);
  from_ = fromPercent;
  to_ = toPercent;
  return true;
}

void ProgressFromTo::update(float t) {
  if (auto* timer = dynamic_cast<ProgressTimer*>(target_))
    timer->setPercentage(t >= 1.0f && t <= 1.0f ? to_ : from_ + (to_ - from_) * t);  // an easing may overshoot
}

}  // namespace engine
