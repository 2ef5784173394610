// Browser forms of the services that differ per platform. The data folder is
// an in-memory file system mirrored to IndexedDB; nothing reaches IndexedDB
// until it is synced, so every replaced file asks for a sync.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Announce.h"
#include "engine/platform/FileTransfer.h"
#include "engine/platform/Notice.h"
#include "engine/platform/PlayerLanguage.h"
#include "engine/platform/Storage.h"
#include "engine/text/Language.h"

namespace engine {
namespace {

void (*storageReady)(StoredData) = nullptr;

// The failed-save notice while it is the storage's: a later sync that works clears it, and nothing else.
std::string& OwnNotice() {
  static std::string text;
  return text;
}

// The language is chosen by now: the canvas is named in it, and the page says
// which language it speaks.
void NameThePage() {
  std::string lang = CurrentLanguage();
  std::replace(lang.begin(), lang.end(), '_', '-');
  // clang-format off
  EM_ASM(
      {
        if (typeof document === 'undefined') return;
        var canvas = document.getElementById('canvas');
        if (canvas) canvas.setAttribute('aria-label', UTF8ToString($0));
        document.documentElement.lang = UTF8ToString($1);
      },
      Tr("Tower, a block-stacking game"), lang.c_str());
  // clang-format on
}

}  // namespace
}  // namespace engine

// Reads every stored entry itself (the file system's own populate answers at
// its first bad entry, before the others are in), brings each one in on its
// own, and keeps the raw value of any that cannot be brought back in a
// database of its own: the next sync removes from storage what the folder
// lacks. Answers through tower_storage_mounted: 1 when the storage is kept, 0
// when there is none, 2 when it is there but must not be written this session.
// JavaScript, left as written:
// clang-format off
EM_JS(void, TowerMountStorage, (const char* folderPtr), {
  var dir = UTF8ToString(folderPtr);
  FS.mkdir(dir);
  var s = Module.towerStorage = {kept: false, busy: false, again: false, done: 0, failed: "", gen: 0, idle: []};
  var answered = false;
  var answer = function(state, why) {
    if (answered) return;
    answered = true;
    if (state === 0) {
      try { FS.unmount(dir); } catch (e) {}
      console.warn('tower: progress is kept only while the page is open: ' + why);
    } else if (state === 2) {
      console.warn('tower: nothing is written to the stored data in this session: ' + why);
    }
    s.kept = state === 1;
    _tower_storage_mounted(state);
  };
  var idb = null;
  try { idb = typeof indexedDB === 'undefined' ? null : indexedDB; } catch (e) {}
  if (!idb) return answer(0, 'this browser gives the page no IndexedDB');
  try {
    FS.mount(IDBFS, {}, dir);
  } catch (e) {
    return answer(0, 'the stored files cannot be mounted: ' + e);
  }
  // A storage that never answers (a stuck upgrade, a broken profile) must not hold the start for ever.
  setTimeout(function() { answer(0, 'IndexedDB did not answer within 5 s'); }, 5000);
  IDBFS.getDB(dir, function(err, db) {
    if (err || !db) return answer(0, 'IndexedDB cannot be opened: ' + err);
    var entries = [];
    try {
      var tx = db.transaction([IDBFS.DB_STORE_NAME], 'readonly');
      tx.objectStore(IDBFS.DB_STORE_NAME).openCursor().onsuccess = function(e) {
        var cursor = e.target.result;
        if (!cursor) return;
        entries.push({path: String(cursor.key), value: cursor.value});
        cursor.continue();
      };
      tx.onerror = function(e) {
        e.preventDefault();
        answer(0, 'the stored files cannot be read: ' + (tx.error || e));
      };
      tx.oncomplete = function() { bringIn(entries); };
    } catch (e) {
      answer(0, 'the stored files cannot be read: ' + e);
    }
  });
  var bringIn = function(entries) {
    if (answered) return;
    // Folders before the files inside them.
    entries.sort(function(a, b) { return a.path < b.path ? -1 : a.path > b.path ? 1 : 0; });
    var skipped = [];
    entries.forEach(function(entry) {
      var why = null;
      if (entry.path.indexOf(dir + '/') !== 0) why = 'it lies outside ' + dir;
      else if (!entry.value || typeof entry.value.mode !== 'number') why = 'it is no file entry';
      if (!why) {
        IDBFS.storeLocalEntry(entry.path, entry.value, function(e) { if (e) why = String(e && (e.message || e.code || e)); });
      }
      if (why) {
        console.warn('tower: a stored entry could not be brought back and is skipped: ' + entry.path + ' (' + why + ')');
        skipped.push({path: entry.path, value: entry.value, why: why, when: Date.now()});
      }
    });
    if (!skipped.length) return answer(1);
    var kept = null;
    try { kept = idb.open('tower-set-aside', 1); } catch (e) {}
    if (!kept) return answer(2, 'the skipped entries cannot be kept aside');
    kept.onupgradeneeded = function() { kept.result.createObjectStore('entries'); };
    kept.onerror = function(e) {
      e.preventDefault();
      answer(2, 'the skipped entries cannot be kept aside: ' + kept.error);
    };
    kept.onsuccess = function() {
      try {
        var tx = kept.result.transaction(['entries'], 'readwrite');
        skipped.forEach(function(k) { tx.objectStore('entries').put(k, k.path + '@' + k.when); });
        tx.oncomplete = function() {
          console.warn('tower: ' + skipped.length + ' skipped entr' + (skipped.length === 1 ? 'y is' : 'ies are') +
                       ' kept in the database "tower-set-aside"');
          kept.result.close();
          answer(1);
        };
        tx.onerror = function(e) {
          e.preventDefault();
          answer(2, 'the skipped entries cannot be kept aside: ' + tx.error);
        };
      } catch (e) {
        answer(2, 'the skipped entries cannot be kept aside: ' + e);
      }
    };
  };
});
// clang-format on

