/*
 * Checks the command-line parser from the outside, through ParseFlags and the help text. Tables
 * pair an argument list, without the program name, with either a test on the parsed options or a
 * piece of the expected error, and one loop runs each table. The help text is read back line by
 * line and compared with a fixed list, so a new flag that shows up there has to be added to that
 * list as well. The last test pins how long values are shortened in error messages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "app/Flags.h"

namespace {

using app::Options;
using app::ParseFlags;

// A command line that must parse, with a predicate instead of a whole expected Options, so that a
// case names just the fields it is about.
struct GoodCase {
  std::vector<std::string> args;
  std::function<bool(const Options&)> check;
};

// Covers the defaults, both ways to give a value ("--frames 10" and "--frames=0"), and the rules
// for which flag wins: a later --windowed undoes --fullscreen, and help beats the other actions in
// either order.
TEST(Flags, GoodCommandLines) {
  // The long seed is 2^64 - 1, the largest 64-bit value; the bad cases below refuse the next
  // number up. Seed 0 has its own case because it must count as a seed that was given, not as a
  // missing one.
  const GoodCase cases[] = {
      {{},
       [](const Options& o) {
         // Without flags, frames and rounds hold -1, which keeps "--frames=0" distinct from no
         // limit given. seed, autoplay and device are empty rather than set to a default value.
         // The frame time is compared with a tolerance because 1000/60 has no exact binary form.
         return o.action == app::Action::Run && !o.headless && o.frames == -1 && o.scene == "Menue" &&
                std::abs(o.frameMs - 1000.0 / 60.0) < 1e-9 && !o.seed && !o.autoplay && o.rounds == -1 &&
                o.width == 1280 && o.height == 720 && !o.device && !o.fullscreen;
       }},
      {{"--headless", "--frames", "10", "--scene", "Game"},
       [](const Options& o) { return o.headless && o.frames == 10 && o.scene == "Game"; }},
      {{"--frames=0"}, [](const Options& o) { return o.frames == 0; }},
      {{"--frame-ms", "20"}, [](const Options& o) { return o.frameMs == 20.0; }},
      {{"--frame-ms=0.5"}, [](const Options& o) { return o.frameMs == 0.5; }},
      {{"--seed", "18446744073709551615"}, [](const Options& o) { return o.seed == 18446744073709551615ull; }},
      {{"--seed", "0"}, [](const Options& o) { return o.seed == 0u; }},
      {{"--data-dir", "/tmp/x", "--script", "-", "--dump-at-exit", "d.json"},
       [](const Options& o) { return o.dataDir == "/tmp/x" && o.scriptPath == "-" && o.dumpAtExit == "d.json"; }},
      {{"--autoplay", "poor", "--rounds", "3", "--report", "r.json"},
       [](const Options& o) { return o.autoplay == AutoMode::Poor && o.rounds == 3 && o.reportPath == "r.json"; }},
      {{"--autoplay=miss"}, [](const Options& o) { return o.autoplay == AutoMode::Miss; }},
      {{"--size", "800x600"}, [](const Options& o) { return o.width == 800 && o.height == 600; }},
      {{"--safe-area", "0,132.5,0,80"},
       [](const Options& o) {
         // The order is left, top, right, bottom. 132.5 can be held exactly in a float, so
         // comparing with == works here.
         return o.safeArea.left == 0 && o.safeArea.top == 132.5f && o.safeArea.right == 0 && o.safeArea.bottom == 80;
       }},
      {{"--safe-area=140,0,140,48"},
       [](const Options& o) { return o.safeArea.left == 140 && o.safeArea.right == 140; }},
      {{"--device", "handheld"}, [](const Options& o) { return o.device == engine::DeviceType::Handheld; }},
      {{"--device", "other"}, [](const Options& o) { return o.device == engine::DeviceType::Other; }},
      {{"--fullscreen"}, [](const Options& o) { return o.fullscreen; }},
      {{"--fullscreen", "--windowed"}, [](const Options& o) { return !o.fullscreen; }},
      {{"--mute", "--font", "f.ttf", "--screenshot", "s.png", "--frames", "3"},
       [](const Options& o) { return o.mute && o.fontPath == "f.ttf" && o.screenshotPath == "s.png"; }},
      {{"--privacy-url", "https://example.org/privacy"},
       [](const Options& o) { return o.privacyUrl == "https://example.org/privacy"; }},
      {{"--challenge", "VFdSQw", "--page-url", "https://example.org/tower/?lang=de"},
       [](const Options& o) {
         // The page address keeps its query part; an address with a #fragment is refused in the
         // bad cases.
         return o.challengeCode == "VFdSQw" && o.pageUrl == "https://example.org/tower/?lang=de";
       }},
      {{"--help"}, [](const Options& o) { return o.action == app::Action::Help; }},
      {{"--version"}, [](const Options& o) { return o.action == app::Action::Version; }},
      // Asking for help wins over combinations that could not run, and over other actions.
      {{"--rounds", "2", "--help"}, [](const Options& o) { return o.action == app::Action::Help; }},
      {{"--export", "x", "-h"}, [](const Options& o) { return o.action == app::Action::Help; }},
      {{"-h", "--version"}, [](const Options& o) { return o.action == app::Action::Help; }},
      {{"-h"}, [](const Options& o) { return o.action == app::Action::Help; }},
      {{"-V"}, [](const Options& o) { return o.action == app::Action::Version; }},
      {{"--licences"}, [](const Options& o) { return o.action == app::Action::Licences; }},
      {{"--export", "out.dat"},
       [](const Options& o) { return o.action == app::Action::Export && o.transferPath == "out.dat"; }},
      {{"--import=-odd name.dat", "--data-dir", "d"},
       [](const Options& o) {
         // With the "=" form everything behind the sign is the value, so a leading dash and a
         // space both survive.
         return o.action == app::Action::Import && o.transferPath == "-odd name.dat" && o.dataDir == "d";
       }},
      {{"--autoplay", "good", "--rounds", "2", "--record", "run.replay"},
       [](const Options& o) { return o.recordPath == "run.replay" && o.replayPath.empty(); }},
      {{"--headless", "--replay=run.replay", "--frames", "100", "--dump-at-exit", "d.json", "--size", "400x300"},
       [](const Options& o) {
         // A replay may be combined with a frame limit, a dump and a window size. Flags that would
         // change its input or its start, such as --autoplay or --seed, are refused in the bad
         // cases.
         return o.headless && o.replayPath == "run.replay" && o.frames == 100 && o.recordPath.empty();
       }},
      // "--" ends the flags; a value that looks like a flag is still a value.
      {{"--headless", "--frames", "5", "--"}, [](const Options& o) { return o.headless && o.frames == 5; }},
      {{"--font", "--"}, [](const Options& o) { return o.fontPath == "--"; }},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    // Prints the command line with a failure, since the cases have no names of their own.
    SCOPED_TRACE(line);
    const auto r = ParseFlags(c.args);
    // ASSERT ends the whole test at the first line that does not parse, because its options would
    // say nothing useful. A failed predicate below lets the remaining cases run.
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_TRUE(c.check(r.options));
  }
}

// Covers missing values, malformed or out-of-range numbers, flags that exclude or need each other,
// unknown flags and stray arguments.
TEST(Flags, BadCommandLinesNameTheProblem) {
  // The second part need only occur somewhere in the error. Where it is just a flag's name, the
  // case proves that the flag is blamed but leaves the wording free; longer texts pin the wording.
  // "--rounds 0" would thus also pass with the message about --autoplay. Short flags cannot be
  // joined ("-hV") or take "=", and whatever follows "--" is an unexpected argument, even "--help"
  // or a second "--".
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "-1"}, "--frames"},
      {{"--frames", "ten"}, "--frames"},
      {{"--frames", "10x"}, "--frames"},
      {{"--frames", "99999999999999999999999"}, "--frames"},
      {{"--frame-ms", "0"}, "--frame-ms"},
      {{"--frame-ms", "-5"}, "--frame-ms"},
      {{"--frame-ms", "inf"}, "--frame-ms"},
      {{"--frame-ms", "nan"}, "--frame-ms"},
      {{"--seed", "-3"}, "--seed"},
      {{"--seed", "18446744073709551616"}, "--seed"},
      {{"--scene", ""}, "--scene"},
      {{"--data-dir="}, "--data-dir"},
      {{"--size", "800"}, "--size"},
      {{"--size", "0x600"}, "--size"},
      {{"--size", "800x"}, "--size"},
      {{"--size", "800x600x2"}, "--size"},
      {{"--size", "99999x600"}, "--size"},
      {{"--safe-area", "10,20,30"}, "--safe-area"},
      {{"--safe-area", "10,20,30,40,50"}, "--safe-area"},
      {{"--safe-area", "10,-1,0,0"}, "--safe-area"},
      {{"--safe-area", "10,,0,0"}, "--safe-area"},
      {{"--safe-area", "0,0,0,nan"}, "--safe-area"},
      {{"--safe-area", "0,0,0,99999"}, "--safe-area"},
      {{"--autoplay", "great"}, "--autoplay"},
      {{"--device", "tablet"}, "--device"},
      {{"--rounds", "0"}, "--rounds"},
      {{"--rounds", "3"}, "--rounds needs --autoplay"},
      {{"--report", "r.json"}, "--report needs --autoplay"},
      {{"--headless", "--screenshot", "s.png"}, "--screenshot"},
      {{"--privacy-url", "javascript:alert(1)"}, "--privacy-url"},
      {{"--privacy-url", "file:///etc/passwd"}, "--privacy-url"},
      {{"--challenge", ""}, "--challenge"},
      {{"--challenge", "abc", "--scene", "Game"}, "--challenge starts from the lobby"},
      {{"--replay", "r", "--challenge", "abc"}, "--replay and --challenge cannot be used together"},
      {{"--page-url", "ftp://example.org/tower"}, "--page-url"},
      {{"--page-url", "https://example.org/tower#c=old"}, "without a #fragment"},
      {{"--mute=yes"}, "--mute takes no value"},
      {{"--bogus"}, "unknown flag \"--bogus\""},
      {{"-x"}, "unknown flag \"-x\""},
      {{"-hV"}, "unknown flag"},
      {{"-h=1"}, "unknown flag"},
      {{"Game"}, "unexpected argument \"Game\""},
      {{"--", "--help"}, "unexpected argument \"--help\""},
      {{"--", "--"}, "unexpected argument \"--\""},
      {{"--export", "a", "--import", "b"}, "--export and --import cannot be used together"},
      {{"--record"}, "--record needs a value (FILE)"},
      {{"--replay="}, "--replay"},
      {{"--replay", "r", "--record", "s"}, "--replay and --record cannot be used together"},
      {{"--replay", "r", "--autoplay", "good"}, "--replay plays its own input"},
      {{"--replay", "r", "--script", "s.txt"}, "--replay plays its own input"},
      {{"--replay", "r", "--headless", "--save-loop", "3"}, "--save-loop"},
      {{"--replay", "r", "--seed", "4"}, "--replay brings its own seed"},
      {{"--replay", "r", "--scene", "Game"}, "--replay brings its own seed"},
      {{"--replay", "r", "--data-dir", "d"}, "--replay brings its own seed"},
      {{"--headless", "--save-loop", "3", "--record", "r"}, "--record cannot record --save-loop"},
      {{"--licences", "--check-save"}, "--licences and --check-save cannot be used together"},
      {{"-V", "--version=2"}, "--version takes no value"},
      {{"--export"}, "--export needs a value (FILE)"},
      {{"--import="}, "--import"},
  };
  for (const auto& [args, expected] : cases) {
    std::string line;
    for (const auto& a : args) line += a + " ";
    SCOPED_TRACE(line);
    const auto r = ParseFlags(args);
    ASSERT_FALSE(r.Ok());
    // On failure the full error is printed, so a changed wording can be read straight from the
    // test output.
    EXPECT_NE(r.error.find(expected), std::string::npos) << r.error;
  }
}

// Compares the flags in the help text with a fixed list, in both directions: a flag that is
// missing, extra or listed twice fails.
TEST(Flags, HelpHasOneLinePerFlag) {
  const std::vector<std::string> flags = {
      "--help",      "--version",    "--headless",     "--frames",     "--scene",    "--frame-ms", "--seed",
      "--data-dir",  "--script",     "--dump-at-exit", "--autoplay",   "--rounds",   "--report",   "--memory-report",
      "--save-loop", "--check-save", "--privacy-url",  "--fullscreen", "--windowed", "--size",     "--mute",
      "--device",    "--font",       "--screenshot",   "--safe-area",  "--licences", "--export",   "--import",
      "--record",    "--replay",     "--lang",         "--challenge",  "--page-url",
  };
  std::istringstream help(app::HelpText());
  std::vector<std::string> listed;
  for (std::string line; std::getline(help, line);) {
    // A flag's line starts with exactly two spaces and a dash; headings and deeper-indented lines
    // are passed over.
    if (line.rfind("  -", 0) != 0) continue;
    // Takes the word from column 2 up to the next space. In "  -h, --help" that is "-h,", so the
    // lines below read again from column 6 and get "--help". Without a further space the count is
    // huge and substr stops at the end of the line.
    std::string name = line.substr(2, line.find(' ', 2) - 2);
    if (name == "-h,") name = line.substr(6, line.find(' ', 6) - 6);
    if (name == "-V,") name = line.substr(6, line.find(' ', 6) - 6);
    listed.push_back(name);
    // A line of 26 characters or fewer is taken to hold a flag without its description.
    EXPECT_GT(line.size(), 26u) << "no description: " << line;
  }
  std::vector<std::string> expected = flags;
  std::sort(expected.begin(), expected.end());
  // Both lists are sorted so that the order of the help text does not matter. Duplicates stay in,
  // so they still show up as a difference.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, expected);
}

// A value of any size is quoted in an error by at most its first 80 bytes,
// cut between characters, with its full size named.
TEST(Flags, ErrorsQuoteAtMostEightyBytesOfAValue) {
  const std::string huge(100000, '7');
  std::string accented;
  for (int i = 0; i < 60; ++i) accented += "\xc3\xa9";  // 120 bytes of two-byte characters
  // The limit counts bytes of the quoted argument, dashes included: "--" and 78 sevens make 80.
  // The 60 accented letters take 120 bytes, and 80 bytes hold exactly 40 of them. With an "x" in
  // front, the 80th byte would split a letter, so the quote ends after 79 bytes: the "x" and 39
  // letters. The value of exactly 80 bytes is quoted whole, with neither dots nor a size.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--frames", huge + "x"}, "got \"" + huge.substr(0, 80) + "...\" (100001 bytes)"},
      {{"--" + huge}, "unknown flag \"--" + huge.substr(0, 78) + "...\" (100002 bytes)"},
      {{huge}, "unexpected argument \"" + huge.substr(0, 80) + "...\" (100000 bytes)"},
      {{"--device", accented}, "got \"" + accented.substr(0, 80) + "...\" (120 bytes)"},
      {{"--device", "x" + accented}, "got \"x" + accented.substr(0, 78) + "...\" (121 bytes)"},
      {{"--device", std::string(80, 'q')}, "got \"" + std::string(80, 'q') + "\""},
  };
  for (const auto& [args, expected] : cases) {
    const auto r = ParseFlags(args);
    ASSERT_FALSE(r.Ok());
    // The printed error is cut to 300 bytes, so a failure does not flood the log with the 100000
    // sevens.
    EXPECT_NE(r.error.find(expected), std::string::npos) << r.error.substr(0, 300);
    // Bounds the whole message, which would catch the long value being repeated uncut elsewhere in
    // it.
    EXPECT_LT(r.error.size(), 200u);
  }
}

}  // namespace
