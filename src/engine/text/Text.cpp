/*
 * Writes numbers through patterns of '0' and '#', reads typed numbers, rounds to decimals and
 * converts colours between RGB and HSV. The FormatNumber overloads turn a value into a Decimal of
 * digit strings, floating types by way of scientific text and integers directly, and Render rounds
 * it and places its digits in the pattern. NaN and infinities are answered before that path. The
 * functions keep no state between calls, and the reading, rounding and colour functions do not use
 * the Decimal path.
 */
#include "engine/text/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <system_error>

namespace engine {
namespace {

// A number as decimal digit strings, so rounding and placing digits never
// goes through binary arithmetic again (and nothing can overflow).
struct Decimal {
  // Kept apart from the digits, so that rounding sees only the magnitude and Render can drop the
  // sign of a zero.
  bool negative = false;
  std::string whole;     // no leading zeros; empty for zero
  std::string fraction;  // digits after the point, any length
};

bool IsPlaceholder(char c) { return c == '0' || c == '#'; }

// A string of zeros becomes empty, which is how Decimal writes a zero whole part.
void StripLeadingZeros(std::string& digits) {
  const auto first = digits.find_first_not_of('0');
  digits.erase(0, first == std::string::npos ? digits.size() : first);
}

// Parses to_chars' scientific output ("-d.ddde+XX") into digit strings.
Decimal FromScientific(std::string_view text) {
  // The mantissa's digits are gathered without the point, then split where the exponent puts it.
  // "1.25e+03" gives "125" and 3, so whole is "1250"; "1.25e-03" gives the fraction "00125".
  Decimal d;
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') {
    d.negative = true;
    ++i;
  }
  std::string mantissa;
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] >= '0' && text[i] <= '9') mantissa.push_back(text[i]);
  }
  if (i < text.size()) ++i;  // 'e'
  bool expNegative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    expNegative = text[i] == '-';
    ++i;
  }
  int exponent = 0;
  // The bound keeps the int from overflowing on a long run of digits.
  for (; i < text.size() && exponent < 100000; ++i) exponent = exponent * 10 + (text[i] - '0');
  if (expNegative) exponent = -exponent;

  if (exponent >= 0) {
    const auto wholeLen = static_cast<std::size_t>(exponent) + 1;
    if (wholeLen <= mantissa.size()) {
      d.whole = mantissa.substr(0, wholeLen);
      d.fraction = mantissa.substr(wholeLen);
    } else {
      d.whole = mantissa + std::string(wholeLen - mantissa.size(), '0');
    }
  } else {
    // An exponent of -1 needs no zeros, because the first digit already stands right behind the
    // point.
    d.fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
  }
  StripLeadingZeros(d.whole);
  return d;
}

