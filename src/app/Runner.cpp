/*
 * Carries a run of the game from its options to its exit code. SetUpProcess fixes language, seed
 * and data folder, PrepareEngine readies the first scene, and FrameDriver feeds each frame from a
 * script, an automatic player, a replay or a watched challenge. PrepareReplay and PrepareRecording
 * change the options, so they belong before SetUpProcess and FrameDriver::Create, which read the
 * seed and the data folder. In each turn of the loop BeforeFrame comes first, then AtFrame, then
 * the engine's Frame, and a false from either of the first two ends the run. Challenge codes from
 * outside wait in one process-wide slot until the lobby can take them.
 */
#include "app/Runner.h"

#include <stdlib.h>

#include <cstdio>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <filesystem>
#include <iostream>

#include "app/Dump.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/StateRegistry.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/platform/Notice.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlayerLanguage.h"
#include "engine/platform/SafeFile.h"
#include "engine/text/Language.h"
#include "hud/UiController.h"
#include "lobby/Challenge.h"
#include "lobby/LobbyUiController.h"
#include "persistence/MenueMain.h"
#include "persistence/SaveImport.h"
#include "scenes/Notices.h"
#include "scenes/Scenes.h"
#include "state/RoundState.h"
#include "state/SessionState.h"

namespace app {

// Returns false with a message when the run cannot go on. The `windowed` flag decides what a lock
// that is not held means: a windowed game plays on with writes blocked and a notice, while any
// other run stops, since its output would rest on a folder it does not own.
bool SetUpProcess(const Options& options, std::string& error, bool windowed) {
  // First of all, so that every text, the notices of this set-up included, is in the player's language.
  if (!options.language.empty() && !engine::MatchLanguage(options.language)) {
    engine::Log::Warning("no texts in the language " + options.language + "; English it is");
  }
  engine::SetLanguage(engine::PlayerLanguage(options.language));
  if (options.seed) engine::Random::SetProcessSeed(*options.seed);
  // The override has to be set before Path() is asked below, or the check and the lock would be
  // for the default folder.
  if (!options.dataDir.empty()) engine::DataDirectory::SetOverride(options.dataDir);
  const std::string dir = engine::DataDirectory::Path();
  std::error_code ec;
  // The error_code form does not throw, so a missing folder and one that cannot be examined both
  // end in this message.
  if (!std::filesystem::is_directory(dir, ec)) {
    error = "cannot use the data folder " + dir;
    return false;
  }
  engine::DataWrites::Allow();
  switch (engine::DataFolderLock::Acquire(dir, error)) {
    case engine::DataFolderLock::Outcome::Held:
      // No other game is writing here, so every temp file is a leftover of a killed one.
      engine::RemoveStaleTemps(dir);
      // Only this one notice is taken down; a notice about anything else stays for the player to
      // read.
      if (engine::Notice::Current() == engine::Tr(kFolderInUseNotice)) engine::Notice::Clear();
      // The log file is opened only under the lock. The two cases below never set one, which keeps
      // their promise to write nothing in the folder.
      engine::Log::SetFile(dir + "/tower.log");
      break;
    case engine::DataFolderLock::Outcome::InUse:
      if (!windowed) {
        error = "another game is using the data folder " + dir + "; close it first or pass another --data-dir";
        return false;
      }
      // The player can still play; this session leaves the folder exactly as the other game has it.
      engine::DataWrites::Block(engine::TrLater("another game is using this data folder"));
      engine::Notice::Set(engine::Tr(kFolderInUseNotice));
      engine::Log::Warning("another game is using the data folder " + dir + "; this session writes nothing there");
      break;
    case engine::DataFolderLock::Outcome::Failed:
      if (!windowed) {
        // The lock's own reason is still in `error` here and is wrapped into the longer message
        // before the assignment replaces it.
        error = "the data folder " + dir + " cannot be locked (" + error + "); pass another --data-dir";
        return false;
      }
      // Without the lock another game could write beside this one: play, but write nothing, and say why.
      engine::DataWrites::Block(engine::TrLater("the data folder cannot be locked"));
      engine::Notice::Set(engine::Tr(kFolderUnlockedNotice));
      engine::Log::Warning("playing without writing: " + error);
      // The set-up counts as a success from here, so the reason, now in the log, must not stay
      // behind as an error for the caller.
      error.clear();
      break;
  }
  return true;
}

// Scenes are registered first because HasScene can only find registered ones. The input is filled
// in before LoadScene, so screen size, safe area and device are in place when the scene is asked
// for.
bool PrepareEngine(engine::Engine& engine, const Options& options, std::string& error) {
  if (options.privacyUrl) SessionOf(engine).lobbyUiController.privacyUrlOverride = *options.privacyUrl;
  RegisterScenes(engine);
  if (!engine.HasScene(options.scene)) {
    error = "--scene: no scene named \"" + options.scene + "\" (Menue or Game)";
    return false;
  }
  engine::Input& input = engine.GetInput();
  input.screenWidth = options.width;
  input.screenHeight = options.height;
  input.safeArea = options.safeArea;
  if (options.device) input.deviceType = *options.device;
  engine.LoadScene(options.scene);
  return true;
}

// Returns null with a message when an option cannot be met. SetUpProcess must have run before: the
// automatic player draws from the process seed, and the recorder takes the starting save and
// preferences from the data folder as it is constructed.
std::unique_ptr<FrameDriver> FrameDriver::Create(const Options& options, std::string& error) {
  std::unique_ptr<FrameDriver> d(new FrameDriver());
  if (!options.scriptPath.empty()) {
    d->script_ = ScriptRunner::Load(options.scriptPath, error);
    if (!d->script_) return nullptr;
  }
  // Drawn from the process seed, so --seed repeats the player's choices too.
  if (options.autoplay) d->player_ = std::make_unique<AutoPlayer>(*options.autoplay, engine::Random().Next());
  // The end of the script ends the run only when nothing else limits it. A script alone stops with
  // its last step; with a limit of 600 frames as well, the run goes on after the script until
  // frame 600.
  d->stopWithScript_ = options.frames < 0 && options.rounds < 0;
  d->rounds_ = options.rounds;
  d->probeMemory_ = !options.memoryReportPath.empty();
  d->challengeCode_ = options.challengeCode;
  d->pageUrl_ = options.pageUrl;
  if (!options.recordPath.empty()) {
    if (!options.seed) {
      error = "tower: --record needs the run's seed (PrepareRecording sets one)";
      return nullptr;
    }
    // Said now rather than after the run it was to keep.
    if (InsideDataFolder(options.recordPath)) {
      error = "tower: --record: will not write " + options.recordPath + " inside the game's data folder " +
              engine::DataDirectory::Path() + "; choose a path outside it";
      return nullptr;
    }
    d->recorder_ = std::make_unique<ReplayRecorder>(*options.seed, options.scene);
    d->recordPath_ = options.recordPath;
  }
  if (!options.replayPath.empty()) {
    if (!options.replay) {
      error = "tower: --replay: the replay was not read (PrepareReplay reads it)";
      return nullptr;
    }
    d->replay_ = options.replay;
    // The reader holds a view into the replay's frame bytes, not a copy, so replay_ must stay
    // alive and unchanged while frames are read.
    d->replayFrames_.emplace(*d->replay_);
  }
  return d;
}

// The services stay in the engine's session, which may outlive this driver
// (or go first); once the driver is gone they do what no service would.
FrameDriver::~FrameDriver() = default;

const std::vector<RoundReport>& FrameDriver::Reports() const {
  // Gives callers without an automatic player an empty list that outlives the call, as the result
  // is a reference.
  static const std::vector<RoundReport> none;
  return player_ ? player_->Reports() : none;
}

// Work that comes before the frame's input is settled. False means that the coming frame must not
// run: the script failed or ended, or enough rounds were played.
bool FrameDriver::BeforeFrame(engine::Engine& engine) {
  if (!servicesInstalled_) InstallChallengeServices(engine);
  // Once the lobby has come up (and with it the player's record).
  if (challengeCode_.empty()) std::swap(challengeCode_, PendingChallengeCode());
  // A code waits here over as many frames as it takes until the lobby is the current scene and no
  // scene change is pending.
  if (!challengeCode_.empty() && engine.CurrentScene().Name() == "Menue" && engine.PendingSceneLoad().empty()) {
    WatchCode(challengeCode_);
    // Cleared whether the code was accepted or refused; otherwise a bad code would be tried again,
    // with a new notice, on every lobby frame.
    challengeCode_.clear();
  }
  // The script's end is only noted here and acted on further down, so that the player still gets
  // its turn and finished rounds are printed before the run stops.
  bool scriptGoesOn = false;
  if (script_) {
    scriptGoesOn = script_->BeforeFrame(engine);
    if (script_->Failed()) return false;
  }
  if (player_) {
    player_->BeforeFrame(engine);
    const auto& reports = player_->Reports();
    // printed_ counts the reports already shown, so each round is printed once even if several
    // arrive together.
    for (; printed_ < reports.size(); ++printed_) {
      std::cout << RoundLine(static_cast<int>(printed_) + 1, reports[printed_]) << '\n' << std::flush;
    }
    if (probeMemory_ && !afterSteadyRound_ && reports.size() >= static_cast<std::size_t>(kSteadyRound))
      afterSteadyRound_ = SampleMemory();
    // Only a positive count limits the run. With 3, the run stops before the frame in which the
    // third report is first seen here.
    if (rounds_ > 0 && reports.size() >= static_cast<std::size_t>(rounds_)) return false;
  }
  if (script_ && !scriptGoesOn && stopWithScript_) return false;
  // A requested change happens at the start of the coming frame.
  if (const std::string& next = engine.PendingSceneLoad(); !next.empty())
    loads_.Count(engine.CurrentScene().Name(), next);
  return true;
}

// Settles the input and time step of the coming frame. The recorder goes last, so it captures what
// the engine will really take, including what a replay or a watched challenge has put in place.
// When the replay has run out, it returns before the tape and the recorder see a frame that will
// not run.
bool FrameDriver::AtFrame(engine::Engine& engine, float& dt) {
  if (replayFrames_) {
    ReplayFrame f;
    if (!replayFrames_->Next(f)) return false;
    ApplyFrame(f, engine);
    dt = f.dt;
  }
  // After a replay's input, so that its rounds are kept as they were played.
  tape_.AtFrame(engine, dt);
  if (recorder_) {
    // Acts only on the change to "over", so the file is written once per round, not on every frame
    // of the end screen. The coming frame is captured after the write, so the file ends with the
    // frames already run. A failed write is reported and the game goes on.
    if (const bool over = RoundOf(engine).RoundOver(); over != roundWasOver_) {
      roundWasOver_ = over;
      std::string error;
      if (over && !recorder_->Write(recordPath_, error)) std::cerr << "tower: " << error << '\n';
    }
    recorder_->Capture(engine, dt);
  }
  return true;
}

#ifdef __EMSCRIPTEN__
// The page (web/tower-page.js) shares or copies the link, and reads the
// clipboard on its own time, handing the text back through tower_watch_code.
extern "C" EMSCRIPTEN_KEEPALIVE void tower_watch_code(const char* text) {
  // Keeps one character more than the limit, 65537 at most, so that an overlong text is still seen
  // as too long instead of being cut to a length that passes. A later call replaces a code not yet
  // picked up.
  if (text) PendingChallengeCode() = std::string(text).substr(0, kMaxChallengeCodeChars + 1);
}
#endif

// The single slot between the outside world and the driver. BeforeFrame swaps it with its own
// empty string, which takes the code and empties the slot in one step.
std::string& PendingChallengeCode() {
  static std::string code;
  return code;
}

// Built on first use and then shared by the whole process; the caller gets a reference and may
// replace single outlets. An outlet left unset is skipped by the code that uses it.
ChallengeOutlets& Outlets() {
  static ChallengeOutlets outlets = [] {
    ChallengeOutlets o;
#ifdef __EMSCRIPTEN__
    o.shareSheet = [](const std::string& link) {
      // A page without this function yields 0, which counts as not shared, and ShareLastRound then
      // tries to copy instead.
      return EM_ASM_INT({ return Module.towerShare ? Module.towerShare(UTF8ToString($0)) : 0; }, link.c_str()) == 1;
    };
    o.copy = [](const std::string& link) {
      return EM_ASM_INT({ return Module.towerCopy ? Module.towerCopy(UTF8ToString($0)) : 0; }, link.c_str()) == 1;
    };
    // True only says that the page has taken on the request; the text itself arrives later through
    // tower_watch_code.
    o.pasteLater = [] { return EM_ASM_INT({ return Module.towerPaste ? Module.towerPaste() : 0; }) == 1; };
    return o;
#endif
    // Shared by both lambdas, so that what one copies the other reads back, even after the outlets
    // are copied.
    auto clipboard = std::make_shared<std::string>();
    // A run without a window has no clipboard: the link goes to standard output too.
    o.copy = [clipboard](const std::string& text) {
      *clipboard = text;
      std::cout << "challenge: " << text << '\n' << std::flush;
      return true;
    };
    o.readClipboard = [clipboard]() -> std::optional<std::string> { return *clipboard; };
    return o;
  }();
  return outlets;
}

// None falls in with Damaged, so a refusal without a known cause still gives the player a
// sentence.
std::string RefusalText(CodeProblem problem, const std::string& theirVersion) {
  switch (problem) {
    case CodeProblem::Empty:
      return engine::Tr("there is no code to read");
    case CodeProblem::TooLong:
      return engine::Tr("it is too long");
    case CodeProblem::OtherVersion: {
      // The code's own words: printable and short, whatever it holds.
      std::string shown;
      // Bytes outside 0x20 to 0x7E are dropped and at most 24 are kept: "1.2", a line break and
      // "3" would show as "1.23".
      for (char c : theirVersion)
        if (c >= 0x20 && c < 0x7F && shown.size() < 24) shown.push_back(c);
      return engine::Tr("it was made with another version of the game") + std::string(" (") + shown + ")";
    }
    case CodeProblem::Damaged:
    case CodeProblem::None:
      break;
  }
  return engine::Tr("it is damaged or incomplete");
}

// Decodes a code or link and starts watching it; false leaves a notice with the reason. It needs
// engine_, which InstallChallengeServices sets at the first BeforeFrame.
bool FrameDriver::WatchCode(std::string_view code) {
  const std::string notice = engine::Tr(kChallengeNoticeStart);
  // rfind from position 0 tests for a prefix, so an earlier refusal goes whatever its reason was,
  // and other notices stay.
  if (engine::Notice::Current().rfind(notice, 0) == 0) engine::Notice::Clear();
  Challenge c;
  CodeProblem problem = CodeProblem::None;
  std::string error;
  if (!DecodeChallenge(code, engine::AppVersion(), c, problem, error)) {
    engine::Log::Warning("challenge code refused: " + error);
    engine::Notice::Set(notice + RefusalText(problem, c.version));
    return false;
  }
  // Two halves of one start: the tape gets the frames to play, the session the points, seed and
  // base speed of the round. Both must come from the same challenge.
  tape_.Watch(c);
  SessionOf(*engine_).challengeRound.StartWatch(c.points, c.seed, c.baseSpeed);
  return true;
}

// Every outcome comes back as a text for the player, failures included. The share sheet is tried
// first, and copying is the fallback when it is absent or declines.
std::string FrameDriver::ShareLastRound() const {
  const std::optional<Challenge> round = tape_.LastRound();
  if (!round) return engine::Tr("This round cannot be sent");
  std::string error;
  const std::optional<std::string> code = EncodeChallenge(*round, error);
  if (!code) {
    engine::Log::Warning("challenge: " + error);
    return engine::Tr("This round is too long to send");
  }
  ChallengeOutlets& out = Outlets();
  const std::string page = out.pageUrl ? out.pageUrl() : pageUrl_;
  // Without a page the bare code is sent. Both forms can be read back, because DecodeChallenge
  // takes a code alone or whatever follows "#c=".
  const std::string link = page.empty() ? *code : page + "#c=" + *code;
  engine::Log::Info("challenge: " + std::to_string(code->size()) + " characters for a round of " +
                    std::to_string(round->points) + " points");
  if (out.shareSheet && out.shareSheet(link)) return engine::Tr("Link shared");
  if (out.copy && out.copy(link)) return page.empty() ? engine::Tr("Code copied") : engine::Tr("Link copied");
  return engine::Tr("Could not copy the link");
}

void FrameDriver::InstallChallengeServices(engine::Engine& engine) {
  servicesInstalled_ = true;
  engine_ = &engine;
  SessionState::ChallengeRoundFields& c = SessionOf(engine).challengeRound;
  // The callbacks live in the engine's session, so they hold only a weak handle. Each one locks it
  // before use and returns an empty or false answer once the driver is gone; capturing `this`
  // would leave them with a dangling pointer.
  const std::weak_ptr<FrameDriver*> driver = self_;
  c.share = [driver] {
    const auto d = driver.lock();
    return d ? (*d)->ShareLastRound() : std::string();
  };
  c.canShare = [driver] {
    const auto d = driver.lock();
    return d && (*d)->tape_.HasRound();
  };
  c.watch = [driver](std::string_view code) {
    const auto d = driver.lock();
    return d && (*d)->WatchCode(code);
  };
  c.paste = [driver] {
    const auto d = driver.lock();
    if (!d) return;
    // When the page delivers the text later, nothing more is done now; reading on would start a
    // second attempt with no text.
    if (Outlets().pasteLater && Outlets().pasteLater()) return;
    const std::optional<std::string> text = Outlets().readClipboard ? Outlets().readClipboard() : std::nullopt;
    (*d)->WatchCode(text ? *text : std::string());
  };
}

// Having no recorder is a success, since there was nothing to write.
bool FrameDriver::WriteRecording(const std::string& path, std::string& error) const {
  return !recorder_ || recorder_->Write(path, error);
}

// The steady sample is passed as null when the run ended before reaching round kSteadyRound. The
// final sample comes from the caller, who takes it before any report is built.
std::string FrameDriver::MemoryReport(const MemorySample& atEnd) const {
  return MemoryReportJson(kSteadyRound, afterSteadyRound_ ? &*afterSteadyRound_ : nullptr,
                          static_cast<int>(Reports().size()), atEnd, loads_);
}

std::string RoundLine(int number, const RoundReport& r) {
  char money[64];
  // Always two decimals, so 12.5 becomes 12.50; snprintf cuts a number too long for the buffer
  // instead of writing past it.
  std::snprintf(money, sizeof money, "%.2f", r.money);
  return "round " + std::to_string(number) + ": blocks " + std::to_string(r.blocksLanded) + ", perfect " +
         std::to_string(r.perfectPlacements) + ", multiplier " + std::to_string(r.highestMultiplier) + ", points " +
         std::to_string(r.points) + ", money $" + money + ", " + engine::JsonString(r.deadMessage);
}

// Builds a JSON array with one round per line, numbered from 1. The separator goes before each
// entry except the first, so no trailing comma appears, and an empty list still gives a valid
// empty array.
std::string ReportJson(const std::vector<RoundReport>& reports) {
  std::string out = "[";
  for (std::size_t i = 0; i < reports.size(); ++i) {
    const RoundReport& r = reports[i];
    out += i ? ",\n" : "\n";
    out += "{\"round\":" + std::to_string(i + 1) + ",\"blocksLanded\":" + std::to_string(r.blocksLanded) +
           ",\"perfectPlacements\":" + std::to_string(r.perfectPlacements) +
           ",\"highestMultiplier\":" + std::to_string(r.highestMultiplier) + ",\"points\":" + std::to_string(r.points) +
           ",\"money\":" + engine::JsonNumber(r.money) + ",\"deadMessage\":" + engine::JsonString(r.deadMessage) + "}";
  }
  return out + "\n]\n";
}

// Writes the files that were asked for and stops at the first failure, so the ones after it are
// then not written.
bool FinishRun(const engine::Engine& engine, const FrameDriver& driver, const Options& options, std::string& error) {
  // First, so that nothing this function builds is counted.
  const MemorySample atEnd = SampleMemory();
  if (!options.reportPath.empty() && !WriteTextFile(options.reportPath, ReportJson(driver.Reports()), error))
    return false;
  // Replaces what was saved at the last round's end with the recording up to the final frame.
  if (!options.recordPath.empty() && !driver.WriteRecording(options.recordPath, error)) return false;
  if (!options.dumpAtExit.empty() && !WriteDump(engine, options.dumpAtExit, error)) return false;
  if (!options.memoryReportPath.empty() && !WriteTextFile(options.memoryReportPath, driver.MemoryReport(atEnd), error))
    return false;
  return true;
}

// Returns the process's exit code: 2 when the run could not start, 1 when it failed or its results
// could not be written, 0 otherwise. SetUpProcess is left to the caller.
int RunHeadless(const Options& options) {
  std::string error;
  // A replay counts as an end because AtFrame returns false after its last frame; without one of
  // these four the loop would have no limit.
  if (options.frames < 0 && options.rounds < 0 && options.scriptPath.empty() && !options.replay) {
    std::cerr << "tower: a headless run needs --frames, --rounds, --script or --replay to end\n";
    return 2;
  }
  auto driver = FrameDriver::Create(options, error);
  if (!driver) {
    std::cerr << error << '\n';
    return 2;
  }
  engine::Engine engine;
  if (!PrepareEngine(engine, options, error)) {
    std::cerr << "tower: " << error << '\n';
    return 2;
  }
  const float dt = static_cast<float>(options.frameMs / 1000.0);
  // A negative count means no limit, while 0 runs no frame at all and goes straight to the
  // results.
  for (long long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
    if (!driver->BeforeFrame(engine)) break;
    // A fresh copy for each frame, because AtFrame may overwrite it with a recorded step that must
    // not carry over to the next one.
    float step = dt;
    if (!driver->AtFrame(engine, step)) break;
    engine.Frame(step);
  }
  int code = 0;
  // A failed script does not skip FinishRun, so the reports and dumps of the run up to that point
  // are still written.
  if (driver->Failed()) {
    std::cerr << driver->Error() << '\n';
    code = 1;
  }
  if (!FinishRun(engine, *driver, options, error)) {
    std::cerr << "tower: " << error << '\n';
    code = 1;
  }
  return code;
}

// Unpacks a replay into a new temporary data folder and points the options at it, so the player's
// own save is not used. Returns the folder's path, which the caller has to remove. The options are
// changed only after the last step that can fail, so a refused replay leaves them as they were.
std::optional<std::string> PrepareReplay(Options& options, std::string& error) {
  auto replay = std::make_shared<Replay>();
  if (!LoadReplay(options.replayPath, *replay, error)) return std::nullopt;
  std::error_code ec;
  std::string dir = (std::filesystem::temp_directory_path(ec) / "tower-replay-XXXXXX").string();
  // mkdtemp fills in the six X characters in place, so from here on `dir` holds the real folder
  // name.
  if (ec || !::mkdtemp(dir.data())) {
    error = "--replay: cannot make a data folder for the replay";
    return std::nullopt;
  }
  const std::pair<const std::optional<std::string>*, const char*> files[] = {{&replay->save, "/data.dat"},
                                                                             {&replay->prefs, "/prefs.txt"}};
  for (const auto& [bytes, name] : files) {
    // A file absent from the recording is not created, since the recorded run started without it
    // too; an empty file would be a different start.
    if (!*bytes) continue;
    if (auto err = engine::ReplaceFile(dir + name, **bytes)) {
      error = "--replay: cannot set up the replay's data folder: " + *err;
      // The path is not returned on this way out, so nobody else could remove the folder.
      std::filesystem::remove_all(dir, ec);
      return std::nullopt;
    }
  }
  options.seed = replay->seed;
  options.scene = replay->scene;
  options.dataDir = dir;
  // Reads the first frame through a reader of its own; the driver later makes another that starts
  // again from the beginning. A replay without frames leaves size, device and safe area as given.
  if (ReplayFrame first; FrameReader(*replay).Next(first)) {
    if (first.screenWidth > 0 && first.screenHeight > 0) {
      options.width = first.screenWidth;
      options.height = first.screenHeight;
    }
    options.device = first.device;
    options.safeArea = first.safeArea;
  }
  // Moved last, as the lines above still read from it.
  options.replay = std::move(replay);
  return dir;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code form keeps a folder that cannot be removed from throwing out of a destructor.
  std::filesystem::remove_all(path_, ec);
}

// Gives a recording a known seed before the process seed is set from it. A seed already present,
// from the player or from a replay, is kept.
void PrepareRecording(Options& options) {
  if (!options.recordPath.empty() && !options.seed) options.seed = FreshSeed();
}

std::string VersionText() {
  return "tower " + engine::AppVersion() + "\n" + std::string(notices::kCopyright) + "\n" +
         std::string(notices::kLicence) + "\n";
}

// Flushes before testing the stream, because a full disk or closed output may only show when the
// buffered text is really written. Returns the exit code and leaves exiting to the caller.
int PrintAndExit(std::string_view text) {
  std::cout << text << std::flush;
  if (!std::cout) {
    std::cerr << "tower: could not write to standard output\n";
    return 1;
  }
  return 0;
}

// Returns an exit code. The save is fetched completely before the target is touched, so a missing
// save leaves an existing file at `path` alone.
int ExportSaveTo(const std::string& path) {
  std::string bytes;
  std::string error;
  if (!persistence::ExportSave(bytes, error)) {
    std::cerr << "tower: --export: there is no save to export (" << error << ")\n";
    return 1;
  }
  if (auto err = engine::ReplaceFile(path, bytes)) {
    std::cerr << "tower: --export: could not write " << path << ": " << *err << '\n';
    return 1;
  }
  std::cout << "exported the save (" << bytes.size() << " bytes) to " << path << '\n';
  return 0;
}

// Returns an exit code: 1 when the file cannot be read or the save is refused, each with its own
// message.
int ImportSaveFrom(const std::string& path) {
  // One byte past the limit is enough to tell a file that is too large.
  const engine::FileRead file = engine::ReadRegularFile(path, MenueMain::kMaxSaveBytes + 1);
  if (!file.error.empty()) {
    std::cerr << "tower: --import: could not read " << path << ": " << file.error << '\n';
    return 1;
  }
  std::string error;
  if (!persistence::ImportSave(std::string(file.bytes.begin(), file.bytes.end()), error)) {
    std::cerr << "tower: --import: " << path << " was not imported: " << error << '\n';
    return 1;
  }
  // The gold is read from the game's data after the import, so the line shows what was taken over
  // and lets the player check it.
  std::cout << "imported the save from " << path << ": gold " << MenueMain::gameData->gold << '\n';
  return 0;
}

}  // namespace app
