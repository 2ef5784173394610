// The lobby's behaviour class, here with the class-wide record and the save
// file operations the whole game uses, and the lobby's start button.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/platform/Notice.h"
#include "engine/text/Language.h"
#include "persistence/GameDatas.h"
#include "persistence/NrbfFormatter.h"
#include "persistence/RecordMembers.h"

// What the latest save or load did with the file; kept for error reports.
struct SaveFileStream {
  enum class Mode { None, Read, Write };
  std::string path;
  Mode mode = Mode::None;
  std::size_t bytes = 0;  // written or read
  std::string error;      // empty when the call succeeded
};

class MenueMain : public engine::BehaviourOf<MenueMain> {
 public:
  // The kinds of item on offer, each with the record's fields for it and its count.
  using ItemKinds = std::span<const savedrecord::ItemKind>;

  // The one live record; absent until the lobby builds or loads it.
  inline static std::shared_ptr<Assets::GameDatas> gameData;
  inline static const NrbfFormatter formatter{};
  inline static SaveFileStream filestream;

  // Set by LoadOrRecover when the stored progress could not be used, so the lobby can tell the player.
  inline static bool recoveredFromUnreadableSave = false;
  inline static std::string unreadableSaveReason;
  // Set when a save file that could not be read could not be set aside
  // either: it may be the only copy of the player's progress, so nothing is
  // saved over it for the rest of the session.
  inline static bool savesBlocked = false;
  // Set while the latest save of the record failed: the record in memory
  // holds more than the file, so the lobby keeps it instead of reading the
  // file again, and the next save that succeeds writes all of it.
  inline static bool unsavedChanges = false;

  inline static const std::string kKeptAsItIsNotice = engine::TrLater(
      "Your saved progress could not be read and is kept as it is; progress of this session will not be saved");
  // The same text as engine::Notice::kSaveFailed, marked here for the catalogues.
  static constexpr const char* kSaveFailedNotice = engine::TrLater("Your progress could not be saved: ");

  // A save file is well under a kilobyte; reading stops here, and the writer
  // refuses a record larger than this, so that every file it writes loads.
  static constexpr std::size_t kMaxSaveBytes = 1u << 20;

  static std::string SavePath();

  // Writes gameData to the save file. On failure (logged, and on screen until
  // a later save succeeds) the previous file stays as it was and the record in
  // memory keeps its changes (unsavedChanges).
  static bool SaveData();
  // Reads the save file; nullptr (logged, reason in filestream.error) when it
  // is missing, unreadable or not a plain file. Does not install the record.
  static std::shared_ptr<Assets::GameDatas> LoadData();

  // A first run's record: 100 gold, item 0 of every kind owned and selected, nothing switched on.
  static std::shared_ptr<Assets::GameDatas> NewFirstRunRecord(ItemKinds kinds);
  // Makes a loaded record safe to index with the current catalogue: short or
  // absent flag arrays grow with false, item 0 of each kind is owned (it is
  // free), selections out of range fall back to 0, an absent effect list
  // becomes empty. Returns whether anything changed.
  static bool Reconcile(Assets::GameDatas& data, ItemKinds kinds);
  // The lobby's load step: installs the stored record, or, when it cannot be
  // read, keeps the bad file beside it under a new name and installs a fresh
  // first-run record, saved. When the bad file cannot be moved, saves stop for
  // the session (savesBlocked) and the record lives in memory only; later
  // calls keep that record. Never leaves gameData absent.
  static std::shared_ptr<Assets::GameDatas> LoadOrRecover(ItemKinds kinds);
  // Brings up the one record as the lobby does. A present save file is the
  // truth about whether the player has played: with the preference "game"
  // absent or unreadable it is loaded (and the key written again), and only
  // without one is it a first run. An explicit "0" starts afresh, but keeps
  // the old file under a new name first. A record whose latest save failed is
  // kept as it is (and saved again). Returns true when it was a first run.
  static bool EnsureRecord(ItemKinds kinds);
  // The kinds of the latest EnsureRecord or LoadOrRecover (absent before),
  // for fitting a record loaded elsewhere.
  inline static std::optional<std::vector<savedrecord::ItemKind>> catalogue;

  // Bound to the lobby's start button: loads the round. Saves nothing, since
  // every change made in the lobby was saved when it was made.
  void StartGame();

  // Back to the state of a new process (tests).
  static void ResetClassState();
};
