/*
 * Turns the program's arguments into an Options value, or into one error message that says what to
 * change. A single table holds each flag's names, value placeholder, help text and handler, and
 * the parser, the help listing and the documentation export read that same table. ParseFlags walks
 * the arguments from left to right, looks each one up, finds its value and lets the handler check
 * and store it. Conflicts between actions such as --export and --import are caught during that
 * walk, while other bad combinations wait until the last argument has been read. The first error
 * ends parsing, so the options are meaningful only when the error is empty.
 */
#include "app/Flags.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/platform/Platform.h"

namespace app {
namespace {

// Succeeds only when the whole string is one number within lo and hi, both included.
// std::from_chars skips no spaces and takes no plus sign, and the check against end refuses
// trailing text, so "12x" and " 12" both fail. A number too big for T fails through ec instead of
// wrapping. On failure out keeps its old value, which lets handlers pass a field of Options
// directly.
template <class T>
bool ParseWhole(const std::string& s, T lo, T hi, T& out) {
  T v{};
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, v);
  if (ec != std::errc() || p != end || s.empty() || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Same contract as ParseWhole: the whole string must match, and out changes only on success.
// from_chars also reads "inf" and "nan" as numbers, so the isfinite test is what keeps them out.
// The decimal point is a dot whatever the user's locale.
bool ParseReal(const std::string& s, double& out) {
  double v = 0;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, v);
  if (ec != std::errc() || p != end || s.empty() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// A value quoted in an error: at most 80 bytes of it, cut at a character
// boundary, so a huge argument cannot make a huge message.
std::string Quote(const std::string& s) {
  constexpr std::size_t kMax = 80;
  if (s.size() <= kMax) return "\"" + s + "\"";
  // s[cut] is the first byte left out. While it is a UTF-8 continuation byte (binary 10xxxxxx),
  // the cut would split a character, so it moves back. With a two-byte character at bytes 79 and
  // 80, cut goes from 80 to 79 and the whole character is dropped. The size check above guarantees
  // that s[80] exists.
  std::size_t cut = kMax;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return "\"" + s.substr(0, cut) + "...\" (" + std::to_string(s.size()) + " bytes)";
}

// Stores the text as given, with no check on whether a file or scene of that name exists. Refusing
// the empty string matters because several options use empty to mean "not given", and
// CheckCombination relies on that.
std::string NotEmpty(const std::string& v, std::string& field) {
  if (v.empty()) return "expected a value";
  field = v;
  return {};
}

// Each handler returns an error message, or an empty string when the value is good.
using Apply = std::string (*)(Options&, const std::string&);

// One row of the flag table. Whether value is null decides how ParseFlags treats the flag: a
// switch refuses "=value" and its handler gets an empty string, while other flags must be given a
// value.
struct Flag {
  const char* shortName;  // nullptr: none
  const char* name;
  const char* value;  // nullptr: a switch without a value
  const char* help;
  Apply apply;
};

// Shared upper bound for each side in --size and each edge in --safe-area.
constexpr int kMaxSide = 16384;

// Row order is the order of the help text and of FlagDocs. A new row is enough to make a flag
// parsed and listed; rules that involve other flags belong in CheckCombination.
const Flag kFlags[] = {
    {"-h", "--help", nullptr, "print this list and exit",
     [](Options& o, const std::string&) {
       o.action = Action::Help;
       return std::string();
     }},
    {"-V", "--version", nullptr, "print the version and copyright and exit",
     [](Options& o, const std::string&) {
       o.action = Action::Version;
       return std::string();
     }},
    {nullptr, "--licences", nullptr, "print the licences of the game and of everything built into it, and exit",
     [](Options& o, const std::string&) {
       o.action = Action::Licences;
       return std::string();
     }},
    {nullptr, "--headless", nullptr, "run without a window, on a virtual clock",
     [](Options& o, const std::string&) {
       o.headless = true;
       return std::string();
     }},
    {nullptr, "--frames", "N", "stop after N frames",
     [](Options& o, const std::string& v) {
       // Zero frames is a valid request, and the lower bound keeps users from entering -1, which
       // stands for no limit.
       return ParseWhole<long long>(v, 0, std::numeric_limits<long long>::max() / 2, o.frames)
                  ? std::string()
                  : "expected a whole number of frames, got " + Quote(v);
     }},
    {nullptr, "--scene", "NAME", "scene to start in (default Menue)",
     [](Options& o, const std::string& v) { return NotEmpty(v, o.scene); }},
    {nullptr, "--frame-ms", "X", "virtual frame time in milliseconds for headless and scripted runs (default 16.67)",
     [](Options& o, const std::string& v) {
       // Parsed into a local first, so a number that is readable but out of range never reaches
       // the options.
       double ms = 0;
       if (!ParseReal(v, ms) || ms <= 0 || ms > 10000)
         return "expected milliseconds above 0 and up to 10000, got " + Quote(v);
       o.frameMs = ms;
       return std::string();
     }},
    {nullptr, "--seed", "N", "fix the random seed so that runs repeat exactly",
     [](Options& o, const std::string& v) {
       std::uint64_t s = 0;
       if (!ParseWhole<std::uint64_t>(v, 0, std::numeric_limits<std::uint64_t>::max(), s))
         return "expected a whole number from 0, got " + Quote(v);
       // Storing even 0 sets the optional, so "--seed 0" is a fixed seed and differs from giving
       // no seed.
       o.seed = s;
       return std::string();
     }},
    {nullptr, "--data-dir", "DIR", "folder for the save file, preferences and log (also TOWER_DATA_DIR)",
     [](Options& o, const std::string& v) { return NotEmpty(v, o.dataDir); }},
    {nullptr, "--script", "FILE", "play the input script in FILE (- for standard input)",
     [](Options& o, const std::string& v) { return NotEmpty(v, o.scriptPath); }},
    {nullptr, "--dump-at-exit", "FILE", "write the scene and game state as JSON to FILE at the end",
     [](Options& o, const std::string& v) { return NotEmpty(v, o.dumpAtExit); }},
    {nullptr, "--autoplay", "MODE", "let the built-in player play: perfect, good, poor or miss",
     [](Options& o, const std::string& v) {
       if (v == "perfect")
         o.autoplay = AutoMode::Perfect;
       else if (v == "good")
         o.autoplay = AutoMode::Good;
       else if (v == "poor")
         o.autoplay = AutoMode::Poor;
       else if (v == "miss")
         o.autoplay = AutoMode::Miss;
       else
         return "expected perfect, good, poor or miss, got " + Quote(v);
       return std::string();
     }},
    {nullptr, "--rounds", "N", "stop after N finished rounds of the built-in player",
     [](Options& o, const std::string& v) {
       return ParseWhole<int>(v, 1, 1000000000, o.rounds) ? std::string()
                                                          : "expected a whole number from 1, got " + Quote(v);
     }},
    {nullptr, "--report", "FILE", "write the built-in player's rounds as a JSON array to FILE",
     [](Options& o, const std::string& v) { return NotEmpty(v, o.reportPath); }},
    {nullptr, "--memory-report", "FILE",
     "write the heap in use after round 10 and at the end, and the scene changes, as JSON to FILE",
     [](Options& o, const std::string& v) { return NotEmpty(v, o.memoryReportPath); }},
    {nullptr, "--save-loop", "N",
     "headless: load or start the record as the lobby does, then change and save it N times (0: forever)",
     [](Options& o, const std::string& v) {
       long long n = 0;
       if (!ParseWhole<long long>(v, 0, std::numeric_limits<long long>::max(), n))
         return "expected a whole number from 0, got " + Quote(v);
       // The optional separates 0, which means forever, from a flag that was not given. Tests such
       // as "if (o.saveLoop)" ask for presence, so they are true for 0 as well.
       o.saveLoop = n;
       return std::string();
     }},
    {nullptr, "--check-save", nullptr, "load the save file and exit: 0 when it loads, 3 when it does not",
     [](Options& o, const std::string&) {
       o.action = Action::CheckSave;
       return std::string();
     }},
    {nullptr, "--export", "FILE", "copy the save file to FILE and exit",
     [](Options& o, const std::string& v) {
       // --export and --import share transferPath, and the action tells which way the copy goes.
       // ParseFlags refuses the two together, so one path cannot stand in for the other.
       o.action = Action::Export;
       return NotEmpty(v, o.transferPath);
     }},
    {nullptr, "--import", "FILE",
     "make the save in FILE this game's save and exit; the save it replaces is kept aside in the data folder",
     [](Options& o, const std::string& v) {
       o.action = Action::Import;
       return NotEmpty(v, o.transferPath);
     }},
    {nullptr, "--record", "FILE",
     "write a replay of the run to FILE: the lobby and every round, in order, for --replay",
     [](Options& o, const std::string& v) { return NotEmpty(v, o.recordPath); }},
    {nullptr, "--replay", "FILE",
     "play back the replay in FILE (in a window, or with --headless), in a data folder of its own",
     [](Options& o, const std::string& v) { return NotEmpty(v, o.replayPath); }},
    {nullptr, "--challenge", "CODE",
     "watch the friend's round in a challenge code or link as the lobby comes up, then try to beat it",
     [](Options& o, const std::string& v) { return NotEmpty(v, o.challengeCode); }},
    {nullptr, "--page-url", "URL",
     "address of the game's web page: the Challenge button copies it with #c= and the code (default: the bare code)",
     [](Options& o, const std::string& v) {
       if (!engine::UrlOpener::IsAllowed(v)) return "expected an http or https address, got " + Quote(v);
       // The challenge code is added after "#c=", so an address that already had a fragment would
       // end up with two.
       if (v.find('#') != std::string::npos) return "expected an address without a #fragment, got " + Quote(v);
       o.pageUrl = v;
       return std::string();
     }},
    {nullptr, "--lang", "CODE",
     "language of the texts: de, es, fr, it, nl, pl, pt_BR, ru or en (default: from LANGUAGE, LC_ALL, "
     "LC_MESSAGES and LANG; in the browser its language list)",
     [](Options& o, const std::string& v) { return NotEmpty(v, o.language); }},
    {nullptr, "--privacy-url", "URL", "address of the privacy-policy page (http or https)",
     [](Options& o, const std::string& v) {
       if (!engine::UrlOpener::IsAllowed(v)) return "expected an http or https address, got " + Quote(v);
       o.privacyUrl = v;
       return std::string();
     }},
    {nullptr, "--fullscreen", nullptr, "open the window full screen",
     [](Options& o, const std::string&) {
       o.fullscreen = true;
       return std::string();
     }},
    {nullptr, "--windowed", nullptr, "open a normal window (default)",
     [](Options& o, const std::string&) {
       // Writes false explicitly so that the later of --fullscreen and --windowed wins.
       o.fullscreen = false;
       return std::string();
     }},
    {nullptr, "--size", "WxH", "window (and headless screen) size in pixels (default 1280x720)",
     [](Options& o, const std::string& v) {
       // Splits at the first "x": "1280x720" gives 1280 and 720, while "1x2x3" leaves "2x3" for
       // the height and is refused. Both sides are parsed before either is stored.
       const auto x = v.find('x');
       int w = 0, h = 0;
       if (x == std::string::npos || !ParseWhole(v.substr(0, x), 1, kMaxSide, w) ||
           !ParseWhole(v.substr(x + 1), 1, kMaxSide, h))
         return "expected WIDTHxHEIGHT with sides from 1 to " + std::to_string(kMaxSide) + ", got " + Quote(v);
       o.width = w;
       o.height = h;
       return std::string();
     }},
    {nullptr, "--mute", nullptr, "no sound",
     [](Options& o, const std::string&) {
       o.mute = true;
       return std::string();
     }},
    {nullptr, "--device", "TYPE", "device type: desktop, handheld (touch input) or other",
     [](Options& o, const std::string& v) {
       if (v == "desktop")
         o.device = engine::DeviceType::Desktop;
       else if (v == "handheld")
         o.device = engine::DeviceType::Handheld;
       else if (v == "other")
         o.device = engine::DeviceType::Other;
       else
         return "expected desktop, handheld or other, got " + Quote(v);
       return std::string();
     }},
    {nullptr, "--font", "FILE", "font file for all text (default: found through fontconfig)",
     [](Options& o, const std::string& v) { return NotEmpty(v, o.fontPath); }},
    {nullptr, "--screenshot", "FILE", "write a PNG of the window to FILE (after --frames N frames)",
     [](Options& o, const std::string& v) { return NotEmpty(v, o.screenshotPath); }},
    {nullptr, "--safe-area", "L,T,R,B",
     "window: pixels at the left, top, right and bottom edges that a notch or bar covers",
     [](Options& o, const std::string& v) {
       double side[4] = {};
       std::size_t from = 0;
       for (int i = 0; i < 4; ++i) {
         // The first three numbers must each end at a comma; the fourth takes the rest of the
         // string. For "0,24,0,48" the pieces start at 0, 2, 5 and 7. Three numbers fail because
         // the third finds no comma, and five fail because the fourth piece still contains one,
         // which ParseReal refuses.
         const std::size_t comma = i < 3 ? v.find(',', from) : v.size();
         if (comma == std::string::npos || !ParseReal(v.substr(from, comma - from), side[i]) || side[i] < 0 ||
             side[i] > kMaxSide)
           return "expected four pixel counts from 0 to " + std::to_string(kMaxSide) + " as L,T,R,B, got " + Quote(v);
         from = comma + 1;
       }
       o.safeArea = {static_cast<float>(side[0]), static_cast<float>(side[1]), static_cast<float>(side[2]),
                     static_cast<float>(side[3])};
       return std::string();
     }},
};

// Matches whole names only, so abbreviations such as "--head" are unknown. The pointer refers to
// the static table and stays valid; null means no such flag.
const Flag* FindFlag(const std::string& name) {
  for (const Flag& f : kFlags) {
    if (name == f.name || (f.shortName && name == f.shortName)) return &f;
  }
  return nullptr;
}

// Combinations that cannot work, checked once every flag is read.
std::string CheckCombination(const Options& o) {
  // Actions such as --help or --export skip these checks, so leftover run flags do not stop them.
  if (o.action != Action::Run) return {};
  if (!o.autoplay && o.rounds >= 0) return "--rounds needs --autoplay";
  if (!o.autoplay && !o.reportPath.empty()) return "--report needs --autoplay";
  if (!o.autoplay && !o.memoryReportPath.empty()) return "--memory-report needs --autoplay";
  if (o.saveLoop && !o.headless) return "--save-loop needs --headless";
  if (o.saveLoop && (o.autoplay || !o.scriptPath.empty() || o.frames >= 0))
    return "--save-loop runs on its own, without --autoplay, --script or --frames";
  if (o.headless && !o.screenshotPath.empty()) return "--screenshot needs the window, not --headless";
  if (o.saveLoop && !o.recordPath.empty()) return "--record cannot record --save-loop";
  if (!o.replayPath.empty()) {
    // The replay brings its own seed, start, save and input.
    if (!o.recordPath.empty()) return "--replay and --record cannot be used together";
    if (o.autoplay || !o.scriptPath.empty() || o.saveLoop)
      return "--replay plays its own input, without --autoplay, --script or --save-loop";
    // The scene is compared with its default value, so writing out "--scene Menue" is still
    // accepted here.
    if (o.seed || o.scene != "Menue" || !o.dataDir.empty())
      return "--replay brings its own seed, scene and data folder: leave out --seed, --scene and --data-dir";
    if (!o.challengeCode.empty()) return "--replay and --challenge cannot be used together";
  }
  if (!o.challengeCode.empty() && o.scene != "Menue") return "--challenge starts from the lobby: leave out --scene";
  return {};
}

}  // namespace

// Returns at the first error with the options filled only as far as parsing got, so callers must
// test Ok() before using them. When a flag is repeated, the later value replaces the earlier one.
ParseResult ParseFlags(const std::vector<std::string>& args) {
  ParseResult r;
  bool flagsEnded = false;
  // Set whenever the action first leaves Run, so it is non-null by the time the conflict message
  // below uses it.
  const char* actionFlag = nullptr;  // the flag that chose the action
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (flagsEnded) {
      r.error = "unexpected argument " + Quote(arg);
      return r;
    }
    if (arg == "--") {
      flagsEnded = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> inlineValue;
    // Only long flags are split, and only at the first "=", so "--report=a=b.json" yields the
    // value "a=b.json". "-h=1" stays whole and is refused as an unknown flag.
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    const Flag* flag = FindFlag(name);
    if (!flag) {
      r.error = arg.rfind("-", 0) == 0 ? "unknown flag " + Quote(arg) : "unexpected argument " + Quote(arg);
      return r;
    }
    std::string value;
    if (flag->value) {
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < args.size()) {
        // Takes the next argument whatever it starts with, which "--script -" depends on, and
        // advances i so that the value is not read again as a flag.
        value = args[++i];
      } else {
        r.error = name + " needs a value (" + flag->value + ")";
        return r;
      }
    } else if (inlineValue) {
      r.error = name + " takes no value";
      return r;
    }
    // Comparing the action before and after the handler spots action flags without marking them in
    // the table. Repeating the same one changes nothing, so "--version --version" is accepted.
    const Action before = r.options.action;
    if (std::string e = flag->apply(r.options, value); !e.empty()) {
      r.error = std::string(flag->name) + ": " + e;
      return r;
    }
    const Action after = r.options.action;
    if (after != before) {
      // --help wins over anything; two other actions at once are a mistake.
      if (before == Action::Help) {
        // The handler has already overwritten the action, so "--help --version" needs Help put
        // back. In the other order Help replaces Version through the last branch, while "--version
        // --licences" ends in the error.
        r.options.action = Action::Help;
      } else if (before != Action::Run && after != Action::Help) {
        r.error = std::string(actionFlag) + " and " + flag->name + " cannot be used together";
        return r;
      } else {
        actionFlag = flag->name;
      }
    }
  }
  // Runs after the loop so that the order of flags does not matter: "--rounds 5 --autoplay good"
  // is as valid as the reverse.
  r.error = CheckCombination(r.options);
  return r;
}

std::string HelpText() {
  std::string out = "usage: tower [flags]\n";
  for (const Flag& f : kFlags) {
    std::string left = std::string("  ") + (f.shortName ? std::string(f.shortName) + ", " : std::string()) + f.name +
                       (f.value ? std::string(" ") + f.value : std::string());
    // Pads the left column to 24 characters so the help texts line up: "  -h, --help" has 12 and
    // gains 12 spaces. A longer entry gets one space, which keeps it apart from its help text at
    // the cost of alignment.
    if (left.size() < 24)
      left.resize(24, ' ');
    else
      left += ' ';
    out += left + f.help + "\n";
  }
  return out;
}

// Copies the table without its handlers. The pointers refer to string literals, so they outlive
// the returned vector; shortName and value can be null and need a check before use.
std::vector<FlagDoc> FlagDocs() {
  std::vector<FlagDoc> out;
  for (const Flag& f : kFlags) out.push_back({f.shortName, f.name, f.value, f.help});
  return out;
}

}  // namespace app
