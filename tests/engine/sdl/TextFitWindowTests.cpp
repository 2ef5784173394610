// Every label's text fits its box on every screen, at the shapes players
// have, with the long numbers a seasoned player sees: the canvas drawer logs
// each label it had to draw past the edge of its box.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WindowRun.h"
#include "app/ScriptRunner.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Notice.h"
#include "engine/platform/Platform.h"
#include "engine/text/Language.h"
#include "engine/ui/Ui.h"
#include "hud/GoldTexController.h"
#include "hud/UiController.h"
#include "persistence/MenueMain.h"
#include "round/GameMain.h"
#include "scenes/Scenes.h"
#include "state/RoundState.h"
#include "support/Catalogue.h"

namespace {

struct Shape {
  int w, h;
  engine::Insets safeArea{};
};
// Desktop windows, then the phone browser's: 390x844 CSS pixels and at three
// device pixels each, 844x390 with its notch and home bar (in CSS pixels and
// at three device pixels), and a tablet's 820x1180.
const Shape kShapes[] = {{1080, 2340},
                         {720, 1280},
                         {1280, 720},
                         {1920, 1080},
                         {2560, 800},
                         {480, 320},
                         {390, 844, {0, 47, 0, 34}},
                         {1170, 2532, {0, 141, 0, 102}},
                         {844, 390, {47, 0, 47, 34}},
                         {2532, 1170, {141, 0, 141, 102}},
                         {2532, 1170, {0, 141, 0, 102}},
                         {820, 1180}};

// Through the lobby, every shop page and the confirm panel.
constexpr const char* kLobbyTour =
    "wait 5\n"
    "click SoundSwitch\n"
    "wait 3\n"
    "click DesignShopButton\n"
    "wait 5\n"
    "click DesignChooserNext\n"
    "wait 3\n"
    "click DesignChooserNext\n"
    "wait 3\n"
    "click DesignChooserNext\n"
    "wait 5\n"
    "click CloseDesignShop\n"
    "wait 5\n"
    "click BackgroundShopButton\n"
    "wait 5\n"
    "click BackgroundChooserNext\n"
    "wait 5\n"
    "click CloseBackgroundShop\n"
    "wait 5\n"
    "click EffectShopButton\n"
    "wait 5\n"
    "click CloseEffectShop\n"
    "wait 5\n"
    "click DesignShopButton\n"
    "wait 5\n"
    "click DesignBuy1\n"  // the shop opens on its last page, where one design stands
    "wait 5\n";

// The Credits panel, paged, and the privacy panel.
constexpr const char* kPanelTour =
    "wait 5\n"
    "click CreditsButton\n"
    "wait 5\n"
    "click CreditsPanelPageDown\n"
    "wait 10\n"
    "click CreditsPanelClose\n"
    "wait 5\n"
    "click PrivacyButton\n"
    "wait 10\n";

// The first-play hint, the nudge after a tap, a block in hand with its price,
// a drop, the pause menu (by the caller), then a long round's results (ended
// by the caller at frame 60) counted up at once.
constexpr const char* kRoundTour =
    "wait 8\n"
    "pressw 1\n"
    "release\n"
    "wait 10\n"
    "pressw -3\n"
    "movew 0\n"
    "movew 3\n"
    "wait 10\n"
    "release\n"
    "wait 60\n"
    "click ResultsPanel\n"
    "wait 10\n";

class TextFitInWindow : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    engine::SetLanguage("en");
    engine::Notice::Clear();
    engine::Random::ClearProcessSeed();
    engine::DataDirectory::ClearOverride();
  }

  // A returning player's folder: a fortune in gold and a best the round
  // below beats; or a save that cannot be read, with the longest notice.
  void Start(const std::string& scene, bool unreadable = false) {
    // One folder per process: other runs of this test may be going on at once.
    const std::string dir = ::testing::TempDir() + "tower-sdl-text-fit-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    dir_ = dir;
    engine::DataDirectory::SetOverride(dir);
    engine::Preferences::Reload();
    MenueMain::ResetClassState();
    engine::Notice::Clear();
    MenueMain::gameData = MenueMain::NewFirstRunRecord(testsupport::Catalogue(8, 3));
    MenueMain::gameData->gold = 1234567;
    MenueMain::gameData->hightScore = 4000;
    ASSERT_TRUE(MenueMain::SaveData());
    MenueMain::ResetClassState();
    if (unreadable) {
      std::ofstream(std::filesystem::path(dir) / "data.dat", std::ios::binary | std::ios::trunc) << "not a save file";
      engine::Notice::Set(engine::Tr(MenueMain::kKeptAsItIsNotice));
    }
    engine::Random::SetProcessSeed(3);
    engine_ = std::make_unique<engine::Engine>();
    RegisterScenes(*engine_);
    engine_->LoadScene(scene);
  }

  // Plays the script in a window of this shape; `each` runs before every frame with its number.
  void Play(const Shape& s, const std::string& script, long frames,
            const std::function<void(engine::Engine&, long)>& each = {}) {
    std::string error;
    std::optional<app::ScriptRunner> runner = app::ScriptRunner::Parse(script, error);
    ASSERT_TRUE(runner) << error;
    engine::sdl::WindowOptions options;
    options.width = s.w;
    options.height = s.h;
    options.safeArea = s.safeArea;
    long frame = 0;
    RunAndShoot(
        *engine_, frames,
        [&](engine::Engine& e) {
          runner->BeforeFrame(e);
          if (each) each(e, frame);
          ++frame;
          return !runner->Failed();
        },
        options);
    EXPECT_FALSE(runner->Failed()) << runner->Error();
  }

  static std::vector<std::string> TooLong() {
    std::vector<std::string> out;
    for (const engine::Log::Entry& e : engine::Log::Recent()) {
      if (e.message.find("does not fit its box") != std::string::npos) out.push_back(e.message);
    }
    return out;
  }

  std::unique_ptr<engine::Engine> engine_;
  std::string dir_;
};

