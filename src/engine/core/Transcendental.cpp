/*
 * Computes float functions in double in three stages: reduce the argument to a small range,
 * evaluate a fixed-length polynomial there, then undo the reduction and round once to float. Sine,
 * cosine and tangent share Reduce, which yields a remainder and a quadrant; Asin goes through the
 * arc tangent, and both exponentials share ExpSeries. The series are accurate only within the
 * ranges noted on them, so each caller must reduce first. NaN, infinities and out-of-range inputs
 * are dealt with before any reduction.
 */
#include "engine/core/Transcendental.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace engine {
namespace {

constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kPiOver2 = 0x1.921fb54442d18p+0;
constexpr double kPiOver4 = 0x1.921fb54442d18p-1;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 in three parts; the first two have 30 significant bits, so k times
// them is exact for any |k| below 2^23.
constexpr double kPiOver2Hi = 0x1.921fb54p+0;
constexpr double kPiOver2Mid = 0x1.10b46118p-30;
constexpr double kPiOver2Lo = 0x1.313198a2e0370p-61;
constexpr double kTanPiOver8 = 0x1.a827999fcef34p-2;
constexpr double kSqrtHalf = 0x1.6a09e667f3bcdp-1;
constexpr double kLn2 = 0x1.62e42fefa39efp-1;
constexpr double kLog2E = 0x1.71547652b82fep+0;
// ln 2 in two parts, the first with 40 significant bits.
constexpr double kLn2Hi = 0x1.62e42fefa2p-1;
constexpr double kLn2Lo = 0x1.9ef35793c7673p-41;

// 2/pi after the binary point: enough bits to reduce the largest float exactly.
constexpr std::uint32_t kTwoOverPiBits[] = {0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0,
                                            0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561};
constexpr int kTwoOverPiWords = sizeof kTwoOverPiBits / sizeof kTwoOverPiBits[0];

// Bits p .. p+31 of 2/pi, counting the first bit after the point as 0; bits
// before the point are 0.
std::uint32_t TwoOverPiBits(int p) {
  auto word = [](int i) -> std::uint64_t { return i >= 0 && i < kTwoOverPiWords ? kTwoOverPiBits[i] : 0; };
  // Rounds down for negative p too: p = -2 gives word -1 and offset 30, so the result is two zero
  // bits followed by the top 30 bits of the table.
  const int w = p >= 0 ? p / 32 : -1 - (-p - 1) / 32;
  const int off = p - w * 32;
  const std::uint64_t two = (word(w) << 32) | word(w + 1);
  return static_cast<std::uint32_t>(two >> (32 - off));
}

// x - q * pi/2 with q's last two bits: the quadrant.
struct Reduced {
  double r;
  unsigned quadrant;
};

Reduced ReduceLarge(float x) {
  std::uint32_t u;
  std::memcpy(&u, &x, sizeof u);
  // The caller passes only finite |x| >= 2^23, which keeps e between 0 and 104.
  const int e = static_cast<int>((u >> 23) & 0xff) - 150;  // |x| = m * 2^e, e >= 0 here
  const std::uint64_t m = (u & 0x7fffff) | 0x800000;
  // m * 2^e * (2/pi) mod 4, in units of 2^-94: the bits of 2/pi that would
  // only add whole multiples of 4 are left out.
  const std::uint64_t t0 = TwoOverPiBits(e - 2), t1 = TwoOverPiBits(e + 30), t2 = TwoOverPiBits(e + 62);
  // Long multiplication by 32-bit digits: m is below 2^24, so a product plus its carry stays below
  // 2^57 and cannot overflow. The carry out of s0 is a multiple of 4 and is dropped.
  const std::uint64_t a2 = m * t2;
  const std::uint64_t s1 = m * t1 + (a2 >> 32);
  const std::uint64_t s0 = m * t0 + (s1 >> 32);
  const std::uint64_t w0 = s0 & 0xffffffff, w1 = s1 & 0xffffffff, w2 = a2 & 0xffffffff;
  // The top two bits of w0 weigh 2 and 1, which makes them the whole quarter turns.
  unsigned quadrant = static_cast<unsigned>(w0 >> 30);
  // The 94 fraction bits: the top 64, then the last 30.
  std::uint64_t hi = ((w0 & 0x3fffffff) << 34) | (w1 << 2) | (w2 >> 30);
  std::uint64_t lo = w2 & 0x3fffffff;
  double sign = 1;
  if (hi >> 63) {  // over a half: the nearer multiple is the next one
    ++quadrant;
    sign = -1;
    // Takes the 94-bit fraction from 1, borrowing from hi unless lo is zero. A fraction of 0.75
    // becomes 0.25 with a negative sign and the next quadrant, so |r| stays within pi/4.
    hi = ~hi + (lo == 0 ? 1 : 0);
    lo = lo == 0 ? 0 : (std::uint64_t{1} << 30) - lo;
  }
  const double fraction = std::ldexp(static_cast<double>(hi), -64) + std::ldexp(static_cast<double>(lo), -94);
  double r = sign * fraction * kPiOver2;
  // The bits above were worked out for |x|. Negating x negates both parts: quadrant 3 becomes -3,
  // which is 1 modulo 4.
  if (std::signbit(x)) {
    r = -r;
    quadrant = 0u - quadrant;
  }
  return {r, quadrant & 3};
}

Reduced Reduce(float x) {
  if (std::fabs(x) >= 0x1p23f) return ReduceLarge(x);
  const double xd = x;
  // For x = 2, k is 1 and r is about 0.4292, in quadrant 1; Sin then returns the cosine of r,
  // about 0.9093.
  const double k = std::nearbyint(xd * kTwoOverPi);
  const double r = ((xd - k * kPiOver2Hi) - k * kPiOver2Mid) - k * kPiOver2Lo;
  // Going through a signed integer keeps negative k right: -1 masks to 3.
  return {r, static_cast<unsigned>(static_cast<long>(k)) & 3};
}

constexpr double InverseFactorial(int n) {
  double f = 1;
  for (int i = 2; i <= n; ++i) f *= i;
  return 1.0 / f;
}

// For |r| <= pi/4.
double SinSeries(double r) {
  const double r2 = r * r;
  double p = 0;
  // Horner's scheme from the highest term down; the signs alternate, minus for n = 3 and plus for
  // n = 5. The leading r is added last, so the rounding of the small terms hardly matters.
  for (int n = 17; n >= 3; n -= 2) p = (n % 4 == 1 ? 1 : -1) * InverseFactorial(n) + r2 * p;
  return r + r * r2 * p;
}

double CosSeries(double r) {
  const double r2 = r * r;
  double p = 0;
  for (int n = 18; n >= 2; n -= 2) p = (n % 4 == 0 ? 1 : -1) * InverseFactorial(n) + r2 * p;
  return 1 + r2 * p;
}

// For |t| <= tan(pi/8).
double AtanSeries(double t) {
  const double t2 = t * t;
  double p = 0;
  for (int n = 45; n >= 3; n -= 2) p = (n % 4 == 1 ? 1.0 : -1.0) / n + t2 * p;
  return t + t * t2 * p;
}

// For |r| <= 0.35.
double ExpSeries(double r) {
  double p = 0;
  for (int n = 13; n >= 1; --n) p = InverseFactorial(n) + r * p;
  return 1 + r * p;
}

double Atan2D(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  double r;
  if (std::isinf(x) || std::isinf(y)) {
    if (std::isinf(x) && std::isinf(y)) {
      r = x > 0 ? kPiOver4 : 3 * kPiOver4;
    } else if (std::isinf(y)) {
      r = kPiOver2;
    } else {
      r = x > 0 ? 0 : kPi;
    }
  } else if (x == 0 && y == 0) {
    // Only the sign bit tells the two zeros apart: x = -0 gives pi, x = +0 gives 0, and y then
    // supplies the sign.
    r = std::signbit(x) ? kPi : 0;
  } else {
    const double ax = std::fabs(x), ay = std::fabs(y);
    const bool steep = ay > ax;
    const double a = steep ? ax / ay : ay / ax;
    // Uses atan(a) = pi/4 + atan((a - 1) / (a + 1)) to stay within the series' range. For y = 2, x
    // = -1: a = 0.5 gives 0.4636, the steep step makes it 1.1071, and the negative x makes it
    // 2.0344.
    r = a > kTanPiOver8 ? kPiOver4 + AtanSeries((a - 1) / (a + 1)) : AtanSeries(a);
    if (steep) r = kPiOver2 - r;
    if (std::signbit(x)) r = kPi - r;
  }
  return std::copysign(r, y);
}

}  // namespace

