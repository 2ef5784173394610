#include "persistence/SaveFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace persistence {
namespace {

std::string Describe(const std::string& what, const std::string& path, int err) {
  return what + " " + path + ": " + std::strerror(err);
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Moves without replacing: a hard link fails on an existing name, then the old name goes.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

std::optional<std::string> WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
  const std::string tmp = path + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Describe("cannot create", tmp, errno);
  std::optional<std::string> error;
  if (!WriteAll(fd, bytes)) {
    error = Describe("cannot write", tmp, errno);
  } else if (::fsync(fd) != 0) {
    error = Describe("cannot flush", tmp, errno);
  }
  if (::close(fd) != 0 && !error) error = Describe("cannot close", tmp, errno);
  if (!error && ::rename(tmp.c_str(), path.c_str()) != 0) error = Describe("cannot replace", path, errno);
  if (error) {
    ::unlink(tmp.c_str());
    return error;
  }
  // Without this the rename itself may not survive a power cut; the new file is in place either way.
  const std::string folder = FolderOf(path);
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return std::nullopt;
}

ReadOutcome ReadFilePrefix(const std::string& path, std::size_t maxBytes) {
  ReadOutcome out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    out.error = errno == ENOENT ? "there is no file " + path : Describe("cannot open", path, errno);
    return out;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    out.error = Describe("cannot inspect", path, errno);
  } else if (!S_ISREG(st.st_mode)) {
    out.error = path + " is not a regular file";
  } else {
    out.fileSize = static_cast<std::uint64_t>(st.st_size);
    out.bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(out.fileSize, maxBytes)));
    std::size_t done = 0;
    while (done < out.bytes.size()) {
      const ssize_t n = ::read(fd, out.bytes.data() + done, out.bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        out.error = Describe("cannot read", path, errno);
        break;
      }
      if (n == 0) break;  // shrank while we read
      done += static_cast<std::size_t>(n);
    }
    out.bytes.resize(done);
  }
  ::close(fd);
  if (!out.error.empty()) out.bytes.clear();
  return out;
}

std::optional<std::string> SetAside(const std::string& path, const std::string& suffix, std::string& error) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &local);
  const std::string base = path + suffix + stamp;
  for (int n = 0; n < 1000; ++n) {
    const std::string target = n == 0 ? base : base + "-" + std::to_string(n);
    const int err = RenameNoReplace(path, target);
    if (err == 0) return target;
    if (err != EEXIST) {
      error = Describe("cannot rename " + path + " to", target, err);
      return std::nullopt;
    }
  }
  error = "no free name to keep " + path + " under";
  return std::nullopt;
}

}  // namespace persistence