// Syncs may not overlap: one asked for while another runs is folded into a
// single follow-up, which then carries every change made in the meantime. A
// sync that has not answered within 5 s counts as failed, so nothing stays
// busy; its late answer is ignored.
// JavaScript, left as written:
// clang-format off
EM_JS(void, TowerSyncStorage, (), {
  var s = Module.towerStorage;
  if (!s || !s.kept) return;
  if (s.busy) {
    s.again = true;
    return;
  }
  s.busy = true;
  var gen = ++s.gen;
  var finished = function(err) {
    if (gen !== s.gen) return;
    ++s.gen;
    clearTimeout(timer);
    if (err) {
      s.failed = String(err && (err.message || err.name || err)) || 'unknown error';
      console.warn('tower: storage sync failed: ' + s.failed);
    } else {
      s.failed = "";
      s.done++;
    }
    var failedText = s.failed;
    var ptr = _malloc(lengthBytesUTF8(failedText) + 1);
    stringToUTF8(failedText, ptr, lengthBytesUTF8(failedText) + 1);
    _tower_storage_synced(err ? 0 : 1, ptr);
    _free(ptr);
    s.busy = false;
    if (s.again) {
      s.again = false;
      setTimeout(function() { _tower_storage_sync(); }, 0);
      return;
    }
    var idle = s.idle;
    s.idle = [];
    idle.forEach(function(f) { f(); });
  };
  var timer = setTimeout(function() { finished(new Error("the browser's storage did not answer within 5 s")); }, 5000);
  try {
    FS.syncfs(false, finished);
  } catch (e) {
    finished(e);
  }
});
// clang-format on

// The browser's reduced-motion wish, at once and on every change, and what
// the game made of it for the page's tests.
// JavaScript, left as written:
// clang-format off
EM_JS(void, TowerWatchMotion, (), {
  var query = typeof matchMedia === 'function' ? matchMedia('(prefers-reduced-motion: reduce)') : null;
  _tower_motion_wish(query && query.matches ? 1 : 0);
  Module.towerMotion = function() { return {reduced: !!_tower_motion_reduced(), shakes: _tower_motion_shakes()}; };
  if (!query) return;
  var changed = function(e) { _tower_motion_wish(e.matches ? 1 : 0); };
  if (query.addEventListener) query.addEventListener('change', changed); else if (query.addListener) query.addListener(changed);
});
// clang-format on

// JavaScript, left as written:
// clang-format off
EM_JS(void, TowerAskToKeepStorage, (), {
  if (!navigator.storage || !navigator.storage.persist) {
    console.log('tower: this browser cannot be asked to keep the stored data');
    return;
  }
  navigator.storage.persist().then(
      function(granted) {
        console.log('tower: asked the browser to keep the stored data: ' + (granted ? 'granted' : 'not granted'));
      },
      function(e) { console.warn('tower: asking the browser to keep the stored data failed: ' + e); });
});
// clang-format on