float Sin(float x) {
  // Infinity minus itself is NaN, and a NaN stays NaN.
  if (!std::isfinite(x)) return x - x;
  if (std::fabs(x) < 0x1p-27f) return x;  // also keeps the sign of zero
  const Reduced d = Reduce(x);
  const double v = (d.quadrant & 1) ? CosSeries(d.r) : SinSeries(d.r);
  return static_cast<float>(d.quadrant & 2 ? -v : v);
}

float Cos(float x) {
  if (!std::isfinite(x)) return x - x;
  if (std::fabs(x) < 0x1p-27f) return 1.0f;
  const Reduced d = Reduce(x);
  const double v = (d.quadrant & 1) ? SinSeries(d.r) : CosSeries(d.r);
  // Cosine is negative in quadrants 1 and 2, and adding 1 moves those two onto the values with bit
  // 2 set.
  return static_cast<float>(((d.quadrant + 1) & 2) ? -v : v);
}

float Tan(float x) {
  if (!std::isfinite(x)) return x - x;
  if (std::fabs(x) < 0x1p-27f) return x;
  const Reduced d = Reduce(x);
  const double s = SinSeries(d.r), c = CosSeries(d.r);
  // A quarter turn further on, the tangent is -cos/sin of the remainder.
  return static_cast<float>((d.quadrant & 1) ? -c / s : s / c);
}