// The same tour in every language the game ships.
class TextFitInEveryLanguage : public TextFitInWindow, public ::testing::WithParamInterface<std::string> {};

TEST_P(TextFitInEveryLanguage, EveryLabelFitsItsBoxOnEveryScreenAndShape) {
  ASSERT_TRUE(engine::SetLanguage(GetParam()));
  for (const Shape& s : kShapes) {
    const std::string what = std::to_string(s.w) + "x" + std::to_string(s.h);
    SCOPED_TRACE(what);
    engine::Log::ClearRecent();
    auto shown = [&](const char* name) {
      const engine::SceneObject* o = engine_->CurrentScene().Find(name);
      return o && o->ActiveInHierarchy();
    };

    Start("Menue");
    Play(s, kLobbyTour, 95);
    EXPECT_TRUE(shown("BuyCheckPanel")) << what << ": the confirm panel is not open";

    // The Credits a page down, then the privacy statement: their titles and page buttons.
    Start("Menue");
    Play(s, kPanelTour, 40, [&](engine::Engine&, long frame) {
      if (frame == 20) {
        EXPECT_TRUE(shown("CreditsPanel")) << what << ": the Credits are not open";
      }
    });
    EXPECT_TRUE(shown("PrivacyPanel")) << what << ": the privacy statement is not open";

    Start("Game");
    Play(s, kRoundTour, 110, [](engine::Engine& e, long frame) {
      if (frame == 40) e.RequestPause(true);
      if (frame == 50) e.RequestPause(false);
      if (frame == 60) {
        // A long round, with the streak bonus and a new best.
        RoundOf(e).uiController.HPoints = 4321;
        RoundOf(e).goldTexController.x5Sore = 340;
        RoundOf(e).GameOver(1);
      }
    });
    ASSERT_TRUE(RoundOf(*engine_).RoundOver()) << what << ": the round did not end";
    EXPECT_TRUE(shown("BonusLine")) << what << ": the results were not counted up";
    EXPECT_TRUE(shown("NewHighscore")) << what << ": no new best";

    Start("Menue", true);
    Play(s, "wait 10\n", 10);
    EXPECT_TRUE(shown("SaveNotice")) << what << ": the unreadable save is not told";
    EXPECT_TRUE(shown("NoticeBanner")) << what << ": no notice in the lobby";
    Start("Game", true);
    Play(s, "wait 10\n", 10);
    EXPECT_TRUE(shown("NoticeBanner")) << what << ": no notice in the round";

    for (const std::string& line : TooLong()) ADD_FAILURE() << what << ": " << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFitInEveryLanguage,
                         ::testing::Values("en", "de", "es", "fr", "it", "nl", "pl", "pt_BR", "ru"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The check itself: a label given a box too small for its words is reported, once.
TEST_F(TextFitInWindow, ALabelTooLongForItsBoxIsReportedOnce) {
  Start("Menue");
  engine::Log::ClearRecent();
  Play(Shape{1280, 720}, "wait 30\n", 30, [](engine::Engine& e, long frame) {
    if (frame != 5) return;
    engine::SceneObject* title = e.CurrentScene().Find("Title");
    ASSERT_NE(title, nullptr);
    auto* label = title->GetComponent<engine::TextLabel>();
    ASSERT_NE(label, nullptr);
    label->text = "TOWER TOWER TOWER";
  });
  std::vector<std::string> reported;
  for (const std::string& line : TooLong()) {
    if (line.find("/Title ") != std::string::npos) reported.push_back(line);
  }
  ASSERT_EQ(reported.size(), 1u) << "25 frames drawn with it, one report";
  EXPECT_NE(reported[0].find("\"TOWER TOWER TOWER\""), std::string::npos) << reported[0];
}

}  // namespace
