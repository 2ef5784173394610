/*
 * Moves a file out of the way under a fresh, dated name without overwriting anything. SetAside
 * builds candidate names and RenameNoReplace tries each in one step, so no separate existence test
 * can go stale in between.
 */
#include "persistence/SaveFile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "engine/platform/SafeFile.h"
#include "engine/platform/Storage.h"

namespace persistence {
namespace {

std::string Describe(const std::string& what, const std::string& path, int err) {
  return what + " " + path + ": " + std::strerror(err);
}

// Moves without replacing: a hard link fails on an existing name, then the old name goes.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Only a file system or kernel that does not know the flag gets the fallback; other errors, a
  // taken name included, go straight back to SetAside.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

std::optional<std::string> SetAside(const std::string& path, const std::string& suffix, std::string& error) {
  if (engine::DataWrites::Blocked()) {
    error = engine::DataWrites::Reason();
    return std::nullopt;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &local);
  const std::string base = path + suffix + stamp;
  // The first try has no number. A second file set aside within the same second gets "-1", the
  // next "-2".
  for (int n = 0; n < 1000; ++n) {
    const std::string target = n == 0 ? base : base + "-" + std::to_string(n);
    const int err = RenameNoReplace(path, target);
    if (err == 0) {
      engine::FlushPersistentStorage();
      return target;
    }
    // Only a taken name is worth another number; any other error would come back for each of them.
    if (err != EEXIST) {
      error = Describe("cannot rename " + path + " to", target, err);
      return std::nullopt;
    }
  }
  error = "no free name to keep " + path + " under";
  return std::nullopt;
}

}  // namespace persistence
