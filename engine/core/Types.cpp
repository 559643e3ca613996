/*
 * Rectangle tests and unions compare min and max edges, while affine maps are composed, inverted
 * and applied to boxes, each call returning a new value and leaving its operands unchanged.
 */
#include "engine/core/Types.h"

#include <algorithm>
#include <cstdio>

namespace engine {

const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};
const Color3B Color3B::RED{255, 0, 0};
const Color3B Color3B::GREEN{0, 255, 0};
const Color3B Color3B::BLUE{0, 0, 255};
const Color3B Color3B::YELLOW{255, 255, 0};

std::string Vec2::toString() const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%g, %g)", x, y);
  return buf;
}

bool Rect::containsPoint(Vec2 p) const {
  if (!hasArea()) return false;
  return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& o) const {
  return !(getMaxX() < o.getMinX() || o.getMaxX() < getMinX() || getMaxY() < o.getMinY() || o.getMaxY() < getMinY());
}

Rect Rect::unionWith(const Rect& o) const {
  // Both sides must be zero or less for a box to be ignored: one of width 0 and height 5 still
  // extends the union.
  if (size.width <= 0 && size.height <= 0) return o;
  if (o.size.width <= 0 && o.size.height <= 0) return *this;
  float x0 = std::min(getMinX(), o.getMinX()), y0 = std::min(getMinY(), o.getMinY());
  float x1 = std::max(getMaxX(), o.getMaxX()), y1 = std::max(getMaxY(), o.getMaxY());
  return {x0, y0, x1 - x0, y1 - y0};
}

AffineTransform AffineTransform::operator*(const AffineTransform& m) const {
  return {a * m.a + c * m.b, b * m.a + d * m.b,        a * m.c + c * m.d,
          b * m.c + d * m.d, a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
}

AffineTransform AffineTransform::inverse() const {
  float det = a * d - b * c;
  float k = 1.0f / det;  // inf when singular: converted points become non-finite
  // For scale 2 with tx 10, det is 4 and k 0.25, giving a = 0.5 and tx = -5, so 14 maps back to 2.
  return {k * d, -k * b, -k * c, k * a, k * (c * ty - d * tx), k * (b * tx - a * ty)};
}

Rect AffineTransform::apply(const Rect& r) const {
  // A turn can make any corner the extreme one, so all four are mapped: a quarter turn (a 0, b 1,
  // c -1, d 0) takes (0, 0, 2, 1) to (-1, 0, 1, 2).
  Vec2 p[4] = {apply(r.origin), apply({r.getMaxX(), r.getMinY()}), apply({r.getMinX(), r.getMaxY()}),
               apply({r.getMaxX(), r.getMaxY()})};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (auto& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine
