// One game per data folder: an advisory lock on the folder itself, held until
// the process ends, so two games never replace each other's saves. Nothing
// planted at, or deleted from, a name inside the folder can undo it.
#pragma once

#include <string>

namespace engine {

class DataFolderLock {
 public:
  enum class Outcome { Held, InUse, Failed };
  // Locks `folder` without waiting. InUse when another game holds it; Failed
  // (reason in `error`) when no lock can be had there.
  static Outcome Acquire(const std::string& folder, std::string& error);
  static bool Held();
  // Lets go (tests, or a process that changes folders).
  static void Release();
};

}  // namespace engine
