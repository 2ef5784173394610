// Where the platform keeps the data folder somewhere other than a plain disk
// (the browser's persistent storage), files replaced there only last once
// this has run. Called after every file the game replaces in the data folder.
#pragma once

namespace engine {

void FlushPersistentStorage();

}  // namespace engine
