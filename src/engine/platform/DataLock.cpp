/*
 * Holds an exclusive advisory flock on tower.lock in the data folder through one process-wide
 * descriptor: Acquire stores it only on success, and closing it in Release gives up the lock.
 */
#include "engine/platform/DataLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {
namespace {
int& LockFd() {
  static int fd = -1;
  return fd;
}
}  // namespace

DataFolderLock::Outcome DataFolderLock::Acquire(const std::string& folder, std::string& error) {
  // Must come first: flock treats a second open of the same file as a rival, so re-acquiring the
  // same folder would return InUse.
  Release();
  const std::string path = folder + "/tower.lock";
  int fd = -1;
  // The second pass retries after a link was removed; other open errors stop at once.
  for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    // A link planted under the name is removed (never followed) and the real file made.
    if (fd < 0 && errno == ELOOP) ::unlink(path.c_str());
    else if (fd < 0) break;
  }
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return Outcome::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = path + " is not a regular file";
    return Outcome::Failed;
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Saved because close may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Outcome::InUse;
    error = "cannot lock " + path + ": " + std::strerror(err);
    return Outcome::Failed;
  }
  LockFd() = fd;
  return Outcome::Held;
}

bool DataFolderLock::Held() { return LockFd() >= 0; }

void DataFolderLock::Release() {
  if (LockFd() < 0) return;
  ::close(LockFd());
  LockFd() = -1;
}

}  // namespace engine
