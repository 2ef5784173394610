// The game's screens worked with menu commands alone (keys, a switch or a
// gamepad, as the front end and scripts turn them into NavActions): a
// purchase in the lobby, Back out of dialogs and shops, out of the pause menu
// and from the results to the lobby.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "engine/Engine.h"
#include "engine/platform/Announce.h"
#include "engine/platform/Input.h"
#include "engine/ui/Ui.h"
#include "hud/UiController.h"
#include "persistence/MenueMain.h"
#include "state/RoundState.h"
#include "support/GameTestBase.h"

using engine::NavAction;

namespace {

class MenuKeysTest : public GameTestBase {
 protected:
  MenuKeysTest() : GameTestBase("menu-keys") {}

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->Frame(0.02f);
  }
  void Nav(std::initializer_list<NavAction> actions) {
    for (NavAction a : actions) engine_->GetInput().PushNav(a);
    Step();
  }
  std::string Focused() {
    engine::Selectable* s = engine::FocusedControl(*engine_);
    return s ? s->GetObject().name : "";
  }
  // Tab until the named control has the focus, as a player would.
  bool TabTo(const std::string& name) {
    for (int i = 0; i < 30 && Focused() != name; ++i) Nav({NavAction::Next});
    return Focused() == name;
  }
  bool Shown(const std::string& name) {
    engine::SceneObject* o = engine_->CurrentScene().Find(name);
    EXPECT_NE(o, nullptr) << name;
    return o && o->ActiveInHierarchy();
  }
  bool OverlayShown(const std::string& name) {
    engine::SceneObject* o = engine_->Overlay().Find(name);
    EXPECT_NE(o, nullptr) << name;
    return o && o->ActiveInHierarchy();
  }
  // The back controls come from the scene builders.
  bool Marked(engine::Scene& scene, const std::string& name) {
    engine::SceneObject* o = scene.Find(name);
    auto* b = o ? o->GetComponent<engine::Button>() : nullptr;
    return b && b->back;
  }
};

TEST_F(MenuKeysTest, BuyADesignByKeys) {
  engine::Preferences::SetString("game", "0");
  engine_->LoadScene("Menue");
  Step();
  MenueMain::gameData->gold = 1300;

  ASSERT_TRUE(TabTo("DesignShopButton"));
  EXPECT_EQ(engine::announce::Last(), "Blocks");
  Nav({NavAction::Press});
  ASSERT_TRUE(Shown("DesignShop"));
  EXPECT_FALSE(Shown("Home"));
  EXPECT_FALSE(TabTo("DesignSelect2")) << "the locked item's select button lies under its locker";

  ASSERT_TRUE(TabTo("DesignBuy2"));
  Nav({NavAction::Press});
  ASSERT_TRUE(Shown("BuyCheckPanel"));
  EXPECT_FALSE(TabTo("CloseDesignShop")) << "the shop under the dialog is out of reach";
  ASSERT_TRUE(TabTo("ConfirmBuy"));
  Nav({NavAction::Press});
  EXPECT_FALSE(Shown("BuyCheckPanel"));
  EXPECT_EQ(MenueMain::gameData->gold, 100);
  EXPECT_TRUE((*MenueMain::gameData->buyedDesigns)[1]);
  EXPECT_EQ(*MenueMain::LoadData(), *MenueMain::gameData);
  EXPECT_FALSE(Shown("DesignLocker2"));
  EXPECT_EQ(Focused(), "DesignSelect2") << "the bought item's buy button went; its select button is nearest";
  Nav({NavAction::Press});
  EXPECT_EQ(MenueMain::gameData->selectedMaterilaIndex, 1);

  ASSERT_TRUE(TabTo("CloseDesignShop"));
  Nav({NavAction::Press});
  EXPECT_FALSE(Shown("DesignShop"));
  EXPECT_TRUE(Shown("Home"));
  EXPECT_EQ(Focused(), "DesignShopButton") << "back on the button that opened the shop";
}

