// The game's own maths functions: what the desktop's C library gives, worked
// in double and rounded once to float, for every input of a wide sweep (so
// the browser's build, which runs the same code, gives it too), and the
// exact values at the edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Transcendental.h"

namespace {

// Comparing bits instead of values tells -0 from +0, which == would treat as equal; memcpy reads
// the float's bytes without breaking the aliasing rules.
std::uint32_t Bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Floats from `from` to `to` spaced by a factor, both signs, and the floats
// right beside each.
std::vector<float> Sweep(float from, float to, float factor) {
  // Six entries go in per step: x, the float below it and the float above it, each followed by its
  // negative. The Atan2 test's strides rely on this order. `from` must be positive and `factor`
  // above 1.
  std::vector<float> out;
  // Among the smallest subnormals x * factor can round back to x: 1e-44 is 7 units of 2^-149, and
  // 7 * 1.0007 rounds to 7 again. Taking at least the next float keeps the loop moving. With `to`
  // at 3e38, to * 2 overflows to infinity, which still works as an upward direction.
  for (float x = from; x <= to; x = std::max(x * factor, std::nextafter(x, to * 2))) {
    for (float v : {x, std::nextafter(x, 0.0f), std::nextafter(x, to * 2)}) {
      out.push_back(v);
      out.push_back(-v);
    }
  }
  return out;
}

struct Unary {
  const char* name;
  float (*ours)(float);
  double (*reference)(double);
  std::vector<float> inputs;
};

TEST(Transcendental, RoundsLikeTheReferenceOverASweep) {
  // Multiples of pi/2 sit in the trigonometric sweep through 355/226 and its neighbours.
  std::vector<float> trig = Sweep(1e-30f, 3e38f, 1.0009f);
  // k * 355 reaches at most 1,420,000, below 2^24 and so exact in float; the division is the one
  // rounding here.
  for (int k = -4000; k <= 4000; ++k) trig.push_back(static_cast<float>(k) * 355.0f / 226.0f);
  std::vector<float> unit;
  for (int i = -20000; i <= 20000; ++i) unit.push_back(static_cast<float>(i) / 20000.0f);
  std::vector<float> expIn;
  // e^-103 is about 1.9e-45, still a subnormal float, and e^88.5 lies just under the largest
  // float, so Exp is tried over nearly its whole finite range.
  for (float x = -103.0f; x < 88.5f; x += 0.0137f) expIn.push_back(x);
  const Unary cases[] = {
      {"Sin", engine::Sin, [](double x) { return std::sin(x); }, trig},
      {"Cos", engine::Cos, [](double x) { return std::cos(x); }, trig},
      {"Tan", engine::Tan, [](double x) { return std::tan(x); }, trig},
      {"Asin", engine::Asin, [](double x) { return std::asin(x); }, unit},
      {"Exp", engine::Exp, [](double x) { return std::exp(x); }, expIn},
      {"Exp2", engine::Exp2, [](double x) { return std::exp2(x); }, expIn},
      {"Log2", engine::Log2, [](double x) { return std::log2(x); }, Sweep(1e-44f, 3e38f, 1.0007f)},
  };
  for (const Unary& c : cases) {
    int wrong = 0;
    for (float x : c.inputs) {
      const float want = static_cast<float>(c.reference(x));
      const float got = c.ours(x);
      // The negative inputs of the Log2 sweep end here. Two NaNs may differ in sign or payload, so
      // their bits are not compared.
      if (std::isnan(want) && std::isnan(got)) continue;
      // The counter moves only on a mismatch; the first five are printed and the rest just counted
      // for the check after the loop.
      if (Bits(got) != Bits(want) && ++wrong <= 5)
        ADD_FAILURE() << c.name << "(" << x << ") = " << got << ", want " << want;
    }
    EXPECT_EQ(wrong, 0) << c.name << " over " << c.inputs.size() << " inputs";
  }
}

TEST(Transcendental, Atan2RoundsLikeTheReferenceInEveryQuadrant) {
  int wrong = 0;
  const std::vector<float> values = Sweep(1e-6f, 1e6f, 1.013f);
  // Against the sweep's groups of six, a stride of 3 picks x and the negated lower neighbour,
  // while a stride of 7 shifts by one place per group and so meets all six kinds. Both arguments
  // thus take both signs, which covers the four quadrants.
  for (std::size_t i = 0; i < values.size(); i += 3) {
    for (std::size_t j = 1; j < values.size(); j += 7) {
      const float y = values[i], x = values[j];
      const float want = static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
      if (Bits(engine::Atan2(y, x)) != Bits(want) && ++wrong <= 5)
        ADD_FAILURE() << "Atan2(" << y << ", " << x << ") = " << engine::Atan2(y, x) << ", want " << want;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(Transcendental, EdgesAreExact) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float pi = static_cast<float>(M_PI), halfPi = static_cast<float>(M_PI / 2),
              quarterPi = static_cast<float>(M_PI / 4);
  struct Case {
    std::string what;
    float got, want;
  };
  // The sign of a zero matters on both sides: Atan2(0, 0) is 0 but Atan2(0, -0) is pi. Exp(89) is
  // about 4.5e38, past the largest float, hence infinity.
  const Case cases[] = {
      {"Sin(-0)", engine::Sin(-0.0f), -0.0f},
      {"Cos(-0)", engine::Cos(-0.0f), 1.0f},
      {"Tan(-0)", engine::Tan(-0.0f), -0.0f},
      {"Asin(1)", engine::Asin(1.0f), halfPi},
      {"Asin(-1)", engine::Asin(-1.0f), -halfPi},
      {"Atan2(0, 0)", engine::Atan2(0.0f, 0.0f), 0.0f},
      {"Atan2(-0, 0)", engine::Atan2(-0.0f, 0.0f), -0.0f},
      {"Atan2(0, -0)", engine::Atan2(0.0f, -0.0f), pi},
      {"Atan2(-0, -3)", engine::Atan2(-0.0f, -3.0f), -pi},
      {"Atan2(2, -0)", engine::Atan2(2.0f, -0.0f), halfPi},
      {"Atan2(inf, inf)", engine::Atan2(inf, inf), quarterPi},
      {"Atan2(-inf, -inf)", engine::Atan2(-inf, -inf), -3 * quarterPi},
      {"Atan2(1, -inf)", engine::Atan2(1.0f, -inf), pi},
      {"Atan2(-1, inf)", engine::Atan2(-1.0f, inf), -0.0f},
      {"Exp(0)", engine::Exp(0.0f), 1.0f},
      {"Exp(-inf)", engine::Exp(-inf), 0.0f},
      {"Exp(89)", engine::Exp(89.0f), inf},
      {"Exp2(-149)", engine::Exp2(-149.0f), 0x1p-149f},
      {"Exp2(127)", engine::Exp2(127.0f), 0x1p127f},
      {"Exp2(-0.5)", engine::Exp2(-0.5f), static_cast<float>(M_SQRT1_2)},
      {"Log2(2^-149)", engine::Log2(0x1p-149f), -149.0f},
      {"Log2(2^100)", engine::Log2(0x1p100f), 100.0f},
      {"Log2(1)", engine::Log2(1.0f), 0.0f},
      {"Log2(0)", engine::Log2(0.0f), -inf},
      {"Log2(inf)", engine::Log2(inf), inf},
  };
  for (const Case& c : cases) EXPECT_EQ(Bits(c.got), Bits(c.want)) << c.what << " = " << c.got << ", want " << c.want;
  for (float v : {engine::Sin(inf), engine::Cos(-inf), engine::Tan(nan), engine::Asin(1.5f), engine::Atan2(nan, 1.0f),
                  engine::Exp(nan), engine::Log2(-1.0f), engine::Log2(nan)})
    EXPECT_TRUE(std::isnan(v));
}

TEST(Transcendental, PowIntMultipliesOut) {
  EXPECT_EQ(engine::PowInt(10.0, 0), 1.0);
  EXPECT_EQ(engine::PowInt(10.0, 22), 1e22);  // every step exact
  EXPECT_EQ(engine::PowInt(10.0, -1), 0.1);
  EXPECT_EQ(engine::PowInt(2.0, -3), 0.125);
  EXPECT_EQ(engine::PowInt(-3.0, 3), -27.0);
  // The magnitude of the smallest int does not fit in an int, so negating the exponent as an int
  // would overflow; the true result is far below the smallest double and becomes 0.
  EXPECT_EQ(engine::PowInt(2.0, std::numeric_limits<int>::min()), 0.0);
  EXPECT_EQ(engine::PowInt(10.0, 400), std::numeric_limits<double>::infinity());
}

}  // namespace