template <class F>
Decimal FromFloating(F value, int significantDigits) {
  // Ample for the 15 digits asked for at most, with sign, point and an exponent such as "e-308".
  char buf[64];
  // The precision counts digits after the point, and scientific form has one before it, hence the
  // - 1.
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significantDigits - 1);
  return FromScientific(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

// Rounds the magnitude, so an exact half always moves away from zero.
void RoundHalfAwayFromZero(Decimal& d, std::size_t decimals) {
  if (d.fraction.size() <= decimals) return;
  // The first dropped digit settles it: from '5' on, the magnitude is at least half a step above
  // the kept digits.
  const bool up = d.fraction[decimals] >= '5';
  d.fraction.resize(decimals);
  if (!up) return;
  // Carries leftwards through the nines and stops at the first other digit. 0.995 to two decimals
  // turns "99" into "00" and the carry moves on to the whole part.
  for (std::size_t i = d.fraction.size(); i-- > 0;) {
    if (d.fraction[i] != '9') {
      ++d.fraction[i];
      return;
    }
    d.fraction[i] = '0';
  }
  for (std::size_t i = d.whole.size(); i-- > 0;) {
    if (d.whole[i] != '9') {
      ++d.whole[i];
      return;
    }
    d.whole[i] = '0';
  }
  // The whole part was empty or all nines, so the carry becomes a new leading digit: 0.995 ends as
  // "1" and "00".
  d.whole.insert(d.whole.begin(), '1');
}

struct Layout {
  std::size_t point = std::string_view::npos;  // index of the decimal point in the pattern
  std::size_t wholeSlots = 0;
  std::size_t minWhole = 0;  // digits forced from the leftmost '0' on
  std::size_t fracSlots = 0;
  std::size_t minFrac = 0;  // digits forced up to the rightmost '0'
};

// Counts the slots on each side of the first '.'; other characters are literals and take no slot.
// "#,##0.0#" has four whole slots with one digit forced, and two fraction slots with one forced.
Layout Analyse(std::string_view pattern) {
  Layout l;
  l.point = pattern.find('.');
  const std::size_t wholeEnd = std::min(l.point, pattern.size());
  bool seenZero = false;
  std::size_t firstZero = 0;
  for (std::size_t i = 0; i < wholeEnd; ++i) {
    if (!IsPlaceholder(pattern[i])) continue;
    if (pattern[i] == '0' && !seenZero) {
      seenZero = true;
      firstZero = l.wholeSlots;
    }
    ++l.wholeSlots;
  }
  l.minWhole = seenZero ? l.wholeSlots - firstZero : 0;
  if (l.point != std::string_view::npos) {
    for (std::size_t i = l.point + 1; i < pattern.size(); ++i) {
      if (!IsPlaceholder(pattern[i])) continue;
      ++l.fracSlots;
      if (pattern[i] == '0') l.minFrac = l.fracSlots;
    }
  }
  return l;
}

// With "0.0#", 12.5 has one whole digit more than the pattern has slots. That "1" goes out at the
// first slot, followed by "2", the point and "5"; the second decimal is a zero under '#' and is
// left out, giving "12.5".
std::string Render(Decimal d, std::string_view pattern) {
  const Layout l = Analyse(pattern);
  // Without whole slots or a point there is nowhere to put a digit, so the pattern is returned as
  // plain text.
  if (l.wholeSlots == 0 && l.point == std::string_view::npos) return std::string(pattern);

  RoundHalfAwayFromZero(d, l.fracSlots);
  std::string frac = std::move(d.fraction);
  frac.resize(l.fracSlots, '0');
  const auto lastNonZero = frac.find_last_not_of('0');
  // Trailing zeros are shown only as far as the pattern's last '0' forces them.
  const std::size_t fracShown = std::max(lastNonZero == std::string::npos ? 0 : lastNonZero + 1, l.minFrac);

  std::string whole = std::move(d.whole);
  StripLeadingZeros(whole);  // rounding may only add digits, but keep it safe
  // Judged after rounding, so -0.004 under "0.00" counts as zero, and before the padding below,
  // whose zeros would make whole non-empty.
  const bool isZero = whole.empty() && lastNonZero == std::string::npos;
  if (whole.size() < l.minWhole) whole.insert(0, l.minWhole - whole.size(), '0');
  const std::size_t excess = whole.size() > l.wholeSlots ? whole.size() - l.wholeSlots : 0;

  std::string out;
  out.reserve(pattern.size() + whole.size() + 2);
  // A value that shows as zero keeps no sign: "-0.00" would read as a loss.
  if (d.negative && !isZero) out.push_back('-');

  const std::size_t wholeEnd = std::min(l.point, pattern.size());
  std::size_t slot = 0;
  for (std::size_t i = 0; i < wholeEnd; ++i) {
    const char c = pattern[i];
    if (!IsPlaceholder(c)) {
      out.push_back(c);
      continue;
    }
    if (slot == 0) out.append(whole, 0, excess);
    // Slots are matched from the right, so the units digit lands in the last one. A slot further
    // left than the digits reach prints nothing.
    const std::size_t fromRight = l.wholeSlots - 1 - slot;
    if (fromRight < whole.size()) out.push_back(whole[whole.size() - 1 - fromRight]);
    ++slot;
  }
  if (l.wholeSlots == 0) out += whole;  // no integer slots: digits go right before the point

  if (l.point != std::string_view::npos) {
    // No decimals shown means no point either: 3 under "0.##" gives "3".
    if (fracShown > 0) out.push_back('.');
    std::size_t f = 0;
    for (std::size_t i = l.point + 1; i < pattern.size(); ++i) {
      const char c = pattern[i];
      if (!IsPlaceholder(c)) {
        out.push_back(c);
        continue;
      }
      if (f < fracShown) out.push_back(frac[f]);
      ++f;
    }
  }
  return out;
}

// Tested before to_chars, whose text for these values has no digits for FromScientific to read.
template <class F>
std::optional<std::string> NonFiniteText(F value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  return std::nullopt;
}

std::uint64_t Magnitude(std::int64_t value) {
  // Unsigned negation, so INT64_MIN does not overflow.
  return value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

std::string UnsignedDigits(std::uint64_t value) {
  // The largest 64-bit value has 20 digits.
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

double PowerOfTen(int n) {  // n >= 0; exact up to 1e22
  static constexpr double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (n < static_cast<int>(std::size(kExact))) return kExact[n];
  return std::pow(10.0, n);
}

}  // namespace

std::string FormatNumber(double value, std::string_view pattern) {
  if (auto text = NonFiniteText(value)) return *text;
  // Fifteen significant digits hide the binary error before rounding: 2.675 is stored slightly
  // below itself, but reads as 2.67500000000000 here and so shows as "2.68" under "0.00".
  return Render(FromFloating(value, 15), pattern);
}

std::string FormatNumber(float value, std::string_view pattern) {
  if (auto text = NonFiniteText(value)) return *text;
  // A float holds fewer decimal digits, so seven are kept; 16777216 as a float shows as "16777220"
  // under "0".
  return Render(FromFloating(value, 7), pattern);
}

std::string FormatNumber(std::int64_t value, std::string_view pattern) {
  Decimal d;
  d.negative = value < 0;
  d.whole = UnsignedDigits(Magnitude(value));
  StripLeadingZeros(d.whole);
  return Render(std::move(d), pattern);
}

std::string FormatNumber(int value, std::string_view pattern) {
  return FormatNumber(static_cast<std::int64_t>(value), pattern);
}

std::string PlainInteger(std::int64_t value) {
  std::string digits = UnsignedDigits(Magnitude(value));
  if (value < 0) digits.insert(digits.begin(), '-');
  return digits;
}

// Spaces are dropped wherever they stand, so "1 234.5" reads as 1234.5. A leading '-' and one
// point are allowed, and digits on one side of the point are enough; a '+' or a comma gives
// nullopt.
std::optional<double> ReadNumber(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (const char c : text) {
    if (c != ' ') clean.push_back(c);
  }
  // Validate the shape ourselves: from_chars would also take exponents, "inf" and "nan".
  std::size_t i = 0;
  if (i < clean.size() && clean[i] == '-') ++i;
  std::size_t digits = 0;
  bool seenPoint = false;
  for (; i < clean.size(); ++i) {
    const char c = clean[i];
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;

  double value = 0;
  const char* first = clean.data();
  const char* last = first + clean.size();
  const auto res = std::from_chars(first, last, value, std::chars_format::fixed);
  if (res.ec == std::errc::result_out_of_range) {
    // Too small to hold reads as zero; too large has no honest value.
    const std::string_view whole(clean.data(), std::min(clean.find('.'), clean.size()));
    // A nonzero digit before the point means the value was too large; otherwise it was too small.
    if (whole.find_first_of("123456789") != std::string_view::npos) return std::nullopt;
    return clean[0] == '-' ? -0.0 : 0.0;
  }
  if (res.ec != std::errc() || res.ptr != last) return std::nullopt;
  return value;
}

// nearbyint follows the current rounding mode, by default half to even, so 2.5 to 0 decimals is 2
// where FormatNumber shows "3". Negative decimals round left of the point: 1250 with -2 becomes
// 12.5, then 12, then 1200.
double RoundToDecimals(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  // Both limits already exceed a double's range of powers, so clamping changes no result, and
  // negating the smallest int is avoided below.
  decimals = std::clamp(decimals, -400, 400);
  if (decimals >= 0) {
    const double scale = PowerOfTen(decimals);
    const double scaled = value * scale;
    if (!std::isfinite(scaled)) return value;  // far more precision asked for than a double has
    return std::nearbyint(scaled) / scale;
  }
  const double scale = PowerOfTen(-decimals);
  // Dividing by an infinite scale and multiplying back would give NaN, so the result is zero with
  // the value's sign.
  if (!std::isfinite(scale)) return std::copysign(0.0, value);
  return std::nearbyint(value / scale) * scale;
}

// Hue is a fraction of the full circle, 0 up to but not including 1, and alpha is ignored. Greys
// keep hue 0 and black also saturation 0, which avoids dividing by zero.
Hsv RgbToHsv(const Color& c) {
  const float maxC = std::max({c.r, c.g, c.b});
  const float minC = std::min({c.r, c.g, c.b});
  const float delta = maxC - minC;
  Hsv out{0.0f, 0.0f, maxC};
  if (maxC > 0.0f) out.s = delta / maxC;
  if (delta > 0.0f) {
    float h;
    if (maxC == c.r) {
      h = (c.g - c.b) / delta;
    } else if (maxC == c.g) {
      h = (c.b - c.r) / delta + 2.0f;
    } else {
      h = (c.r - c.g) / delta + 4.0f;
    }
    // The offsets 0, 2 and 4 count sixths of the circle. Red 1, green 0, blue 0.5 gives -0.5, then
    // about -0.083, which wraps to 0.917.
    h /= 6.0f;
    if (h < 0.0f) h += 1.0f;
    if (!(h < 1.0f) || !(h >= 0.0f)) h = 0.0f;  // tiny negative hues round up to 1; also catches NaN
    out.h = h;
  }
  return out;
}

Color HsvToRgb(float h, float s, float v) {
  if (!std::isfinite(h)) h = 0.0f;
  // Wraps any finite hue into one turn: 1.25 becomes 0.25 and -0.25 becomes 0.75.
  h -= std::floor(h);
  // A tiny negative hue can round to exactly 1 in the line above.
  if (!(h < 1.0f)) h = 0.0f;
  const float h6 = h * 6.0f;
  const int sector = std::min(static_cast<int>(h6), 5);
  const float f = h6 - static_cast<float>(sector);
  const float p = v * (1.0f - s);
  const float q = v * (1.0f - s * f);
  const float t = v * (1.0f - s * (1.0f - f));
  // Hue 0.25 with s and v at 1 gives h6 1.5, so sector 1 and f 0.5; p is 0 and q is 0.5, and the
  // colour is (0.5, 1, 0). Alpha comes out as 1 in each case.
  switch (sector) {
    case 0: return {v, t, p, 1.0f};
    case 1: return {q, v, p, 1.0f};
    case 2: return {p, v, t, 1.0f};
    case 3: return {p, q, v, 1.0f};
    case 4: return {t, p, v, 1.0f};
    default: return {v, p, q, 1.0f};
  }
}

}  // namespace engine
