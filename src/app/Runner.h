// Running the game from the flags: process set-up, the per-frame driver shared
// by the headless loop and the window, and the headless loop itself.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/Flags.h"
#include "app/MemoryProbe.h"
#include "app/Replay.h"
#include "app/ScriptRunner.h"
#include "engine/text/Language.h"

namespace engine {
class Engine;
}

namespace app {

// Seed, data folder (locked for this process), log file and privacy address.
// False (with a message) when the data folder cannot be used, or when another
// game holds it or it cannot be locked and the run is not `windowed`; a
// window plays on, writing nothing and showing kFolderInUseNotice or
// kFolderUnlockedNotice.
bool SetUpProcess(const Options& options, std::string& error, bool windowed = false);
inline constexpr const char* kFolderInUseNotice =
    engine::TrLater("Another game is using this data folder; progress will not be saved");
// The data folder cannot be locked (a file system without locks): the window plays, writing nothing.
inline constexpr const char* kFolderUnlockedNotice =
    engine::TrLater("This data folder cannot be locked against a second game; progress will not be saved");

// Registers the scenes, sizes the input and requests the first scene.
bool PrepareEngine(engine::Engine& engine, const Options& options, std::string& error);

// Where a challenge goes and comes from: the platform's clipboard and share
// sheet. Without a window the clipboard is this process's own (tests).
struct ChallengeOutlets {
  std::function<bool(const std::string& text)> copy;
  std::function<std::optional<std::string>()> readClipboard;
  // The browser's share sheet: true when it took the link.
  std::function<bool(const std::string& link)> shareSheet;
  // The page's own address (the browser), read when a link is made; else --page-url.
  std::function<std::string()> pageUrl;
  // The browser reads its clipboard later: true when it will hand the text to
  // PendingChallengeCode itself.
  std::function<bool()> pasteLater;
};
ChallengeOutlets& Outlets();
// A code to watch that came from outside a frame (the page's clipboard); taken
// as soon as the lobby is up.
std::string& PendingChallengeCode();

// What a refused challenge code tells the player (translated), after kChallengeNoticeStart.
std::string RefusalText(CodeProblem problem, const std::string& theirVersion);

// Before each frame: the script, then the built-in player (which may overwrite
// the script's input), then the count of finished rounds.
class FrameDriver {
 public:
  // Nothing (with a message) when the script cannot be read or checked.
  static std::unique_ptr<FrameDriver> Create(const Options& options, std::string& error);
  ~FrameDriver();

  // False when the run should end: the script ended (without --frames or
  // --rounds), failed, or enough rounds are finished.
  bool BeforeFrame(engine::Engine& engine);
  // Right before engine.Frame(dt), after BeforeFrame: records the frame, or
  // sets its input and time step from the replay. False once the replay has
  // no frames left.
  bool AtFrame(engine::Engine& engine, float& dt);
  // Writes the --record file; true when there is none to write. Also written
  // as each round ends, so a run that dies keeps the rounds finished before.
  bool WriteRecording(const std::string& path, std::string& error) const;

  // Rounds of the built-in player, oldest first (empty without one).
  const std::vector<RoundReport>& Reports() const;
  bool Failed() const { return script_ && script_->Failed(); }
  std::string Error() const { return script_ ? script_->Error() : std::string(); }
  // The --memory-report content, with `atEnd` taken by the caller.
  std::string MemoryReport(const MemorySample& atEnd) const;
  // Rounds after which memory should have settled: scenes, caches and logs have all been through a few cycles.
  static constexpr int kSteadyRound = 10;

 private:
  FrameDriver() = default;
  std::optional<ScriptRunner> script_;
  std::unique_ptr<AutoPlayer> player_;
  bool stopWithScript_ = false;
  int rounds_ = -1;
  std::size_t printed_ = 0;
  bool probeMemory_ = false;
  std::optional<MemorySample> afterSteadyRound_;
  SceneLoads loads_;
  std::unique_ptr<ReplayRecorder> recorder_;
  std::string recordPath_;
  bool roundWasOver_ = false;
  std::shared_ptr<const Replay> replay_;
  std::optional<FrameReader> replayFrames_;

  // Challenges: the rounds of this run, a code from --challenge to watch once
  // the lobby is up, and the services the scenes call.
  void InstallChallengeServices(engine::Engine& engine);
  bool WatchCode(std::string_view code);
  std::string ShareLastRound() const;
  RoundTape tape_;
  std::string challengeCode_;
  std::string pageUrl_;
  bool servicesInstalled_ = false;
  engine::Engine* engine_ = nullptr;  // whose session holds the services
  // The services hold this weakly: a driver that is gone no longer answers.
  std::shared_ptr<FrameDriver*> self_ = std::make_shared<FrameDriver*>(this);
};

// --replay, before the process is set up: reads the replay and points the run
// at it (its seed, its start scene and screen, and a fresh data folder holding
// the save and preferences it started from, so the player's own are never
// read or written). Returns that folder, or nothing (with a message).
std::optional<std::string> PrepareReplay(Options& options, std::string& error);
// Removes a folder the run made for itself when the run ends.
class TempFolder {
 public:
  explicit TempFolder(std::string path) : path_(std::move(path)) {}
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

 private:
  std::string path_;
};

// --record without --seed: the run gets a fresh seed, kept in the replay.
void PrepareRecording(Options& options);

// "round K: blocks B, perfect P, multiplier M, points X, money $Y, "message""
std::string RoundLine(int number, const RoundReport& report);
std::string ReportJson(const std::vector<RoundReport>& reports);

// Writes --report and --dump-at-exit. False (with a message) on failure.
bool FinishRun(const engine::Engine& engine, const FrameDriver& driver, const Options& options, std::string& error);

// The whole headless run; returns the exit code.
int RunHeadless(const Options& options);

// "tower 1.2.3", the copyright line and the licence line.
std::string VersionText();
// Writes `text` to stdout; 0, or 1 with a message when it cannot all be written
// (a closed pipe, a full disk), so a failed --help is not taken for a good one.
int PrintAndExit(std::string_view text);

// --export and --import, once the data folder is held: the save file's bytes
// to `path`, or the save in `path` through the same check and set-aside as the
// lobby's import. 0, or 1 with the reason on stderr.
int ExportSaveTo(const std::string& path);
int ImportSaveFrom(const std::string& path);

}  // namespace app
