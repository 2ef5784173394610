// The daily tower: one seed per UTC day, the same for every player, and the
// day's best kept in the preferences.
//
// The seed of a day: d = the number of days from 1970-01-01 to the date
// (proleptic Gregorian calendar), x = d + 0x746F776572646179 modulo 2^64,
// then the seed is x ^ (x >> 30), times 0xBF58476D1CE4E5B9, ^ (>> 27), times
// 0x94D049BB133111EB, ^ (>> 31), all modulo 2^64. It must never change: a
// player and a friend compare the same day's tower.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct SessionState;

class Daily {
 public:
  // Days since 1970-01-01 of a "YYYY-MM-DD" date (years 1970 to 9999);
  // nothing for anything else, such as a 29 February outside a leap year.
  static std::optional<std::int64_t> DayNumber(std::string_view date);
  static std::optional<std::uint64_t> SeedOf(std::string_view date);
  // Today's date in UTC, "YYYY-MM-DD"; the session's daily.todayOverride when
  // it is set (tests, screenshots).
  static std::string Today(const SessionState& session);

  // The best points of `date`, kept under kBestKey as "YYYY-MM-DD points";
  // nothing when the kept best is of another day, or there is none.
  static std::optional<long long> BestOf(std::string_view date);
  // Keeps `points` as the day's best when it beats it (a best of another day
  // is replaced); true when it did.
  static bool Record(std::string_view date, long long points);
  static constexpr const char* kBestKey = "dailyBest";
};
