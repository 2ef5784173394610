// Where the platform keeps the data folder somewhere other than a plain disk
// (the browser's persistent storage): bringing the stored files in before
// anything reads them, and making replaced files last. Plain folders on a
// disk need none of it, and there these calls do nothing.
#pragma once

#include <string>

namespace engine {

enum class StoredData {
  Kept,     // read in; replaced files are kept from now on
  NotKept,  // there is no lasting storage: the game plays, nothing outlasts the page
};

// Brings what the storage holds into `folder`, then calls ready() once every
// stored file is in or, where it cannot be, set aside and skipped (logged).
// Nothing in the folder may be read before ready() runs.
void MountPersistentStorage(const std::string& folder, void (*ready)(StoredData));

// Called after every file the game replaces in the data folder. A failure, or
// no answer within a few seconds, puts the failed-save notice up until a later
// flush succeeds.
void FlushPersistentStorage();

// Once the player has something to lose: asks the platform to spare the
// stored data when space runs short. Asked once per process; the answer is logged.
void AskToKeepStorage();

// The text for the player when nothing can be kept.
inline constexpr const char* kStorageNotKeptNotice =
    "Progress can't be kept in this browser (private browsing or storage turned off)";

}  // namespace engine
