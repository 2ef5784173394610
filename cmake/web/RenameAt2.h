// The browser's C library lacks renameat2. Its file system is reached from one
// thread only, so "fail if the target exists, else rename" cannot race.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE 1

inline int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  if (fromDir != AT_FDCWD || toDir != AT_FDCWD || (flags & ~1u) != 0) {
    errno = EINVAL;
    return -1;
  }
  struct stat st;
  if ((flags & RENAME_NOREPLACE) != 0 && ::lstat(to, &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from, to);
}
#endif
