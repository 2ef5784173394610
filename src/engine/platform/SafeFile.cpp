/*
 * Reads and replaces whole files through POSIX calls, reporting failure as text instead of
 * throwing it. A replacement goes through a temp file in the target's own folder, and the steps
 * run in a fixed order: write, fsync, close, rename, fsync the folder, then flush the platform's
 * storage. A process-wide block, checked first, turns every replacement away. The temp names made
 * here are also the pattern the stale-file sweep matches, so the two must change together.
 */
#include "engine/platform/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "engine/platform/Storage.h"

namespace engine {
namespace {

std::string Describe(const std::string& what, const std::string& path, int err) {
  return what + " " + path + ": " + std::strerror(err);
}

// "/a/b.dat" gives "/a", "/b.dat" gives "/", and a bare "b.dat" gives ".", so the result can
// always be passed to open().
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// write() may take only part of the bytes, so this carries on from where it stopped. On false,
// errno still holds the cause, which the caller reads straight away. An empty span succeeds at
// once and leaves an empty file.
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

// The files the game replaces in its data folder: only their temp names are
// ever ours to remove.
constexpr const char* kOwnFiles[] = {"data.dat", "prefs.txt"};

// Empty input is refused, so a name with a missing number, such as "data.dat.tmp--3", doesn't
// count as ours.
bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "<own file>.tmp" (older games) or "<own file>.tmp-<pid>-<n>", as ReplaceFile names them.
bool IsOwnTempName(std::string_view name) {
  for (std::string_view own : kOwnFiles) {
    if (name.substr(0, own.size()) != own) continue;
    std::string_view rest = name.substr(own.size());
    if (rest.substr(0, 4) != ".tmp") continue;
    rest.remove_prefix(4);
    if (rest.empty()) return true;
    if (rest.front() != '-') continue;
    rest.remove_prefix(1);
    const auto dash = rest.find('-');
    // For "data.dat.tmp-812-0" the rest is now "812-0", split into "812" and "0". A further dash,
    // as in "812-0-1", leaves "0-1" as the second part, which fails.
    if (dash != std::string_view::npos && AllDigits(rest.substr(0, dash)) && AllDigits(rest.substr(dash + 1)))
      return true;
  }
  return false;
}

struct WriteBlock {
  bool blocked = false;
  std::string reason;
};
WriteBlock& BlockState() {
  static WriteBlock b;
  return b;
}

}  // namespace

FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  FileRead out;
  // O_NONBLOCK: a FIFO planted under the name must not hang the start in open().
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Saved before any string is built, since those calls may change errno.
    const int err = errno;
    out.missing = err == ENOENT;
    if (out.missing) {
      out.error = "there is no file " + path;
    } else if (err == ELOOP) {
      out.error = path + " is a link, not a file";
    } else {
      out.error = Describe("cannot open", path, err);
    }
    return out;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    out.error = Describe("cannot inspect", path, errno);
  } else if (!S_ISREG(st.st_mode)) {
    out.error = path + (S_ISDIR(st.st_mode) ? " is a folder, not a file" : " is not a regular file");
  } else {
    out.fileSize = static_cast<std::uint64_t>(st.st_size);
    // Caps the memory used whatever the file's size. With maxBytes 100, a 250-byte file gives 100
    // bytes and a fileSize of 250, which is how a caller can tell that the content was cut.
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
  // A read that fails halfway hands out no partial content, though fileSize stays set.
  if (!out.error.empty()) out.bytes.clear();
  return out;
}

std::optional<std::string> ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (BlockState().blocked) return BlockState().reason;
  static std::atomic<unsigned> counter{0};
  const std::string stem = path + ".tmp-" + std::to_string(::getpid()) + "-";
  // The counter keeps two calls in one process from sharing a temp name, even on different
  // threads.
  const std::string tmp = stem + std::to_string(counter.fetch_add(1));
  int fd = -1;
  for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // Left by a killed game that had our pid, or planted: removed (a link is never followed), then made anew.
    if (fd < 0 && errno == EEXIST)
      ::unlink(tmp.c_str());
    else if (fd < 0)
      break;
  }
  if (fd < 0) return Describe("cannot create", tmp, errno);
  std::optional<std::string> error;
  if (!WriteAll(fd, bytes)) {
    error = Describe("cannot write", tmp, errno);
  } else if (::fsync(fd) != 0) {
    error = Describe("cannot flush", tmp, errno);
  }
  // close() can report a late write error, so it counts as a failure too, but an earlier error is
  // kept because it is nearer the cause.
  if (::close(fd) != 0 && !error) error = Describe("cannot close", tmp, errno);
  // Both names are in one folder, so rename() swaps the file in one step: a reader finds either
  // the old content or the new.
  if (!error && ::rename(tmp.c_str(), path.c_str()) != 0) error = Describe("cannot replace", path, errno);
  if (error) {
    ::unlink(tmp.c_str());
    return error;
  }
  // Without this the rename itself may not survive a power cut; the new file is in place either way.
  const int dfd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  // In the browser this only starts a sync, so success here doesn't yet mean the file has reached
  // IndexedDB.
  FlushPersistentStorage();
  return std::nullopt;
}

std::optional<std::string> ReplaceFile(const std::string& path, const std::string& text) {
  return ReplaceFile(path,
                     std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void RemoveStaleTemps(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  // This descriptor belongs to the directory stream and is closed by closedir().
  const int dfd = ::dirfd(dir);
  while (const dirent* e = ::readdir(dir)) {
    if (IsOwnTempName(e->d_name)) ::unlinkat(dfd, e->d_name, 0);  // a folder of that name stays
  }
  ::closedir(dir);
}

void DataWrites::Block(const std::string& reason) { BlockState() = {true, reason}; }
void DataWrites::Allow() { BlockState() = {}; }
bool DataWrites::Blocked() { return BlockState().blocked; }
const std::string& DataWrites::Reason() { return BlockState().reason; }

}  // namespace engine