TEST_F(MenuKeysTest, BackClosesTheDialogTheShopAndTheInfoPanels) {
  engine_->LoadScene("Menue");
  Step();
  if (!Marked(engine_->CurrentScene(), "CloseDesignShop"))
    GTEST_SKIP() << "the lobby marks no back controls yet (23b-back-marks-lobby-results.patch)";
  MenueMain::gameData->gold = 1300;
  ASSERT_TRUE(TabTo("BackgroundShopButton"));
  Nav({NavAction::Press});
  ASSERT_TRUE(TabTo("BackgroundBuy2"));
  Nav({NavAction::Press});
  ASSERT_TRUE(Shown("BuyCheckPanel"));
  Nav({NavAction::Back});
  EXPECT_FALSE(Shown("BuyCheckPanel"));
  EXPECT_TRUE(Shown("BackgroundShop")) << "the dialog closes, the shop stays";
  EXPECT_EQ(Focused(), "BackgroundBuy2") << "back on the button that asked";
  EXPECT_EQ(MenueMain::gameData->gold, 1300);
  Nav({NavAction::Back});
  EXPECT_FALSE(Shown("BackgroundShop"));
  EXPECT_EQ(Focused(), "BackgroundShopButton");

  for (const char* opener : {"CreditsButton", "PrivacyButton"}) {
    SCOPED_TRACE(opener);
    ASSERT_TRUE(TabTo(opener));
    Nav({NavAction::Press});
    const std::string panel = std::string(opener) == "CreditsButton" ? "CreditsPanel" : "PrivacyPanel";
    ASSERT_TRUE(Shown(panel));
    Nav({NavAction::Back});
    EXPECT_FALSE(Shown(panel));
    EXPECT_EQ(Focused(), opener);
  }
  Nav({NavAction::Back});
  EXPECT_TRUE(Shown("Home")) << "the home screen has nothing to go back to";
}

TEST_F(MenuKeysTest, BackResumesFromPauseOnceAndLeavesTheResultsToTheLobby) {
  engine_->LoadScene("Game");
  Step(3);
  if (!Marked(engine_->Overlay(), "ResumeButton") || !Marked(engine_->CurrentScene(), "MenueButton"))
    GTEST_SKIP() << "the round marks no back controls yet (23b-back-marks-*.patch)";

  // While the round runs there is nothing to focus: Space and Return belong to the blocks.
  Nav({NavAction::Next, NavAction::Press});
  EXPECT_EQ(Focused(), "");
  EXPECT_FALSE(engine_->Paused());

  // Escape opens the pause menu in the front end; the same key's Back in that
  // frame does not close it again, the next Back does, and only once.
  ASSERT_TRUE(engine_->RequestPause(true));
  Nav({NavAction::Back});
  EXPECT_TRUE(engine_->Paused());
  EXPECT_TRUE(OverlayShown("PauseMenu"));
  Nav({NavAction::Back});
  EXPECT_FALSE(engine_->Paused());
  EXPECT_FALSE(OverlayShown("PauseMenu"));
  Nav({NavAction::Back});
  EXPECT_FALSE(engine_->Paused());

  // Giving up from the pause menu by keys ends the round; Back leaves its results for the lobby.
  ASSERT_TRUE(engine_->RequestPause(true));
  Step();
  ASSERT_TRUE(TabTo("GiveUpButton"));
  Nav({NavAction::Press});
  EXPECT_FALSE(engine_->Paused());
  Step(5);
  ASSERT_TRUE(RoundOf(*engine_).RoundOver());
  ASSERT_TRUE(Shown("LostPopup"));
  EXPECT_NE(Focused(), "") << "the results offer their buttons to the keys";
  Nav({NavAction::Back});
  Step();
  EXPECT_EQ(engine_->CurrentScene().Name(), "Menue");
}

}  // namespace
