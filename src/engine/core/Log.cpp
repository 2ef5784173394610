#include "engine/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>

namespace engine {
namespace {

struct LogState {
  std::deque<Log::Entry> recent;
  std::string filePath;
  int fd = -1;
  long long fileBytes = 0;  // the file's size as this process left it
  LogLevel stderrLevel = LogLevel::Info;
};

LogState& State() {
  static LogState s;
  return s;
}

const char* Name(LogLevel l) {
  switch (l) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

constexpr std::size_t kKeep = 512;

// "2026-12-23 22:03:37.123" in local time.
std::string TimeStamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  ::localtime_r(&t, &local);
  char buf[40];
  const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  std::snprintf(buf + n, sizeof buf - n, ".%03d", static_cast<int>(ms));
  return buf;
}

// One entry is one line, whatever the message holds.
std::string OneLine(std::string_view message) {
  std::string out;
  out.reserve(message.size());
  for (char c : message) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

// Appends only to a plain file of our own with no other name: a link or a
// hard link planted under the log's name must not carry lines elsewhere.
int OpenLogFile(const std::string& path, std::string& problem) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    problem = std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) {
    problem = "it is not a plain file of this user";
    ::close(fd);
    return -1;
  }
  return fd;
}

// The file moves to its ".1" name and a new one starts. Where it cannot move
// (the old name is a folder, say), it starts again empty, so the cap holds.
void Rotate(LogState& s) {
  ::close(s.fd);
  s.fd = -1;
  s.fileBytes = 0;
  const std::string old = s.filePath + ".1";
  if (std::rename(s.filePath.c_str(), old.c_str()) != 0) {
    std::fprintf(stderr, "[warning] could not move the log file to %s: %s; starting it afresh\n", old.c_str(),
                 std::strerror(errno));
    std::string problem;
    const int fd = OpenLogFile(s.filePath, problem);
    if (fd >= 0 && ::ftruncate(fd, 0) == 0)
      s.fd = fd;
    else if (fd >= 0)
      ::close(fd);
    return;
  }
  std::string problem;
  s.fd = OpenLogFile(s.filePath, problem);
  if (s.fd < 0)
    std::fprintf(stderr, "[warning] not writing the log file %s: %s\n", s.filePath.c_str(), problem.c_str());
}

}  // namespace

void Log::Info(std::string_view m) { Write(LogLevel::Info, m); }
void Log::Warning(std::string_view m) { Write(LogLevel::Warning, m); }
void Log::Error(std::string_view m) { Write(LogLevel::Error, m); }

void Log::Write(LogLevel level, std::string_view message) {
  auto& s = State();
  const std::string text = OneLine(message);
  if (static_cast<int>(level) >= static_cast<int>(s.stderrLevel)) {
    std::fprintf(stderr, "[%s] %s\n", Name(level), text.c_str());
  }
  if (s.fd >= 0) {
    // One write per line, so lines from one append never interleave.
    std::string line = TimeStamp() + " [" + Name(level) + "] " + text + '\n';
    if (static_cast<long long>(line.size()) > Log::kMaxFileBytes) {
      line.resize(static_cast<std::size_t>(Log::kMaxFileBytes) - 16);
      line += "... (cut)\n";
    }
    if (s.fileBytes + static_cast<long long>(line.size()) > Log::kMaxFileBytes) Rotate(s);
    std::size_t done = 0;
    while (s.fd >= 0 && done < line.size()) {
      const ssize_t n = ::write(s.fd, line.data() + done, line.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    s.fileBytes += static_cast<long long>(done);
  }
  s.recent.push_back({level, std::string(message)});
  if (s.recent.size() > kKeep) s.recent.pop_front();
}

void Log::SetFile(const std::string& path) {
  auto& s = State();
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  s.filePath = path;
  if (path.empty()) return;
  std::string problem;
  s.fd = OpenLogFile(path, problem);
  s.fileBytes = 0;
  struct stat st {};
  if (s.fd >= 0 && ::fstat(s.fd, &st) == 0) s.fileBytes = st.st_size;
  if (s.fd < 0) Warning("not writing the log file " + path + ": " + problem);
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
