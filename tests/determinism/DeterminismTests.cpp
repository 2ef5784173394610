// A scripted round with a fixed seed and frame time must give the same dump
// every time: the same run twice in one process, and the same dump as when
// the golden hash below was taken.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Dump.h"
#include "app/Flags.h"
#include "app/Runner.h"
#include "app/ScriptRunner.h"
#include "base_camera/BaseController.h"
#include "block/GetPointsByHightTextAnimationHelper.h"
#include "engine/Engine.h"
#include "engine/core/Random.h"
#include "engine/platform/Platform.h"
#include "hud/GoldTexController.h"
#include "hud/UiController.h"
#include "lobby/LobbyUiController.h"
#include "persistence/MenueMain.h"
#include "round/GameMain.h"
#include "scenes/Scenes.h"
#include "support/ScriptedRound.h"

namespace {

// Dump of the scripted round with seed 7 and 16 ms frames. Floating-point
// results depend on the compiler's code generation: a deliberate change to
// the game, the engine or the script changes this too. Update it only after
// checking that the new dump is what the change should give.
constexpr std::uint64_t kGoldenHash = 0x63a80d3684a51c14ull;
constexpr std::uint64_t kSeed = testsupport::kScriptedRoundSeed;

using testsupport::Fnv1a64;

std::string Hex(std::uint64_t v) {
  char buf[19];
  std::snprintf(buf, sizeof buf, "0x%016llx", static_cast<unsigned long long>(v));
  return buf;
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

struct RoundResult {
  std::string dump;
  std::int64_t frames = 0;
};

// Plays the script as `tower --headless --scene Game --seed 7 --frame-ms 16
// --script ...` would, in a data folder of its own, and dumps the end.
RoundResult PlayScriptedRound(const std::string& script) {
  static int serial = 0;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("tower-determinism-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  engine::DataDirectory::SetOverride(dir.string());
  engine::Preferences::Reload();
  engine::Random::SetProcessSeed(kSeed);
  MenueMain::ResetClassState();

  RoundResult result;
  {
    const app::Options options = testsupport::ScriptedRoundOptions();
    std::string error;
    engine::Engine engine;
    EXPECT_TRUE(app::PrepareEngine(engine, options, error)) << error;
    auto runner = app::ScriptRunner::Parse(script, error);
    EXPECT_TRUE(runner) << error;
    if (runner) {
      const float dt = static_cast<float>(options.frameMs / 1000.0);
      while (runner->BeforeFrame(engine)) engine.Frame(dt);
      EXPECT_FALSE(runner->Failed()) << runner->Error();
    }
    result.dump = app::DumpJson(engine);
    result.frames = engine.GetTime().frameCount;
  }

  engine::DataDirectory::ClearOverride();
  engine::Preferences::Reload();
  engine::Random::ClearProcessSeed();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return result;
}

class ScriptedRound : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    script_ = ReadFile(TOWER_DETERMINISM_SCRIPT);
    first_ = PlayScriptedRound(script_);
    second_ = PlayScriptedRound(script_);
  }
  static inline std::string script_;
  static inline RoundResult first_, second_;
};

TEST_F(ScriptedRound, PlaysTheWholeScriptAndLandsBlocks) {
  ASSERT_FALSE(script_.empty()) << "cannot read " << TOWER_DETERMINISM_SCRIPT;
  EXPECT_GT(first_.frames, 800);
  // The round must really have been played, or equal dumps would prove nothing.
  EXPECT_NE(first_.dump.find("\"scene\":\"Game\""), std::string::npos);
  EXPECT_NE(first_.dump.find("\"tag\":\"LevelObject\""), std::string::npos) << "no block landed";
  EXPECT_EQ(first_.dump.find("\"GameMain.Blockhight\":2.5,"), std::string::npos) << "the stack never grew";
}

TEST_F(ScriptedRound, RepeatsExactlyWithinAProcess) {
  EXPECT_EQ(first_.frames, second_.frames);
  EXPECT_EQ(Hex(Fnv1a64(first_.dump)), Hex(Fnv1a64(second_.dump)));
  if (first_.dump != second_.dump) {
    std::size_t at = 0;
    while (at < first_.dump.size() && at < second_.dump.size() && first_.dump[at] == second_.dump[at]) ++at;
    ADD_FAILURE() << "the dumps first differ at byte " << at << ": \"" << first_.dump.substr(at, 80) << "\" against \""
                  << second_.dump.substr(at, 80) << "\"";
  }
}

TEST_F(ScriptedRound, MatchesTheGoldenHash) {
  const std::uint64_t actual = Fnv1a64(first_.dump);
#if defined(__SANITIZE_ADDRESS__)
  // Instrumented code may round differently; equality between runs still holds there.
  if (actual != kGoldenHash) GTEST_SKIP() << "sanitizer build: dump hash " << Hex(actual) << " is not the golden one";
#endif
  EXPECT_EQ(Hex(actual), Hex(kGoldenHash))
      << "the scripted round's dump changed; if that is intended, set kGoldenHash to " << Hex(actual);
}

}  // namespace
