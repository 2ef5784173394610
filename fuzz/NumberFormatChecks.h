// What must hold for any input to the number patterns, shared by the fuzz
// target and the corpus test so that a committed input is checked the same way.
//
// Input layout: a 40-byte head of numbers in host byte order (inputs shorter than
// that are padded with zero bytes), then the pattern, which is also the text that
// ReadNumber is given.
//   0..7 double   8..15 int64   16..19 float   20..23 int32 (the int overload)
//   24..27 int32 decimals for RoundToDecimals   28..39 three floats (r,g,b and h,s,v)
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "engine/text/Text.h"

namespace tower_fuzz {

inline constexpr std::size_t kNumberHeadSize = 40;

// The defaults are what a missing field decodes to as well, since a short input is padded with
// zero bytes.
struct NumberInput {
  double real = 0;
  std::int64_t whole = 0;
  float single = 0;
  std::int32_t small = 0;
  std::int32_t decimals = 0;
  float colour[3] = {0, 0, 0};
  // A view into the caller's bytes, not a copy: the input has to outlive this struct. It stays
  // empty when the input is no longer than the head.
  std::string_view pattern;
};

inline NumberInput DecodeNumberInput(const std::uint8_t* data, std::size_t size) {
  unsigned char head[kNumberHeadSize] = {};
  const std::size_t headBytes = size < kNumberHeadSize ? size : kNumberHeadSize;
  // The size test keeps memcpy from being handed a null pointer when the input is empty.
  if (headBytes > 0) std::memcpy(head, data, headBytes);
  NumberInput in;
  // Copying bytes works at any alignment and lets every bit pattern through, so NaNs, infinities
  // and subnormals reach the checks.
  std::memcpy(&in.real, head + 0, 8);
  std::memcpy(&in.whole, head + 8, 8);
  std::memcpy(&in.single, head + 16, 4);
  std::memcpy(&in.small, head + 20, 4);
  std::memcpy(&in.decimals, head + 24, 4);
  std::memcpy(in.colour, head + 28, 12);
  if (size > kNumberHeadSize) {
    in.pattern = std::string_view(reinterpret_cast<const char*>(data) + kNumberHeadSize, size - kNumberHeadSize);
  }
  return in;
}

namespace detail {

// 17 significant digits are enough to tell any two doubles apart, so a reported value can be typed
// back exactly.
inline std::string Show(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// Keeps a failure message on one printable line whatever bytes the pattern holds: a newline shows
// as \x0a, and quotes and backslashes are escaped too.
inline std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f && c != '"' && c != '\\') {
      out.push_back(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    }
  }
  return out + "\"";
}

inline bool HasDigit(std::string_view s) { return s.find_first_of("0123456789") != std::string_view::npos; }

// Counts every 0 or # after the first point, even past other characters: "0.0#x0" gives 3.
inline std::size_t PlaceholdersAfterPoint(std::string_view pattern) {
  const std::size_t point = pattern.find('.');
  if (point == std::string_view::npos) return 0;
  std::size_t n = 0;
  for (std::size_t i = point + 1; i < pattern.size(); ++i) n += pattern[i] == '0' || pattern[i] == '#';
  return n;
}

// Digits, grouping spaces and one point only: the patterns whose text reads back as a number.
inline bool ReadablePattern(std::string_view pattern) {
  if (pattern.find_first_not_of("0#. ") != std::string_view::npos) return false;
  // Refuses the empty pattern and one made of spaces alone, which have no place for a digit.
  if (pattern.find_first_of("0#.") == std::string_view::npos) return false;
  const std::size_t point = pattern.find('.');
  return point == std::string_view::npos || pattern.find('.', point + 1) == std::string_view::npos;
}

// Digits the whole part of |v| can take, one more for a carry out of rounding.
inline std::size_t WholeDigitsAllowance(double magnitude) {
  // For 999.7 the logarithm floors to 2 and the result is 4, room for "1000". The fmax keeps zero
  // and fractions away from a negative or infinite logarithm; they get 2.
  return static_cast<std::size_t>(std::floor(std::log10(std::fmax(magnitude, 1.0)))) + 2;
}

// Same value, NaNs equal to each other.
inline bool SameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// An independent reading of a label's text: strtod on the text without spaces,
// after checking the shape "-digits.digits" that ReadNumber accepts.
inline std::optional<double> ReferenceRead(std::string_view text, bool& tooLarge) {
  // Set on each call, so the caller can tell a number beyond double range from text that is not a
  // number; both return nothing.
  tooLarge = false;
  std::string clean;
  for (const char c : text) {
    if (c != ' ') clean.push_back(c);
  }
  // Spaces are already gone, so "- 5" counts as negative. A minus sign anywhere later fails the
  // character test below.
  const std::size_t start = !clean.empty() && clean[0] == '-' ? 1 : 0;
  const std::string_view body = std::string_view(clean).substr(start);
  // This also shuts out '+', exponents, "inf" and hex, all of which strtod would accept by itself.
  if (body.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
  if (!HasDigit(body)) return std::nullopt;
  const std::size_t point = body.find('.');
  if (point != std::string_view::npos && body.find('.', point + 1) != std::string_view::npos) return std::nullopt;
  const double v = std::strtod(clean.c_str(), nullptr);
  if (std::isinf(v)) {
    tooLarge = true;
    return std::nullopt;
  }
  return v;
}

// Like the other checks here, returns an empty string for success and a message for failure, so
// callers can pass the result straight on.
inline std::string CheckFormatted(const char* kind, std::string_view pattern, const std::string& out,
                                  std::size_t maxLength) {
  if (out.size() > maxLength) {
    return std::string(kind) + ": " + std::to_string(out.size()) + " chars for pattern " + Quote(pattern) +
           ", at most " + std::to_string(maxLength) + " expected";
  }
  return {};
}

inline std::string CheckRoundTrip(const char* kind, std::string_view pattern, const std::string& out, double value,
                                  double tolerance) {
  double back = 0;  // a text without digits stands for a value that shows as zero
  if (HasDigit(out)) {
    const auto read = engine::ReadNumber(out);
    if (!read) return std::string(kind) + ": " + Quote(out) + " from pattern " + Quote(pattern) + " does not read back";
    back = *read;
  }
  // Written as a negated <= so that a NaN on either side fails; a plain > would let it pass.
  if (!(std::fabs(back - value) <= tolerance)) {
    return std::string(kind) + ": " + Show(value) + " with pattern " + Quote(pattern) + " gave " + Quote(out) +
           ", which reads " + Show(back);
  }
  return {};
}

inline std::string CheckPatterns(const NumberInput& in) {
  const std::string_view p = in.pattern;
  // True for the empty pattern as well: without a slot or a point the output has to be the pattern
  // itself.
  const bool literalOnly = p.find_first_of("0#.") == std::string_view::npos;
  const bool readable = ReadablePattern(p);
  const std::size_t fracSlots = PlaceholdersAfterPoint(p);
  // Half a unit of the last decimal shown: "0.00" has two slots, giving 0.005. The factor just
  // above 1 forgives rounding in this arithmetic.
  const double halfStep = 0.5 * std::pow(10.0, -static_cast<double>(fracSlots)) * (1 + 1e-9);

  // 64-bit floats.
  const std::string fromReal = engine::FormatNumber(in.real, p);
  if (std::isnan(in.real)) {
    if (fromReal != "NaN") return "double NaN gave " + Quote(fromReal);
  } else if (std::isinf(in.real)) {
    if (fromReal != (in.real < 0 ? "-Infinity" : "Infinity")) return "double infinity gave " + Quote(fromReal);
  } else {
    const double mag = std::fabs(in.real);
    // The bound is the pattern's own length, one for a sign and the whole digits: "0.00" with
    // 999.7 allows 4 + 1 + 4 = 9 characters.
    if (std::string f = CheckFormatted("double", p, fromReal, p.size() + 1 + WholeDigitsAllowance(mag)); !f.empty())
      return f;
    if (literalOnly && fromReal != p) return "double: literal pattern " + Quote(p) + " became " + Quote(fromReal);
    // Below 1e15 a whole double fits 15 significant digits and converts to int64 exactly, so both
    // overloads must give the same text.
    if (std::trunc(in.real) == in.real && mag < 1e15) {
      const std::string asInteger = engine::FormatNumber(static_cast<std::int64_t>(in.real), p);
      if (fromReal != asInteger) {
        return "double " + Show(in.real) + " with pattern " + Quote(p) + " gave " + Quote(fromReal) +
               ", the integer gives " + Quote(asInteger);
      }
    }
    // 15 significant digits, then the pattern's decimals.
    if (readable && mag < 1e300) {
      // The tolerance adds the loss of the 15-digit step to the pattern's: 1e10 with "0.00" may be
      // off by 0.005 + 0.0001. The cutoff at 1e300 avoids the top of the range, where rounding to
      // 15 digits can pass the largest double and no longer read back.
      if (std::string f = CheckRoundTrip("double", p, fromReal, in.real, halfStep + mag * 1e-14 + 1e-300); !f.empty())
        return f;
    }
  }

  // 32-bit floats.
  const std::string fromSingle = engine::FormatNumber(in.single, p);
  if (std::isnan(in.single)) {
    if (fromSingle != "NaN") return "float NaN gave " + Quote(fromSingle);
  } else if (std::isinf(in.single)) {
    if (fromSingle != (in.single < 0 ? "-Infinity" : "Infinity")) return "float infinity gave " + Quote(fromSingle);
  } else {
    const double mag = std::fabs(static_cast<double>(in.single));
    if (std::string f = CheckFormatted("float", p, fromSingle, p.size() + 1 + WholeDigitsAllowance(mag)); !f.empty())
      return f;
    if (literalOnly && fromSingle != p) return "float: literal pattern " + Quote(p) + " became " + Quote(fromSingle);
    // The same comparison as for doubles, with the limit set where whole numbers stop fitting 7
    // significant digits.
    if (std::trunc(in.single) == in.single && mag < 1e7) {
      const std::string asInteger = engine::FormatNumber(static_cast<std::int64_t>(in.single), p);
      if (fromSingle != asInteger) {
        return "float " + Show(in.single) + " with pattern " + Quote(p) + " gave " + Quote(fromSingle) +
               ", the integer gives " + Quote(asInteger);
      }
    }
    // 7 significant digits, then the pattern's decimals.
    if (readable) {
      // Seven digits turn 16777216 into 16777220, off by 4; the allowance there is about 16.8 plus
      // the half step. No upper cutoff is needed, as the largest float lies far inside double
      // range.
      if (std::string f = CheckRoundTrip("float", p, fromSingle, in.single, halfStep + mag * 1e-6 + 1e-300); !f.empty())
        return f;
    }
  }

  // Integers: exact, whatever the pattern.
  const std::string plain = engine::PlainInteger(in.whole);
  const std::string fromWhole = engine::FormatNumber(in.whole, p);
  // The sign is left out because the bound on the next line already adds one for it.
  const std::size_t digits = plain.size() - (in.whole < 0 ? 1 : 0);
  if (std::string f = CheckFormatted("int64", p, fromWhole, p.size() + 1 + digits); !f.empty()) return f;
  if (literalOnly && fromWhole != p) return "int64: literal pattern " + Quote(p) + " became " + Quote(fromWhole);
  if (readable) {
    // Zero tolerance works even above 2^53: the text holds every digit, and reading it rounds to
    // the same double as the cast does.
    if (std::string f = CheckRoundTrip("int64", p, fromWhole, static_cast<double>(in.whole), 0.0); !f.empty()) return f;
  }
  if (engine::FormatNumber(in.whole, "0") != plain) {
    return "int64 " + plain + " with pattern \"0\" gave " + Quote(engine::FormatNumber(in.whole, "0"));
  }

  // The int overload has to agree with the 64-bit one for the same value, whatever the pattern.
  const std::string fromSmall = engine::FormatNumber(static_cast<int>(in.small), p);
  if (fromSmall != engine::FormatNumber(static_cast<std::int64_t>(in.small), p)) {
    return "int " + std::to_string(in.small) + " with pattern " + Quote(p) + " differs from int64";
  }
  if (engine::FormatNumber(static_cast<int>(in.small), "0") != engine::PlainInteger(in.small)) {
    return "int " + std::to_string(in.small) + " with pattern \"0\" differs from PlainInteger";
  }
  return {};
}

inline std::string CheckPlainAndRead(const NumberInput& in) {
  const std::string plain = engine::PlainInteger(in.whole);
  const std::size_t sign = in.whole < 0 ? 1 : 0;
  // Requires at least one digit, a minus exactly when the value is negative, digits alone after
  // it, and no leading zero except in a lone "0".
  if (plain.size() <= sign || (sign == 1 && plain[0] != '-') ||
      plain.find_first_not_of("0123456789", sign) != std::string::npos ||
      (plain.size() > sign + 1 && plain[sign] == '0')) {
    return "PlainInteger gave " + Quote(plain);
  }
  // Exact below 2^53; above, both sides round to the nearest double.
  const auto back = engine::ReadNumber(plain);
  if (!back || *back != static_cast<double>(in.whole)) return "PlainInteger " + plain + " does not read back";

  // The pattern bytes serve here as arbitrary label text. Both readers must agree on whether it is
  // a number before their values are compared.
  const auto read = engine::ReadNumber(in.pattern);
  bool tooLarge = false;
  const auto expected = ReferenceRead(in.pattern, tooLarge);
  if (read.has_value() != expected.has_value()) {
    const std::string want = expected ? Show(*expected) : std::string(tooLarge ? "nothing (too large)" : "nothing");
    return "ReadNumber(" + Quote(in.pattern) + ") gave " + (read ? Show(*read) : "nothing") + ", expected " + want;
  }
  // The sign bits are compared separately because -0.0 == 0.0: "-0" has to keep its sign.
  if (read && (*read != *expected || std::signbit(*read) != std::signbit(*expected))) {
    return "ReadNumber(" + Quote(in.pattern) + ") gave " + Show(*read) + ", expected " + Show(*expected);
  }
  return {};
}

// The tolerance follows `decimals` in both directions: 2 allows 0.005 and -2 allows 50, plus a
// share of the value's size and a few of the smallest subnormal steps. `decimals` becomes a double
// before it is negated, since the lowest int32 has no positive counterpart.
inline std::string CheckRounding(double value, std::int32_t decimals) {
  const double got = engine::RoundToDecimals(value, decimals);
  if (std::isnan(value) || std::isinf(value)) {
    // Rounding must leave infinities as they are, sign included, and a NaN must stay a NaN.
    if (std::isnan(value) ? !std::isnan(got) : got != value) return "RoundToDecimals changed " + Show(value);
    return {};
  }
  // Half a step of the asked place, plus the rounding of the scaling.
  const double tolerance =
      0.5 * std::pow(10.0, -static_cast<double>(decimals)) * (1 + 1e-9) + std::fabs(value) * 4.5e-16 + 2e-323;
  // An infinite result is accepted only when the value lies within the tolerance of the largest
  // double and the sign is kept, as when rounding up to a coarse place overflows.
  const bool fits = std::isinf(got) ? std::fabs(value) + tolerance > DBL_MAX && std::signbit(got) == std::signbit(value)
                                    : std::fabs(got - value) <= tolerance;
  if (!fits) {
    return "RoundToDecimals(" + Show(value) + ", " + std::to_string(decimals) + ") gave " + Show(got);
  }
  return {};
}

inline std::string CheckColours(const NumberInput& in) {
  // The same three floats serve first as red, green, blue and then as hue, saturation, value. They
  // can be anything, NaN included.
  const float a = in.colour[0], b = in.colour[1], c = in.colour[2];
  const auto inUnit = [](float x) { return x >= 0.0f && x <= 1.0f; };

  const engine::Hsv hsv = engine::RgbToHsv(engine::Color(a, b, c, 0.5f));
  // This must hold for every input, even out-of-range colours. The negation makes a NaN hue fail.
  if (!(hsv.h >= 0.0f && hsv.h < 1.0f)) return "RgbToHsv hue " + Show(hsv.h) + " outside [0,1)";
  // The remaining checks need real colours. inUnit is false for NaN, so this also keeps NaNs out.
  if (inUnit(a) && inUnit(b) && inUnit(c)) {
    // The value must equal the largest component exactly, because it is picked rather than
    // calculated.
    if (!inUnit(hsv.s) || hsv.v != std::fmax(a, std::fmax(b, c))) {
      return "RgbToHsv(" + Show(a) + "," + Show(b) + "," + Show(c) + ") gave s=" + Show(hsv.s) + " v=" + Show(hsv.v);
    }
    const engine::Color back = engine::HsvToRgb(hsv.h, hsv.s, hsv.v);
    // The way back goes through divisions and multiplications in float, hence a small tolerance
    // instead of equality.
    if (!(std::fabs(back.r - a) <= 1e-5f && std::fabs(back.g - b) <= 1e-5f && std::fabs(back.b - c) <= 1e-5f)) {
      return "colour " + Show(a) + "," + Show(b) + "," + Show(c) + " came back as " + Show(back.r) + "," +
             Show(back.g) + "," + Show(back.b);
    }
  }

  const engine::Color rgb = engine::HsvToRgb(a, b, c);
  if (rgb.a != 1.0f) return "HsvToRgb alpha " + Show(rgb.a);
  if (std::isfinite(a) && inUnit(b) && inUnit(c)) {
    // Components lie between value * (1 - saturation) and value: saturation 0.25 with value 0.8
    // allows 0.6 to 0.8, plus a little for float rounding.
    const float low = c * (1.0f - b) - 1e-6f, high = c + 1e-6f;
    for (const float x : {rgb.r, rgb.g, rgb.b}) {
      if (!(x >= low && x <= high)) {
        return "HsvToRgb(" + Show(a) + "," + Show(b) + "," + Show(c) + ") gave component " + Show(x);
      }
    }
  }
  if (std::isfinite(a) && std::trunc(a) == a) {  // whole turns are the same colour as hue 0
    const engine::Color zero = engine::HsvToRgb(0.0f, b, c);
    // Saturation and value are not limited here and may be NaN, so the comparison has to treat two
    // NaNs as equal.
    if (!SameFloat(rgb.r, zero.r) || !SameFloat(rgb.g, zero.g) || !SameFloat(rgb.b, zero.b)) {
      return "HsvToRgb hue " + Show(a) + " differs from hue 0";
    }
  }
  return {};
}

}  // namespace detail

// Empty when every check holds, otherwise what failed.
inline std::string CheckNumberFormats(const std::uint8_t* data, std::size_t size) {
  try {
    const NumberInput in = DecodeNumberInput(data, size);
    // The checks run in turn and stop at the first failure, so a message names one broken rule and
    // later checks are skipped.
    std::string failure = detail::CheckPatterns(in);
    if (failure.empty()) failure = detail::CheckPlainAndRead(in);
    if (failure.empty()) failure = detail::CheckRounding(in.real, in.decimals);
    // The integer gives rounding a second value without a fraction, often far larger than a random
    // double's useful range of decimals would exercise.
    if (failure.empty()) failure = detail::CheckRounding(static_cast<double>(in.whole), in.decimals);
    if (failure.empty()) failure = detail::CheckColours(in);
    return failure;
  } catch (const std::exception& e) {
    // An exception counts as a failed check and comes back as text, so both callers report it like
    // any other failure.
    return std::string("exception: ") + e.what();
  } catch (...) {
    return "exception of unknown type";
  }
}

}  // namespace tower_fuzz
