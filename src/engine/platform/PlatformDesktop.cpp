// Desktop forms of the services that differ per platform.
#include "engine/platform/Storage.h"

namespace engine {

// A renamed file on a local disk is already where the next start reads it.
void FlushPersistentStorage() {}

}  // namespace engine
