/*
 * Turns a date into a day number and a seed, and keeps a single best score in the preferences.
 * DayNumber is the gate: SeedOf and Record both refuse a date it rejects. All days share one key,
 * so BestOf compares the stored date before it reads the points.
 */
#include "lobby/Daily.h"

#include <charconv>
#include <ctime>

#include "engine/platform/Platform.h"
#include "state/SessionState.h"

namespace {

// Testing each character first rules out a minus sign, which from_chars would accept. The callers
// pass at most four digits, so the number fits an int.
bool Digits(std::string_view s, int& out) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  out = 0;
  std::from_chars(s.data(), s.data() + s.size(), out);
  return true;
}

bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int y, int m, int d) {
  // January and February count as the end of the year before, which puts the leap day last.
  y -= m <= 2;
  const std::int64_t era = y / 400;
  const std::int64_t yoe = y - era * 400;
  // For 1970-01-01 the year is 1969, so era is 4, yoe 369, doy 306 and doe 135080; 584388 + 135080
  // - 719468 gives day 0.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

std::optional<std::int64_t> Daily::DayNumber(std::string_view date) {
  int y = 0, m = 0, d = 0;
  // The length is tested first, so the fixed positions read here and below exist.
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  if (!Digits(date.substr(0, 4), y) || !Digits(date.substr(5, 2), m) || !Digits(date.substr(8, 2), d))
    return std::nullopt;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1970 || m < 1 || m > 12 || d < 1) return std::nullopt;
  // The month is already known to be 1 to 12, so the index is in range. February 2024 allows 28 +
  // 1 days, February 2023 only 28.
  if (d > kDays[m - 1] + (m == 2 && Leap(y))) return std::nullopt;
  return DaysFromCivil(y, m, d);
}

std::optional<std::uint64_t> Daily::SeedOf(std::string_view date) {
  const std::optional<std::int64_t> day = DayNumber(date);
  if (!day) return std::nullopt;
  std::uint64_t x = static_cast<std::uint64_t>(*day) + 0x746F776572646179ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

std::string Daily::Today(const SessionState& session) {
  if (!session.daily.todayOverride.empty()) return session.daily.todayOverride;
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char out[16];
  std::strftime(out, sizeof out, "%Y-%m-%d", &utc);
  return out;
}

std::optional<long long> Daily::BestOf(std::string_view date) {
  const std::string kept = engine::Preferences::GetString(kBestKey, "");
  // Twelve characters are the date, the space and at least one digit.
  if (kept.size() < 12 || std::string_view(kept).substr(0, 10) != date || kept[10] != ' ') return std::nullopt;
  long long points = 0;
  const char* end = kept.data() + kept.size();
  const auto [at, ec] = std::from_chars(kept.data() + 11, end, points);
  // The number must reach the end of the text, so "12x" counts as no best.
  if (ec != std::errc() || at != end || points < 0) return std::nullopt;
  return points;
}

bool Daily::Record(std::string_view date, long long points) {
  if (!DayNumber(date) || points < 0) return false;
  // An equal score does not replace the best and writes nothing.
  if (const std::optional<long long> best = BestOf(date); best && *best >= points) return false;
  engine::Preferences::SetString(kBestKey, std::string(date) + " " + std::to_string(points));
  return true;
}
