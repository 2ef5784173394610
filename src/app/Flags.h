// Command-line flags of the game.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "engine/platform/Input.h"

namespace app {

struct Replay;

enum class Action { Run, Help, Version, Licences, CheckSave, Export, Import };

struct Options {
  Action action = Action::Run;

  bool headless = false;
  long long frames = -1;  // -1: no limit
  std::string scene = "Menue";
  double frameMs = 1000.0 / 60.0;
  std::optional<std::uint64_t> seed;
  std::string dataDir;     // empty: the platform's choice
  std::string scriptPath;  // "-": standard input
  std::string dumpAtExit;
  std::optional<AutoMode> autoplay;
  int rounds = -1;  // -1: no limit
  std::string reportPath;
  std::string memoryReportPath;
  std::optional<long long> saveLoop;  // saves to make; 0: until the process is stopped
  std::optional<std::string> privacyUrl;
  std::string transferPath;  // --export and --import
  std::string recordPath;    // --record
  std::string replayPath;    // --replay
  // The replay read from replayPath before the run starts (not a flag).
  std::shared_ptr<const Replay> replay;
  std::string challengeCode;  // --challenge
  std::string pageUrl;        // --page-url; empty: challenges are copied as bare codes
  std::string language;       // --lang; empty: the environment's (desktop) or the browser's choice

  // Passed to the window (size and device also to the headless input).
  bool fullscreen = false;
  int width = 1280;
  int height = 720;
  bool mute = false;
  std::optional<engine::DeviceType> device;
  std::string fontPath;
  std::string screenshotPath;
  engine::Insets safeArea{};  // window pixels kept clear at each edge (notches, system bars)
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line is good
  bool Ok() const { return error.empty(); }
};

// Arguments without the program name. Accepts "--flag value", "--flag=value",
// the one-letter forms -h and -V, and "--" to end the flags (the program takes
// no other arguments, so anything after it is refused).
ParseResult ParseFlags(const std::vector<std::string>& args);

// One line per flag.
std::string HelpText();

// The flag table, read-only, for tools that document the flags.
struct FlagDoc {
  const char* shortName;  // "-h", or nullptr
  const char* name;
  const char* value;  // nullptr: a switch without a value
  const char* help;
};
std::vector<FlagDoc> FlagDocs();

}  // namespace app
