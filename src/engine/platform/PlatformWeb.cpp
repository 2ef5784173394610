// Browser forms of the services that differ per platform. The data folder is
// an in-memory file system mirrored to IndexedDB; nothing reaches IndexedDB
// until it is synced, so every replaced file asks for a sync.
#include <emscripten.h>

#include "engine/platform/Storage.h"

namespace engine {

// Syncs may not overlap: one asked for while another runs is folded into a
// single follow-up, which then carries every change made in the meantime.
void FlushPersistentStorage() {
  EM_ASM({
    var s = Module.towerStorage || (Module.towerStorage = {busy: false, again: false, done: 0});
    if (s.busy) {
      s.again = true;
      return;
    }
    s.busy = true;
    var finished = function(err) {
      if (err) console.warn('tower: storage sync failed: ' + err);
      if (s.again) {
        s.again = false;
        FS.syncfs(false, finished);
        return;
      }
      s.busy = false;
      s.done++;
    };
    FS.syncfs(false, finished);
  });
}

}  // namespace engine
