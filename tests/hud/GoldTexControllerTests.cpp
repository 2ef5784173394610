// The results panel: the award, the highscore, the texts, and the count-up
// as a player sees it, on a lost popup built the way the round builds it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/animation/Animation.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Ui.h"
#include "hud/GoldTexController.h"
#include "hud/UiController.h"
#include "persistence/MenueMain.h"
#include "round/GameMain.h"
#include "scenes/ResultsPanel.h"
#include "scenes/Scenes.h"
#include "state/RoundState.h"
#include "support/Catalogue.h"
#include "support/GameTestBase.h"

using engine::SceneObject;

namespace {

class ResultsPanelTest : public GameTestBase {
 protected:
  ResultsPanelTest() : GameTestBase("results") {}

  void SetUp() override {
    GameTestBase::SetUp();
    // The popup as the round has it: hidden at load, the round controller on
    // an object that stays off so no round runs.
    engine_->RegisterScene("Results", [](engine::Scene& s) {
      SceneObject* canvas = s.CreateObject("Canvas");
      canvas->AddComponent<engine::Canvas>();
      SceneObject* popup = s.CreateObject("LostPopup", canvas);
      auto* rect = popup->AddComponent<engine::RectTransform>();
      rect->sizeDelta = {680, 520};
      rect->SetAnchoredPosition({0, 0});
      SceneObject* round = s.CreateObject("Round");
      round->SetActive(false);
      BuildResultsPanel(s, *popup, *round->AddComponent<GameMain>());
      popup->SetActive(false);
    });
    engine_->LoadScene("Results");
    Step();
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->Frame(0.02f);
  }
  SceneObject* Find(const std::string& name) { return engine_->CurrentScene().Find(name); }
  std::string Text(const std::string& name) { return engine::FindTextLabel(*Find(name))->text; }
  bool Shown(const std::string& name) { return Find(name)->ActiveSelf(); }

  // The end of a round: the record, the round's points and bonuses, then the popup shows.
  void EndRound(int gold, int points, int bonuses, int highscore) {
    MenueMain::gameData = MenueMain::NewFirstRunRecord(testsupport::Catalogue(8, 4));
    MenueMain::gameData->gold = gold;
    MenueMain::gameData->hightScore = highscore;
    RoundOf(*engine_).uiController.HPoints = points;
    RoundOf(*engine_).goldTexController.x5Sore = bonuses;
    Find("LostPopup")->SetActive(true);
  }

  float LastKey(const std::string& property) {
    const engine::AnimationClip* clip = Find("ResultsPanel")->GetComponent<engine::Animation>()->clip.get();
    for (const engine::CurveBinding& b : clip->Bindings()) {
      if (b.property == property) return b.curve.LastKeyTime();
    }
    ADD_FAILURE() << "no curve for " << property;
    return -1;
  }
};

TEST_F(ResultsPanelTest, AwardTextsHighscoreAndClipTimes) {
  struct Case {
    int gold, points, bonuses, highscore;
    const char* pointsLine;
    const char* bonusLine;
    int goldAfter, highscoreAfter;
    bool marker;
    float t1, t2, t3;
  };
  for (const Case& c : {
           Case{100, 250, 3, 200, "Points: 250*1= 250", "Bonus: 3*5=  15", 365, 250, true, 25.5f, 25.6f, 28.2f},
           Case{100, 1234, 0, 0, "Points: 1234*1=1 234", "Bonus: 0*5=  0", 1334, 1234, true, 123.9f, 124.0f, 125.1f},
           Case{40, 0, 2, 10, "Points: 0*1= 0", "Bonus: 2*5=  10", 50, 10, false, 0.5f, 0.6f, 2.7f},
           Case{100, 300, 1, 300, "Points: 300*1= 300", "Bonus: 1*5=  5", 405, 300, false, 30.5f, 30.6f, 32.2f},
       }) {
    SCOPED_TRACE(c.pointsLine);
    engine_->LoadScene("Results");
    Step();
    EndRound(c.gold, c.points, c.bonuses, c.highscore);

    EXPECT_EQ(Text("PointsLine"), c.pointsLine);
    EXPECT_EQ(Text("BonusLine"), c.bonusLine);
    EXPECT_EQ(MenueMain::gameData->gold, c.goldAfter);
    EXPECT_EQ(MenueMain::gameData->hightScore, c.highscoreAfter);
    EXPECT_EQ(Shown("NewHighscore"), c.marker);
    auto stored = MenueMain::LoadData();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->gold, c.goldAfter);
    EXPECT_EQ(stored->hightScore, c.highscoreAfter);

    EXPECT_NEAR(LastKey("gold_privat"), c.t1, 1e-4f);
    EXPECT_NEAR(LastKey("startShowBonus"), c.t2, 1e-4f);
    EXPECT_NEAR(LastKey("gold_privatbyBonus"), c.t3, 1e-4f);
    EXPECT_NEAR(LastKey("localScale.x"), c.t3 + 1.8f, 1e-4f);
    EXPECT_NEAR(LastKey("localScale.y"), c.t3 + 1.8f, 1e-4f);
  }
}