namespace engine {

void MountPersistentStorage(const std::string& folder, void (*ready)(StoredData)) {
  storageReady = ready;
  TowerMountStorage(folder.c_str());
}

void FlushPersistentStorage() { TowerSyncStorage(); }

void AskToKeepStorage() {
  static bool asked = false;
  if (asked) return;
  asked = true;
  TowerAskToKeepStorage();
}

// navigator.languages, most wanted first ("de-DE", "de", "en"); tags hold no commas.
// The notice of engine/platform/Storage.h, marked here for the catalogues; it is shown through Tr.
[[maybe_unused]] constexpr const char* kStorageNotKeptText =
    TrLater("Progress can't be kept in this browser (private browsing or storage turned off)");

std::string PlayerLanguage(std::string_view override) {
  const std::string joined = emscripten_run_script_string(
      "(navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ''])"
      ".join(',')");
  std::vector<std::string> tags;
  for (std::size_t at = 0; at <= joined.size();) {
    const std::size_t comma = std::min(joined.find(',', at), joined.size());
    tags.push_back(joined.substr(at, comma - at));
    at = comma + 1;
  }
  return ChooseBrowserLanguage(override, tags);
}

}  // namespace engine

extern "C" {

EMSCRIPTEN_KEEPALIVE void tower_storage_mounted(int state) {
  // The preferences are readable from here on, so the system's reduced-motion
  // wish can meet the stored switch: now, and on every change of it.
  TowerWatchMotion();
  if (state == 2) {
    // Stored entries that could not be kept aside: a sync would remove them for good.
    EM_ASM(Module.towerStorage.kept = false);
    engine::OwnNotice() = std::string(engine::Tr(engine::Notice::kSaveFailed)) +
                          engine::Tr("the browser's storage holds files this game cannot read");
    engine::Notice::Set(engine::OwnNotice());
    engine::announce::Say(engine::OwnNotice());
  }
  if (engine::storageReady) engine::storageReady(state == 0 ? engine::StoredData::NotKept : engine::StoredData::Kept);
  engine::NameThePage();
}

EMSCRIPTEN_KEEPALIVE void tower_storage_synced(int ok, const char* why) {
  using engine::Notice;
  std::string& own = engine::OwnNotice();
  if (ok) {
    if (!own.empty() && Notice::Current() == own) Notice::Clear();
    own.clear();
    return;
  }
  engine::Log::Error(std::string("could not keep the game in the browser's storage: ") + why);
  // Another notice (the game is playing in another tab, ...) says more.
  if (!Notice::Current().empty() && Notice::Current() != own) return;
  own = std::string(engine::Tr(Notice::kSaveFailed)) + why;
  Notice::Set(own);
  engine::announce::Say(own);
}

EMSCRIPTEN_KEEPALIVE void tower_storage_sync() { engine::FlushPersistentStorage(); }

}  // extern "C"

namespace engine {
namespace {

// The largest file the save reader takes (MenueMain::kMaxSaveBytes): a bigger
// pick is refused before any of it is read.
constexpr double kMaxPickBytes = 1 << 20;

FileTransfer::Picked& PendingPick() {
  static FileTransfer::Picked picked;
  return picked;
}

}  // namespace

bool FileTransfer::Available() { return true; }

// clang-format off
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
// clang-format on

// The chooser opens from the click that led here (browsers allow that for a
// few seconds); the file's bytes come back through tower_file_picked. The
// file's size is checked before anything of it is read.
void FileTransfer::Pick(Picked picked) {
  PendingPick() = std::move(picked);
  // clang-format off
  EM_ASM(
      {
        var limit = $0;
        var input = document.createElement('input');
        input.type = 'file';
        input.accept = '.dat,application/octet-stream';
        input.style.display = 'none';
        input.addEventListener('change', function() {
          var file = input.files && input.files[0];
          input.remove();
          if (!file) return;
          if (file.size > limit) {
            _tower_file_too_large(file.size);
            return;
          }
          file.arrayBuffer().then(
              function(buffer) {
                var bytes = new Uint8Array(buffer);
                var ptr = _malloc(Math.max(bytes.length, 1));
                HEAPU8.set(bytes, ptr);
                _tower_file_picked(ptr, bytes.length);
                _free(ptr);
              },
              function(e) { console.warn('tower: the picked file cannot be read: ' + e); });
        });
        document.body.appendChild(input);
        input.click();
      },
      kMaxPickBytes);
  // clang-format on
}

}  // namespace engine

extern "C" {

EMSCRIPTEN_KEEPALIVE void tower_file_picked(const std::uint8_t* data, std::size_t size) {
  engine::FileTransfer::Picked picked = std::move(engine::PendingPick());
  engine::PendingPick() = nullptr;
  if (picked) picked(std::vector<std::uint8_t>(data, data + size));
}

EMSCRIPTEN_KEEPALIVE void tower_file_too_large(double size) {
  engine::PendingPick() = nullptr;
  engine::Log::Error("refused to import a file of " + std::to_string(static_cast<long long>(size)) +
                     " bytes: a save file is never larger than " +
                     std::to_string(static_cast<long long>(engine::kMaxPickBytes)));
  engine::Notice::Set(engine::Tr("That file is far too large to be a save file; nothing was changed."));
}

}  // extern "C"