float Asin(float x) {
  // Written as a negated <= so that NaN is rejected together with values outside [-1, 1].
  if (!(std::fabs(x) <= 1.0f)) return std::numeric_limits<float>::quiet_NaN();
  const double xd = x;
  return static_cast<float>(Atan2D(xd, std::sqrt(1 - xd * xd)));
}

float Atan2(float y, float x) { return static_cast<float>(Atan2D(y, x)); }

float Exp(float x) {
  if (std::isnan(x)) return x;
  if (x > 89.0f) return std::numeric_limits<float>::infinity();
  // e^-104 is already below 2^-150, half the smallest float, so the result rounds to zero.
  if (x < -104.0f) return 0.0f;
  const double xd = x;
  const double k = std::nearbyint(xd * kLog2E);
  // Subtracting ln 2 in two parts keeps the low bits of r. For x = 1, k is 1 and r is about
  // 0.3069, and 2 * e^0.3069 gives 2.7183.
  const double r = (xd - k * kLn2Hi) - k * kLn2Lo;
  return static_cast<float>(std::ldexp(ExpSeries(r), static_cast<int>(k)));
}

float Exp2(float x) {
  if (std::isnan(x)) return x;
  if (x >= 128.0f) return std::numeric_limits<float>::infinity();
  if (x < -151.0f) return 0.0f;
  const double xd = x;
  const double k = std::nearbyint(xd);
  // A whole x leaves a remainder of 0, for which the series is exactly 1, so the result is an
  // exact power of two.
  return static_cast<float>(std::ldexp(ExpSeries((xd - k) * kLn2), static_cast<int>(k)));
}

float Log2(float x) {
  if (std::isnan(x) || x == std::numeric_limits<float>::infinity()) return x;
  if (x == 0) return -std::numeric_limits<float>::infinity();
  if (x < 0) return std::numeric_limits<float>::quiet_NaN();
  int e = 0;
  double m = std::frexp(static_cast<double>(x), &e);
  // Centres m around 1, so an x just above 1 gets e = 0 rather than a sum of 1 and nearly -1 that
  // would cancel. For x = 10, 0.625 and 4 become 1.25 and 3, giving 3 + 0.3219.
  if (m < kSqrtHalf) {
    m *= 2;
    --e;
  }
  // ln m = 2 atanh(s), |s| <= 0.172.
  const double s = (m - 1) / (m + 1), s2 = s * s;
  double p = 0;
  for (int n = 23; n >= 3; n -= 2) p = 1.0 / n + s2 * p;
  const double ln = 2 * (s + s * s2 * p);
  return static_cast<float>(e + ln * kLog2E);
}

double PowInt(double base, int n) {
  // Negated as unsigned because the lowest int has no positive counterpart.
  unsigned long long left = n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  double result = 1;
  // Each set bit of n multiplies in the matching square: for n = 5, base and base^4. With n = 0
  // the loop does not run and the result is 1.
  for (double b = base; left; left >>= 1, b *= b)
    if (left & 1) result *= b;
  return n < 0 ? 1 / result : result;
}

}  // namespace engine
