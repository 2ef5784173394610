// Desktop forms of the services that differ per platform.
#include "engine/platform/PlayerLanguage.h"
#include "engine/platform/Storage.h"
#include "engine/text/Language.h"

namespace engine {

// The data folder is a plain folder on a disk: its files are there already.
void MountPersistentStorage(const std::string&, void (*ready)(StoredData)) { ready(StoredData::Kept); }

// A renamed file on a local disk is already where the next start reads it.
void FlushPersistentStorage() {}

// A disk does not throw files away to make room.
void AskToKeepStorage() {}

std::string PlayerLanguage(std::string_view override) { return ChooseLanguage(override, ReadLocaleEnvironment()); }

}  // namespace engine
