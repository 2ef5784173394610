// One game per data folder: an advisory lock on a file in the folder, held
// until the process ends, so two games never replace each other's saves.
#pragma once

#include <string>

namespace engine {

class DataFolderLock {
 public:
  enum class Outcome { Held, InUse, Failed };
  // Takes the lock on folder + "/tower.lock" without waiting. InUse when
  // another game holds it; Failed (reason in `error`) when it cannot be taken.
  static Outcome Acquire(const std::string& folder, std::string& error);
  static bool Held();
  // Lets go (tests, or a process that changes folders).
  static void Release();
};

}  // namespace engine
