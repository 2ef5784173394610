// Desktop form of moving a save between the player's files and the game.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/FileTransfer.h"

// Exports a save by finding the player's folder and creating a file there under a name that is not
// yet taken. DownloadFolder asks a child process first and falls back to $HOME, and WriteNewFile
// tries numbered names until one can be created. Offer joins the two, logs a failure and leaves
// the resulting path in offeredPath.
extern char** environ;

namespace engine {
namespace {

// Only an absolute path counts, so an empty or relative answer is turned down instead of being
// resolved against the working directory.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && path.front() == '/' && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The first line `xdg-user-dir DOWNLOAD` prints, or nothing. Its arguments
// are fixed and no shell reads them.
std::optional<std::string> AskXdgUserDir() {
  int out[2];
  // Close-on-exec keeps the child from inheriting the pipe's own descriptors; the copy that dup2
  // makes as its stdout does not carry the flag.
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char program[] = "xdg-user-dir";
  char which[] = "DOWNLOAD";
  char* argv[] = {program, which, nullptr};
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  if (spawned == 0) {
    char buf[4096];
    // A read returns 0 only when no write end is open, so the parent's own copy has to be closed
    // before this loop.
    for (ssize_t n; text.size() < 65536 && (n = ::read(out[0], buf, sizeof buf)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      text.append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(out[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  // Waits even when the output turns out to be useless, so that the child does not remain as a
  // zombie.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  text = text.substr(0, text.find('\n'));
  return text;
}

}  // namespace

std::optional<std::string> DownloadFolder() {
  if (std::optional<std::string> asked = AskXdgUserDir(); asked && IsFolder(*asked)) return asked;
  if (const char* home = std::getenv("HOME"); home && IsFolder(home)) return std::string(home);
  return std::nullopt;
}

std::optional<std::string> WriteNewFile(const std::string& folder, const std::string& name,
                                        std::span<const std::uint8_t> bytes, std::string& error) {
  // "save.dat" goes on to "save-2.dat". A leading dot starts no extension, so ".save" becomes
  // ".save-2".
  const std::size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
  for (int n = 1; n <= 999; ++n) {
    const std::string path = folder + "/" + (n == 1 ? name : stem + "-" + std::to_string(n) + ext);
    // O_EXCL checks and creates in one step: a file that appears at the last moment gives EEXIST,
    // and the next number is tried.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      error = path + ": " + std::strerror(errno);
      return std::nullopt;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    const bool written = done == bytes.size() && ::fsync(fd) == 0;
    // close may change errno, so the reason for a failed write or fsync is kept first.
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
      error = path + ": " + std::strerror(written ? errno : writeErrno);
      ::unlink(path.c_str());  // ours: made just now with O_EXCL
      return std::nullopt;
    }
    return path;
  }
  error = "every name like " + name + " is taken in " + folder;
  return std::nullopt;
}

bool FileTransfer::Available() { return true; }

bool FileTransfer::Offer(const std::string& name, std::span<const std::uint8_t> bytes) {
  // Cleared first, so a failed export cannot leave the path of an earlier one.
  offeredPath.clear();
  const std::optional<std::string> folder = DownloadFolder();
  if (!folder) {
    Log::Error("no download folder to export into (xdg-user-dir DOWNLOAD and $HOME name none)");
    return false;
  }
  std::string error;
  const std::optional<std::string> path = WriteNewFile(*folder, name, bytes, error);
  if (!path) {
    Log::Error("could not write the export: " + error);
    return false;
  }
  offeredPath = *path;
  return true;
}

// The desktop picks by drop; the lobby takes dropped files whether asked or not.
void FileTransfer::Pick(Picked) { pickHint = "Drop a save file onto this window to import it"; }

}  // namespace engine
