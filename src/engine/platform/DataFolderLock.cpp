#include "engine/platform/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {
namespace {

struct Locks {
  int folder = -1;
  int legacy = -1;
};
Locks& Held_() {
  static Locks l;
  return l;
}

int TryLock(int fd) {
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

// Games before the folder lock held "tower.lock" in the folder; holding it as
// well keeps such a game out while this one runs. Only a plain file there
// counts: whatever else sits under the name is left alone, and the folder's
// own lock does the work.
enum class Legacy { Held, InUse, None };
Legacy LockLegacyFile(const std::string& folder, int& out) {
  const std::string path = folder + "/tower.lock";
  int fd = -1;
  for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    // A link planted under the name is removed (never followed) and the real file made.
    if (fd < 0 && errno == ELOOP)
      ::unlink(path.c_str());
    else if (fd < 0)
      break;
  }
  if (fd < 0) return Legacy::None;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Legacy::None;
  }
  const int err = TryLock(fd);
  if (err == 0) {
    out = fd;
    return Legacy::Held;
  }
  ::close(fd);
  return err == EWOULDBLOCK ? Legacy::InUse : Legacy::None;
}

}  // namespace

DataFolderLock::Outcome DataFolderLock::Acquire(const std::string& folder, std::string& error) {
  Release();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open the data folder " + folder + " to lock it: " + std::strerror(errno);
    return Outcome::Failed;
  }
  const int err = TryLock(fd);
  if (err != 0) {
    ::close(fd);
    if (err == EWOULDBLOCK) return Outcome::InUse;
    error = "cannot lock the data folder " + folder + ": " + std::strerror(err);
    return Outcome::Failed;
  }
  int legacy = -1;
  if (LockLegacyFile(folder, legacy) == Legacy::InUse) {
    ::close(fd);
    return Outcome::InUse;
  }
  Held_() = {fd, legacy};
  return Outcome::Held;
}

bool DataFolderLock::Held() { return Held_().folder >= 0; }

void DataFolderLock::Release() {
  Locks& l = Held_();
  if (l.legacy >= 0) ::close(l.legacy);
  if (l.folder >= 0) ::close(l.folder);
  l = {};
}

}  // namespace engine
