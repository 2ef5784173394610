#include "engine/core/Log.h"

#include <cstdio>
#include <deque>
#include <fstream>

namespace engine {
namespace {

struct LogState {
  std::deque<Log::Entry> recent;
  std::string filePath;
  std::ofstream file;
  LogLevel stderrLevel = LogLevel::Info;
};

LogState& State() {
  static LogState s;
  return s;
}

const char* Name(LogLevel l) {
  switch (l) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

constexpr std::size_t kKeep = 512;

}  // namespace

void Log::Info(std::string_view m) { Write(LogLevel::Info, m); }
void Log::Warning(std::string_view m) { Write(LogLevel::Warning, m); }
void Log::Error(std::string_view m) { Write(LogLevel::Error, m); }

void Log::Write(LogLevel level, std::string_view message) {
  auto& s = State();
  if (static_cast<int>(level) >= static_cast<int>(s.stderrLevel)) {
    std::fprintf(stderr, "[%s] %.*s\n", Name(level), static_cast<int>(message.size()), message.data());
  }
  if (s.file.is_open()) {
    s.file << '[' << Name(level) << "] " << message << '\n';
    s.file.flush();
  }
  s.recent.push_back({level, std::string(message)});
  if (s.recent.size() > kKeep) s.recent.pop_front();
}

void Log::SetFile(const std::string& path) {
  auto& s = State();
  if (s.file.is_open()) s.file.close();
  s.filePath = path;
  if (!path.empty()) s.file.open(path, std::ios::app);
}

void Log::SetStderrLevel(LogLevel level) { State().stderrLevel = level; }

std::vector<Log::Entry> Log::Recent() {
  auto& s = State();
  return {s.recent.begin(), s.recent.end()};
}

bool Log::Contains(LogLevel level, std::string_view message) {
  for (const auto& e : State().recent) {
    if (e.level == level && e.message == message) return true;
  }
  return false;
}

void Log::ClearRecent() { State().recent.clear(); }

}  // namespace engine
