// The browser toolchain's C++ library has <charconv> for integers only. This
// fills in the floating-point calls the game uses, on top of the C library's
// correctly rounded printf and strtod, with the same results and errors as
// the standard ones: no leading space or '+', no hex, "fixed" takes no exponent.
#pragma once

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace tower_charconv {

inline std::size_t MatchDigits(const char* p, const char* last) {
  std::size_t n = 0;
  while (p + n < last && p[n] >= '0' && p[n] <= '9') ++n;
  return n;
}

// `word` must be lower case, because only the input is folded. The length check comes first so
// that nothing at or past `last` is read.
inline bool MatchWord(const char* p, const char* last, const char* word) {
  const std::size_t n = std::strlen(word);
  if (static_cast<std::size_t>(last - p) < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(p[i])) != word[i]) return false;
  }
  return true;
}

// Length of the longest prefix that reads as a number in this format, 0 if none.
inline std::size_t MatchNumber(const char* first, const char* last, std::chars_format fmt) {
  const char* p = first;
  if (p < last && *p == '-') ++p;
  // The longer word is tried first; otherwise "infinity" would match as "inf" and stop after three
  // characters.
  if (MatchWord(p, last, "infinity")) return static_cast<std::size_t>(p - first) + 8;
  if (MatchWord(p, last, "inf") || MatchWord(p, last, "nan")) return static_cast<std::size_t>(p - first) + 3;
  const std::size_t whole = MatchDigits(p, last);
  p += whole;
  std::size_t fraction = 0;
  if (p < last && *p == '.') {
    fraction = MatchDigits(p + 1, last);
    // The point is taken only when a digit stands on either side: "5." gives 2 and ".5" gives 2,
    // while "." alone falls through to the return of 0.
    if (whole + fraction > 0) p += 1 + fraction;
  }
  if (whole + fraction == 0) return 0;
  // An exponent counts only with digits after it. For "1e+" the general format keeps just "1" and
  // the scientific one rejects the text; fixed stops before the 'e' of "1e5" and also gives 1.
  if (fmt != std::chars_format::fixed && p < last && (*p == 'e' || *p == 'E')) {
    const char* e = p + 1;
    if (e < last && (*e == '+' || *e == '-')) ++e;
    const std::size_t exp = MatchDigits(e, last);
    if (exp > 0) {
      p = e + exp;
    } else if (fmt == std::chars_format::scientific) {
      return 0;
    }
  } else if (fmt == std::chars_format::scientific) {
    return 0;
  }
  return static_cast<std::size_t>(p - first);
}

template <class F>
std::from_chars_result FromChars(const char* first, const char* last, F& value, std::chars_format fmt) {
  const std::size_t n = MatchNumber(first, last, fmt);
  if (n == 0) return {first, std::errc::invalid_argument};
  // The copy supplies the terminator strtod needs and ends at the matched prefix, so strtod cannot
  // go on into text the format excludes: "0x10" is cut to "0", and "1e5" in fixed to "1".
  const std::string text(first, n);
  errno = 0;
  char* end = nullptr;
  // A float goes through strtof so that it is rounded once, not first to double and then again.
  const F v = sizeof(F) == sizeof(float) ? static_cast<F>(std::strtof(text.c_str(), &end))
                                         : static_cast<F>(std::strtod(text.c_str(), &end));
  // On either error `value` keeps what it held. Here the returned pointer is still past the
  // number, while for invalid input it stays at `first`.
  if (errno == ERANGE) return {first + n, std::errc::result_out_of_range};
  value = v;
  return {first + n, std::errc{}};
}

inline std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format fmt, int precision) {
  const char* pattern = fmt == std::chars_format::scientific ? "%.*e" : fmt == std::chars_format::fixed ? "%.*f" : "%.*g";
  char buf[400];
  const int n = std::snprintf(buf, sizeof buf, pattern, precision < 0 ? 6 : precision, value);
  // snprintf returns the full length even when it had to cut, so this catches text too long for
  // buf as well as for the caller's range. Nothing has been written to the caller's range yet.
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof buf || n > last - first) return {last, std::errc::value_too_large};
  // Copies the characters without the terminator, so a range of exactly n characters is enough.
  std::memcpy(first, buf, static_cast<std::size_t>(n));
  return {first + n, std::errc{}};
}

}  // namespace tower_charconv

namespace std {

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format fmt = chars_format::general) {
  return tower_charconv::FromChars(first, last, value, fmt);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format fmt = chars_format::general) {
  return tower_charconv::FromChars(first, last, value, fmt);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format fmt, int precision) {
  return tower_charconv::ToChars(first, last, value, fmt, precision);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format fmt, int precision) {
  return tower_charconv::ToChars(first, last, static_cast<double>(value), fmt, precision);
}

}  // namespace std
