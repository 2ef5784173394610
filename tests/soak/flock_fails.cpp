// Loaded before the game (LD_PRELOAD) to stand for a file system without locks.
#include <sys/file.h>

#include <cerrno>

extern "C" int flock(int, int) {
  errno = ENOLCK;
  return -1;
}
