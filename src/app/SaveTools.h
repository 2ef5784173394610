// Headless tools around the save file, for crash tests and for checking a
// player's file: a loop that keeps saving, and a load check.
#pragma once

#include "app/Flags.h"

namespace app {

// Brings the record up as the lobby does (first run or load), then changes it
// and saves it options.saveLoop times, or until stopped when that is 0. Prints
// one line once the first of its saves is on disk, and nothing per save.
// Returns the exit code: 0, or 1 when a save fails.
int RunSaveLoop(const Options& options);

// Loads the save file. 0 with a line on stdout when it loads; 3 with the
// reason on stderr when it does not (also when there is no file).
int CheckSave();

}  // namespace app
