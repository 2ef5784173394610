// Desktop form of moving a save between the player's files and the game.
#include "engine/platform/FileTransfer.h"

namespace engine {

// Desktop players copy the save file in the data folder themselves.
bool FileTransfer::Available() { return false; }
bool FileTransfer::Offer(const std::string&, std::span<const std::uint8_t>) { return false; }
void FileTransfer::Pick(Picked) {}

}  // namespace engine
