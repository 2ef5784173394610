// Desktop forms of the services that differ per platform.
#include "engine/platform/FileTransfer.h"
#include "engine/platform/Storage.h"

namespace engine {

// A renamed file on a local disk is already where the next start reads it.
void FlushPersistentStorage() {}

}  // namespace engine

namespace engine {

// Desktop players copy the save file in the data folder themselves.
bool FileTransfer::Available() { return false; }
bool FileTransfer::Offer(const std::string&, std::span<const std::uint8_t>) { return false; }
void FileTransfer::Pick(Picked) {}

}  // namespace engine
