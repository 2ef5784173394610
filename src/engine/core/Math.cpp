/*
 * Builds, combines and applies rotations and affine matrices. Angles come in and go out as
 * degrees, while the trigonometry works in radians. Quaternions and matrices both compose right to
 * left, so the right-hand operand acts on a point first. Degenerate input such as a zero axis or a
 * zero determinant takes a fallback instead of dividing by zero.
 */
#include "engine/core/Math.h"

#include <algorithm>

namespace engine {
namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.0f;
}

Quat Quat::AxisAngle(Vec3 a, float degrees) {
  const float len = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  if (len == 0.0f) return {};
  const float h = degrees * kDeg * 0.5f;
  // Dividing by the length here lets the axis have any non-zero length: axis (0, 0, 2) at 90
  // degrees gives s of about 0.354, so z and w are both about 0.707.
  const float s = Sin(h) / len;
  return {a.x * s, a.y * s, a.z * s, Cos(h)};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
  // Applied z first, then x, then y: q = qy * qx * qz.
  return AxisAngle({0, 1, 0}, yDeg) * AxisAngle({1, 0, 0}, xDeg) * AxisAngle({0, 0, 1}, zDeg);
}

Quat Quat::operator*(Quat o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Quat Quat::Normalised() const {
  const float n = std::sqrt(x * x + y * y + z * z + w * w);
  if (n == 0.0f) return {};
  return {x / n, y / n, z / n, w / n};
}

// Needs a unit quaternion, as nothing is normalised here.
Vec3 Quat::Rotate(Vec3 v) const {
  // v' = q v q^-1, expanded.
  const Vec3 u{x, y, z};
  auto cross = [](Vec3 a, Vec3 b) { return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; };
  const Vec3 t = cross(u, v) * 2.0f;
  return v + t * w + cross(u, t);
}

Vec3 Quat::EulerAngles() const {
  // Inverse of Euler(): rotation matrix R = Ry * Rx * Rz.
  const Quat q = Normalised();
  const float m21 = 2 * (q.y * q.z - q.w * q.x);  // -sin(x)
  // Rounding can push the sine slightly past 1, where the arcsine has no value.
  const float sx = std::clamp(-m21, -1.0f, 1.0f);
  float ex = Asin(sx);
  float ey, ez;
  if (std::fabs(sx) < 0.9999f) {
    ey = Atan2(2 * (q.x * q.z + q.w * q.y), 1 - 2 * (q.x * q.x + q.y * q.y));
    ez = Atan2(2 * (q.x * q.y + q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z));
  } else {
    // With x near 90 or -90 degrees, y and z turn about the same line and only their combination
    // is known. All of it goes to y: Euler(90, 30, 10) reads back as about (90, 20, 0).
    ey = Atan2(-2 * (q.x * q.z - q.w * q.y), 1 - 2 * (q.y * q.y + q.z * q.z));
    ez = 0;
  }
  auto wrap = [](float r) {
    float d = r / kDeg;
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    // A tiny negative angle such as -0.0001 has just become 359.9999; it snaps to 0, so noise
    // around zero doesn't read as a full turn.
    if (d >= 359.9995f) d = 0;
    return d;
  };
  return {wrap(ex), wrap(ey), wrap(ez)};
}

Mat4 Mat4::TRS(Vec3 t, Quat r, Vec3 s) {
  // A quaternion off unit length would otherwise distort the matrix.
  const Quat q = r.Normalised();
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Mat4 m;
  // Each column is a rotated axis times its own scale, so scale acts first, then rotation, then
  // translation.
  m.m[0] = (1 - 2 * (yy + zz)) * s.x;
  m.m[1] = (2 * (xy + wz)) * s.x;
  m.m[2] = (2 * (xz - wy)) * s.x;
  m.m[3] = 0;
  m.m[4] = (2 * (xy - wz)) * s.y;
  m.m[5] = (1 - 2 * (xx + zz)) * s.y;
  m.m[6] = (2 * (yz + wx)) * s.y;
  m.m[7] = 0;
  m.m[8] = (2 * (xz + wy)) * s.z;
  m.m[9] = (2 * (yz - wx)) * s.z;
  m.m[10] = (1 - 2 * (xx + yy)) * s.z;
  m.m[11] = 0;
  m.m[12] = t.x;
  m.m[13] = t.y;
  m.m[14] = t.z;
  m.m[15] = 1;
  return m;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c) {
    for (int row = 0; row < 4; ++row) {
      float v = 0;
      // Column-major: the element at (row, k) is m[k * 4 + row].
      for (int k = 0; k < 4; ++k) v += m[k * 4 + row] * o.m[c * 4 + k];
      r.m[c * 4 + row] = v;
    }
  }
  return r;
}

Vec3 Mat4::TransformPoint(Vec3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Mat4 Mat4::InverseAffine() const {
  // Invert the 3x3 part, then the translation.
  const float a = m[0], b = m[4], c = m[8];
  const float d = m[1], e = m[5], f = m[9];
  const float g = m[2], h = m[6], i = m[10];
  // Cofactors of the first row, used for the determinant and again as the inverse's first column.
  const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const float det = a * A + b * B + c * C;
  Mat4 r;
  if (det == 0.0f) {
    // Degenerate (a zero scale): keep the translation inverse only.
    r.m[12] = -m[12];
    r.m[13] = -m[13];
    r.m[14] = -m[14];
    return r;
  }
  const float inv = 1.0f / det;
  r.m[0] = A * inv;
  r.m[1] = B * inv;
  r.m[2] = C * inv;
  r.m[4] = -(b * i - c * h) * inv;
  r.m[5] = (a * i - c * g) * inv;
  r.m[6] = -(a * h - b * g) * inv;
  r.m[8] = (b * f - c * e) * inv;
  r.m[9] = -(a * f - c * d) * inv;
  r.m[10] = (a * e - b * d) * inv;
  const Vec3 t{m[12], m[13], m[14]};
  // Uses the inverted 3x3 part, which must be filled in by now. For scale 2 and x translation 6,
  // m[0] is 0.5 and m[12] is -3, so x = 10 maps back to 2.
  r.m[12] = -(r.m[0] * t.x + r.m[4] * t.y + r.m[8] * t.z);
  r.m[13] = -(r.m[1] * t.x + r.m[5] * t.y + r.m[9] * t.z);
  r.m[14] = -(r.m[2] * t.x + r.m[6] * t.y + r.m[10] * t.z);
  return r;
}

}  // namespace engine