TEST_F(ResultsPanelTest, CountUpShowsTheAwardStepByStep) {
  // G = 100, P = 20, X = 2: T1 = 2.5 s, T2 = 2.6 s, T3 = 4.7 s, end 6.5 s.
  EndRound(100, 20, 2, 0);
  SceneObject* panel = Find("ResultsPanel");
  auto scale = [&] { return panel->GetTransform().LocalScale(); };
  int frames = 0;  // clip time is frames * 0.02 s from the moment the popup showed
  auto at = [&](float seconds) {
    const int target = static_cast<int>(seconds / 0.02f + 0.5f);
    Step(target - frames);
    frames = target;
  };

  at(0.3f);
  EXPECT_EQ(Text("GoldText"), "  100");
  EXPECT_FALSE(Shown("BonusLine"));
  at(1.5f);
  EXPECT_EQ(Text("GoldText"), "  110");
  at(3.0f);
  EXPECT_EQ(Text("GoldText"), "  120");
  EXPECT_TRUE(Shown("BonusLine"));
  EXPECT_EQ(scale().x, 1.0f);
  at(4.2f);
  EXPECT_EQ(Text("GoldText"), "  125");
  at(5.1f);
  EXPECT_NEAR(scale().x, 1.2f, 1e-3f);
  EXPECT_NEAR(scale().y, 1.2f, 1e-3f);
  at(7.0f);
  EXPECT_EQ(Text("GoldText"), "  130");
  EXPECT_TRUE(Shown("BonusLine"));
  EXPECT_EQ(scale().x, 1.0f);
  EXPECT_FALSE(panel->GetComponent<engine::Animation>()->IsPlaying());
  EXPECT_EQ(MenueMain::gameData->gold, 130);
}

TEST_F(ResultsPanelTest, FailedSaveKeepsTheAwardButShowsNoCountUp) {
  std::filesystem::create_directories(dataDir_ / "data.dat");  // a folder where the file should be
  EndRound(100, 20, 2, 0);
  EXPECT_EQ(MenueMain::gameData->gold, 130);
  Step(200);
  EXPECT_FALSE(Find("ResultsPanel")->GetComponent<engine::Animation>()->IsPlaying());
  EXPECT_EQ(Text("GoldText"), "  100");
  EXPECT_FALSE(Shown("BonusLine"));
}

TEST_F(ResultsPanelTest, PopupButtonsLeaveTheRoundAndSave) {
  for (const auto& [button, scene] : {std::pair{"AgainButton", "Game"}, std::pair{"MenueButton", "Menue"}}) {
    SCOPED_TRACE(button);
    engine_->LoadScene("Results");
    Step();
    EndRound(100, 20, 0, 0);
    Step();
    MenueMain::gameData->gold = 4242;  // only a save by the button puts this in the file

    engine::Input& in = engine_->GetInput();
    engine::Vec2 p;
    ASSERT_TRUE(engine_->Ui().ScreenCentre(*Find(button), p, in.screenWidth, in.screenHeight));
    ASSERT_EQ(engine_->Ui().HitTest(engine_->CurrentScene(), p, in.screenWidth, in.screenHeight), Find(button));
    in.SetMouse(p, true);
    Step();
    in.SetMouse(p, false);
    Step();
    EXPECT_EQ(engine_->PendingSceneLoad(), scene);
    EXPECT_EQ(MenueMain::LoadData()->gold, 4242);
  }
}

}  // namespace

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

// A tap on the panel ends only the animation: the label jumps to the new gold,
// the bonus line shows, and the save holds the same bytes as after a full count-up.
TEST_F(ResultsPanelTest, TapFinishesTheCountUpWithTheSameSave) {
  std::string fullSave, tappedSave;
  for (bool tap : {false, true}) {
    SCOPED_TRACE(tap ? "tapped" : "full");
    engine_->LoadScene("Results");
    Step();
    EndRound(100, 20, 2, 0);  // the whole count-up runs 6.5 s
    Step(10);
    auto* controller = Find("ResultsPanel")->GetComponent<GoldTexController>();
    ASSERT_TRUE(controller->CountingUp());
    if (tap) {
      // A real press and release over the panel's middle, where the gold label sits.
      engine::Input& in = engine_->GetInput();
      engine::Vec2 at;
      ASSERT_TRUE(engine_->Ui().ScreenCentre(*Find("ResultsPanel"), at, in.screenWidth, in.screenHeight));
      in.SetMouse(at, true);
      Step();
      in.SetMouse(at, false);
      Step();
      EXPECT_FALSE(controller->CountingUp());
      EXPECT_EQ(Text("GoldText"), "  130");
      EXPECT_TRUE(Shown("BonusLine"));
      EXPECT_EQ(Find("ResultsPanel")->GetTransform().LocalScale().x, 1.0f);
      Step(5);
      EXPECT_EQ(Text("GoldText"), "  130") << "and it stays there";
      tappedSave = FileBytes(MenueMain::SavePath());
    } else {
      Step(400);
      EXPECT_FALSE(controller->CountingUp());
      EXPECT_EQ(Text("GoldText"), "  130");
      fullSave = FileBytes(MenueMain::SavePath());
    }
    EXPECT_EQ(MenueMain::gameData->gold, 130);
  }
  ASSERT_FALSE(fullSave.empty());
  EXPECT_EQ(tappedSave, fullSave);
}

// Once the count-up has ended, a tap changes nothing.
TEST_F(ResultsPanelTest, TapAfterTheCountUpChangesNothing) {
  EndRound(100, 20, 2, 0);
  Step(400);
  const std::string before = FileBytes(MenueMain::SavePath());
  Find("ResultsPanel")->GetComponent<engine::Button>()->Click();
  Step();
  EXPECT_EQ(Text("GoldText"), "  130");
  EXPECT_EQ(FileBytes(MenueMain::SavePath()), before);
}
