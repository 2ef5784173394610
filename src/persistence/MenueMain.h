// The lobby's behaviour class, here with the class-wide record and the save
// file operations the whole game uses, and the lobby's start button.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "persistence/GameDatas.h"
#include "persistence/NrbfFormatter.h"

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
  // The one live record; absent until the lobby builds or loads it.
  inline static std::shared_ptr<Assets::GameDatas> gameData;
  inline static const NrbfFormatter formatter{};
  inline static SaveFileStream filestream;

  // Set by LoadOrRecover when the stored progress could not be used, so the lobby can tell the player.
  inline static bool recoveredFromUnreadableSave = false;
  inline static std::string unreadableSaveReason;

  // A save file is well under a kilobyte; reading stops here.
  static constexpr std::size_t kMaxSaveBytes = 1u << 20;

  static std::string SavePath();

  // Writes gameData to the save file. On failure (logged) the previous file
  // stays as it was and the record in memory keeps its changes.
  static bool SaveData();
  // Reads the save file; nullptr (logged, reason in filestream.error) when it
  // is missing or unreadable. Does not install the record.
  static std::shared_ptr<Assets::GameDatas> LoadData();

  // A first run's record: 100 gold, design 0 and background 0 owned, nothing switched on.
  static std::shared_ptr<Assets::GameDatas> NewFirstRunRecord(int designCount, int backgroundCount);
  // Makes a loaded record safe to index with the current catalogue: short or
  // absent flag arrays grow with false, selections out of range fall back to 0,
  // an absent effect list becomes empty. Returns whether anything changed.
  static bool Reconcile(Assets::GameDatas& data, int designCount, int backgroundCount);
  // The lobby's load step: installs the stored record, or, when it cannot be
  // read, keeps the bad file beside it under a new name and installs a fresh
  // first-run record, saved. Never leaves gameData absent.
  static std::shared_ptr<Assets::GameDatas> LoadOrRecover(int designCount, int backgroundCount);
  // Brings up the one record as the lobby does: a first run while the
  // preference "game" is absent or "0" (fresh record, saved, then the key set
  // to "1"), otherwise LoadOrRecover. Returns true when it was a first run.
  static bool EnsureRecord(int designCount, int backgroundCount);

  // Bound to the lobby's start button: loads the round. Saves nothing, since
  // every change made in the lobby was saved when it was made.
  void StartGame();

  // Back to the state of a new process (tests).
  static void ResetClassState();
};
