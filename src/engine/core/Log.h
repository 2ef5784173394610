// Error log: every entry is one line (line breaks in it are escaped) on stderr
// with its level, in a log file in the data folder with a time stamp too once
// one is set, and in a short in-memory history for tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  // Also append every line to this file (empty path: stderr only). Only a
  // plain file of this user with no other name is written; a link or anything
  // else under the name leaves the log on stderr (with a warning). A line
  // that would take the file past kMaxFileBytes first moves it to `path`.1
  // (replacing the one there) and starts it afresh, so the log never holds
  // more than twice that.
  static void SetFile(const std::string& path);
  static constexpr long long kMaxFileBytes = 1 << 20;
  // Lines below this level are not printed to stderr (still kept in memory).
  static void SetStderrLevel(LogLevel level);

  struct Entry {
    LogLevel level;
    std::string message;
  };
  // The most recent lines (at most a few hundred), oldest first.
  static std::vector<Entry> Recent();
  static bool Contains(LogLevel level, std::string_view message);
  static void ClearRecent();
};

}  // namespace engine
