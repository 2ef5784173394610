// Number and colour texts for labels: patterned numbers, reading them back, decimal rounding, HSV.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

// Custom numeric patterns: '0' digit always written, '#' digit written only when significant, '.' decimal point,
// every other character copied literally where it stands (also where no digit stands before it).
// Only the first '.' is the decimal point (later ones are literals); a pattern without any '0', '#' or '.'
// is written as it is. NaN and infinities give "NaN", "Infinity" and "-Infinity" whatever the pattern.
std::string FormatNumber(double value, std::string_view pattern);   // 64-bit float: first taken to 15 significant digits, then rounded half away from zero to the pattern's decimals
std::string FormatNumber(float value, std::string_view pattern);    // 32-bit float: 7 significant digits first
std::string FormatNumber(std::int64_t value, std::string_view pattern); // integers exact
std::string FormatNumber(int value, std::string_view pattern);      // forwards to int64
std::string PlainInteger(std::int64_t value);                        // decimal digits, leading '-' when negative
std::optional<double> ReadNumber(std::string_view text);             // reads a number back from a pattern's text: spaces (digit grouping) ignored, optional leading '-', digits, optional '.' fraction; empty/garbage/too large -> nullopt; never throws
double RoundToDecimals(double value, int decimals);                  // multiply by 10^n, round to nearest with an exact half to the even neighbour, divide again (negative n rounds to tens, hundreds...)

struct Hsv {
  float h, s, v;
};
Hsv RgbToHsv(const Color& c);                                        // standard HSV model, all components 0..1 (h in [0,1)), alpha ignored
Color HsvToRgb(float h, float s, float v);                           // alpha 1; h wraps around, so h==1 is the same colour as h==0

}  // namespace engine
