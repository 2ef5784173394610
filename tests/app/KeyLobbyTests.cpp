// The lobby worked by keys or a pad alone, through the script's commands (the
// same path real keys and buttons take): into the blocks shop, a purchase on
// the confirm panel, back home and into a round.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ScriptRunner.h"
#include "engine/Engine.h"
#include "engine/ui/Ui.h"
#include "persistence/MenueMain.h"
#include "support/Catalogue.h"
#include "support/GameTestBase.h"

namespace {

using app::ScriptRunner;

class KeyLobby : public GameTestBase {
 protected:
  static constexpr float kDt = 0.02f;
  KeyLobby() : GameTestBase("keylobby", 41) {}

  // Runs a script to its end, then two frames for the screen to settle.
  void Run(const std::string& text) {
    std::string error;
    auto script = ScriptRunner::Parse(text + "wait 2\n", error);
    ASSERT_TRUE(script) << error;
    while (script->BeforeFrame(*engine_)) engine_->Frame(kDt);
    EXPECT_FALSE(script->Failed()) << script->Error();
  }

  std::string Focused() {
    engine::Selectable* f = engine::FocusedControl(*engine_);
    return f && engine::FocusRingShown(*engine_) ? f->GetObject().name : "";
  }
  // Moves the ring with `move` until it rests on `name`; false when it never
  // gets there, or when it steps outside `within` on the way.
  bool FocusTo(const std::string& move, const std::string& name, const char* within = nullptr, int steps = 24) {
    engine::SceneObject* room = within ? engine_->CurrentScene().Find(within) : nullptr;
    for (int i = 0; i < steps && Focused() != name; ++i) {
      Run(move);
      engine::Selectable* f = engine::FocusedControl(*engine_);
      if (room && f && !Inside(f->GetObject(), *room)) {
        ADD_FAILURE() << "the ring left " << within << " for " << f->GetObject().name;
        return false;
      }
    }
    return Focused() == name;
  }

  static bool Inside(engine::SceneObject& o, engine::SceneObject& room) {
    for (engine::Transform* t = &o.GetTransform(); t; t = t->Parent()) {
      if (t == &room.GetTransform()) return true;
    }
    return false;
  }
  bool Shown(const char* name) {
    engine::SceneObject* o = engine_->CurrentScene().Find(name);
    return o && o->ActiveInHierarchy();
  }
};

// One player's controls, as script lines.
struct Way {
  std::string name;
  // Each is repeated until the ring rests on the next control to press.
  std::string toShop, toBuy, toConfirm, toPlay;
  std::string press, back;
  // Back home, PLAY is this few moves away (Shift+Tab goes back from Blocks,
  // Tab would go round the whole screen).
  int stepsToPlay;
};

constexpr const char* kTab = "keydown Tab\nkeyup Tab\n";
constexpr const char* kShiftTab = "keydown Left Shift\nkeydown Tab\nkeyup Tab\nkeyup Left Shift\n";

std::string Pad(const char* button) { return std::string("paddown ") + button + "\npadup " + button + "\n"; }

TEST_F(KeyLobby, BuyADesignAndPlayWithKeysOrAPadAlone) {
  // The pad goes by direction. In the shop the chooser keeps Left and Right
  // for its pages, so the way to the second item goes over it and up.
  const Way ways[] = {
      {"keys", kTab, kTab, kTab, kShiftTab, "keydown Return\nkeyup Return\n", "keydown Escape\nkeyup Escape\n", 2},
      {"pad", Pad("dpdown"), Pad("dpright") + Pad("dpup"), Pad("dpleft"), Pad("dpup") + Pad("dpright"), Pad("a"),
       Pad("b"), 1},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    engine_.reset();
    MenueMain::ResetClassState();
    // A player who has played before, with gold for a design.
    MenueMain::gameData = MenueMain::NewFirstRunRecord(testsupport::Catalogue(8, 4));
    MenueMain::gameData->gold = 1500;
    ASSERT_TRUE(MenueMain::SaveData());
    engine::Preferences::SetString("game", "1");
    engine_ = std::make_unique<engine::Engine>();
    RegisterScenes(*engine_);
    engine_->LoadScene("Menue");
    engine_->Frame(kDt);
    ASSERT_EQ(MenueMain::gameData->gold, 1500);

    ASSERT_TRUE(FocusTo(w.toShop, "DesignShopButton"));
    Run(w.press);
    ASSERT_TRUE(Shown("DesignShop"));

    ASSERT_TRUE(FocusTo(w.toBuy, "DesignBuy2"));
    Run(w.press);
    ASSERT_TRUE(Shown("BuyCheckPanel"));
    // The ring stays inside the panel: the shop under it is out of reach.
    ASSERT_TRUE(FocusTo(w.toConfirm, "ConfirmBuy", "BuyCheckPanel"));
    Run(w.press);
    EXPECT_FALSE(Shown("BuyCheckPanel"));
    EXPECT_EQ(MenueMain::gameData->gold, 300);
    const auto saved = MenueMain::LoadData();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->gold, 300);
    EXPECT_NE((*saved->buyedDesigns)[1], 0);
    EXPECT_FALSE(Shown("DesignLocker2"));

    Run(w.back);
    EXPECT_FALSE(Shown("DesignShop"));
    ASSERT_TRUE(Shown("StartButton"));

    EXPECT_EQ(Focused(), "DesignShopButton") << "the ring does not come back to the button that opened the shop";
    ASSERT_TRUE(FocusTo(w.toPlay, "StartButton", nullptr, w.stepsToPlay));
    Run(w.press);
    EXPECT_EQ(engine_->CurrentScene().Name(), "Game");
    EXPECT_EQ(*MenueMain::LoadData(), *saved) << "starting a round changed the save";
  }
}

}  // namespace
