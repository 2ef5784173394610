// Browser forms of the services that differ per platform. The data folder is
// an in-memory file system mirrored to IndexedDB; nothing reaches IndexedDB
// until it is synced, so every replaced file asks for a sync.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "engine/platform/FileTransfer.h"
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

namespace engine {
namespace {

FileTransfer::Picked& PendingPick() {
  static FileTransfer::Picked picked;
  return picked;
}

}  // namespace

bool FileTransfer::Available() { return true; }

bool FileTransfer::Offer(const std::string& name, std::span<const std::uint8_t> bytes) {
  return EM_ASM_INT(
             {
               try {
                 var blob = new Blob([HEAPU8.slice($1, $1 + $2)], {type: 'application/octet-stream'});
                 var link = document.createElement('a');
                 link.href = URL.createObjectURL(blob);
                 link.download = UTF8ToString($0);
                 document.body.appendChild(link);
                 link.click();
                 link.remove();
                 setTimeout(function() { URL.revokeObjectURL(link.href); }, 60000);
                 return 1;
               } catch (e) {
                 console.warn('tower: cannot offer the file: ' + e);
                 return 0;
               }
             },
             name.c_str(), bytes.data(), bytes.size()) != 0;
}

// The chooser opens from the click that led here (browsers allow that for a
// few seconds); the file's bytes come back through tower_file_picked.
void FileTransfer::Pick(Picked picked) {
  PendingPick() = std::move(picked);
  EM_ASM({
    var input = document.createElement('input');
    input.type = 'file';
    input.accept = '.dat,application/octet-stream';
    input.style.display = 'none';
    input.addEventListener('change', function() {
      var file = input.files && input.files[0];
      input.remove();
      if (!file) return;
      file.arrayBuffer().then(function(buffer) {
        var bytes = new Uint8Array(buffer);
        var ptr = _malloc(Math.max(bytes.length, 1));
        HEAPU8.set(bytes, ptr);
        Module.ccall('tower_file_picked', null, ['number', 'number'], [ptr, bytes.length]);
        _free(ptr);
      });
    });
    document.body.appendChild(input);
    input.click();
  });
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void tower_file_picked(const std::uint8_t* data, std::size_t size) {
  engine::FileTransfer::Picked picked = std::move(engine::PendingPick());
  engine::PendingPick() = nullptr;
  if (picked) picked(std::vector<std::uint8_t>(data, data + size));
}
