// The lobby scene, headless: start-up and first run, the showcases, purchases
// and effects, driven through scripted clicks on the controls' names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/text/Text.h"
#include "engine/ui/Ui.h"
#include "lobby/LobbyUiController.h"
#include "lobby/ShopKinds.h"
#include "persistence/MenueMain.h"
#include "scenes/Art.h"
#include "scenes/Scenes.h"
#include "state/SessionState.h"
#include "support/GameTestBase.h"

using engine::SceneObject;
using engine::Vec2;
using Flags = Assets::OwnedFlags;

namespace {

// Drives the lobby scene through scripted clicks and compares what it shows with the record in
// memory, the save file and the preferences. OpenLobby loads the scene and runs one frame; Click
// then finds a control by name, presses and releases the pointer on it, and leaves the results to
// be read through Shown, Text, Lobby and Data. The record is static, so it outlives a scene load,
// and the "game" preference decides whether the next OpenLobby reads the file or runs the first
// run again. Loops that need a fresh record set that key to "0" before opening the lobby.
class LobbyTest : public GameTestBase {
 protected:
  LobbyTest() : GameTestBase("lobby") {}

  // The load takes effect in a later frame, so the Step is part of opening: until it has run, Find
  // would still search the previous scene. It also uses up 20 ms of anything timed from the
  // scene's start.
  void OpenLobby() {
    engine_->LoadScene("Menue");
    Step();
  }
  // A frame here is 0.02 s, so waits in the tests are milliseconds divided by 20: Step(30) is 600
  // ms. The tests also count on one fixed step per frame, so changing this length breaks their
  // timing.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->Frame(0.02f);
  }

  engine::Scene& Scene() { return engine_->CurrentScene(); }
  SceneObject* Find(const std::string& name) { return Scene().Find(name); }
  // A missing object fails the test as well as returning false, so EXPECT_FALSE(Shown(...)) cannot
  // pass on a misspelt name. Just the object's own active flag is read; where a hidden parent
  // matters, the tests ask ActiveInHierarchy instead.
  bool Shown(const std::string& name) {
    SceneObject* o = Find(name);
    EXPECT_NE(o, nullptr) << name;
    return o && o->ActiveSelf();
  }
  // A missing object or label is reported here and yields an empty string, so the caller's
  // comparison can go on without touching a null pointer.
  std::string Text(const std::string& name) {
    SceneObject* o = Find(name);
    engine::TextLabel* l = o ? engine::FindTextLabel(*o) : nullptr;
    EXPECT_NE(l, nullptr) << name;
    return l ? l->text : "";
  }
  // Looked up on each call because a scene load builds a new controller; a reference kept across
  // OpenLobby would point at the old scene's object. There is no null check, so the lobby must be
  // the current scene.
  LobbyUiController& Lobby() { return *Find("LobbyUiController")->GetComponent<LobbyUiController>(); }
  // Dereferences the static record directly, so a scene that sets it must have run first. Changes
  // made through it stay in memory until something saves.
  Assets::GameDatas& Data() { return *MenueMain::gameData; }
  engine::Renderer& RendererOf(const std::string& name) { return *Find(name)->GetComponent<engine::Renderer>(); }

  // Presses and releases the pointer on the named control, as a player would.
  // False (and nothing pressed) when the control is hidden or something lies on top of it.
  bool Click(const std::string& name) {
    // The position is taken from the layout and then hit-tested, and the hit must be this very
    // object. A control covered by a locker or panel therefore gives false, which the tests use to
    // prove that it is out of reach.
    SceneObject* o = Find(name);
    if (!o) return false;
    engine::Input& in = engine_->GetInput();
    Vec2 p;
    if (!engine_->Ui().ScreenCentre(*o, p, in.screenWidth, in.screenHeight)) return false;
    if (engine_->Ui().HitTest(Scene(), p, in.screenWidth, in.screenHeight) != o) return false;
    // Press and release need a frame each, since the interface sees the pointer's state once per
    // frame. A successful click thus advances the game by two frames, or 40 ms, which timed tests
    // have to allow for.
    in.SetMouse(p, true);
    Step();
    in.SetMouse(p, false);
    Step();
    return true;
  }

  // Copies of an event-text template now on the canvas.
  std::vector<SceneObject*> EventTexts(const std::string& name) {
    std::vector<SceneObject*> out;
    // Looks at the canvas's direct children alone. Copies already marked destroyed are skipped, as
    // they may still be in the child list when a test counts the texts.
    for (engine::Transform* ch : Find("Canvas")->GetTransform().Children()) {
      if (ch->GetObject().name == name && !ch->GetObject().IsDestroyed()) out.push_back(&ch->GetObject());
    }
    return out;
  }
};

TEST_F(LobbyTest, FirstRunCreatesSavesAndShowsTheRecord) {
  // Proves that the test starts with no preference left behind; with a key other than "0" the
  // lobby would try to load a file instead of making the first record.
  ASSERT_FALSE(engine::Preferences::HasKey("game"));
  OpenLobby();

  const Assets::GameDatas& d = Data();
  EXPECT_EQ(d.gold, 100);
  EXPECT_EQ(d.hightScore, 0);
  EXPECT_EQ(d.selectedMaterilaIndex, 0);
  EXPECT_EQ(d.selectedBackgroundIndex, 0);
  // Flags cover all eight entries of the design list, the empty last one included, while the price
  // table below has seven. Item 0 is owned from the start, which is why its price is 0.
  EXPECT_EQ(d.buyedDesigns, Flags({1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(d.buyedBackgrounds, Flags({1, 0, 0, 0}));
  ASSERT_TRUE(d.activetedEffects);
  EXPECT_EQ(d.activetedEffects->Size(), 0);
  EXPECT_EQ(engine::Preferences::GetString("game", ""), "1");
  // Reads the file back, so the comparison shows that the first run wrote the record and did not
  // merely build it in memory.
  auto stored = MenueMain::LoadData();
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, d);

  EXPECT_EQ(Text("VersionText"), "version: " + engine::AppVersion());
  // The chooser counts pages of two from 0: eight entries give 8 / 2 - 1 = 3.
  EXPECT_EQ(Lobby().designeSelection_SL->maxValue, 3.0f);
  EXPECT_EQ(Lobby().desingCost, std::vector<std::int32_t>({0, 1200, 1600, 1200, 1200, 1200, 1200}));
  EXPECT_EQ(Lobby().backgroundCost, std::vector<std::int32_t>({0, 2000, 2000}));
  EXPECT_EQ(Text("GoldText"), "   100");
  EXPECT_EQ(Text("BestScore"), "Best: 0");
  EXPECT_FALSE(Shown("SaveNotice"));
}

TEST_F(LobbyTest, AnyKeyButZeroLoadsTheSaveFileEachTimeTheLobbyComesUp) {
  for (const char* key : {"1", "yes"}) {
    SCOPED_TRACE(key);
    // Forces a first run on each pass, so the second key does not depend on what the first pass
    // left in the file.
    engine::Preferences::SetString("game", "0");
    OpenLobby();
    Data().gold = 777;
    Data().hightScore = 4321;
    ASSERT_TRUE(MenueMain::SaveData());
    Data().gold = 5;  // in memory only: the lobby must read the file again
    // Set after the save and the in-memory change: the first run has stored "1" by now, and the
    // key under test has to be in place before the lobby opens again.
    engine::Preferences::SetString("game", key);

    OpenLobby();
    EXPECT_EQ(Data().gold, 777);
    EXPECT_EQ(Text("BestScore"), "Best: 4 321");
    EXPECT_FALSE(Shown("SaveNotice"));
  }
}

TEST_F(LobbyTest, KeyZeroRunsTheFirstRunAgainOverAnExistingSave) {
  OpenLobby();
  // 777 differs from the first run's 100, so finding 100 afterwards, in memory and in the file,
  // shows that the existing save was overwritten.
  Data().gold = 777;
  ASSERT_TRUE(MenueMain::SaveData());
  engine::Preferences::SetString("game", "0");

  OpenLobby();
  EXPECT_EQ(Data().gold, 100);
  EXPECT_EQ(MenueMain::LoadData()->gold, 100);
  EXPECT_EQ(engine::Preferences::GetString("game", ""), "1");
}

TEST_F(LobbyTest, UnreadableOrMissingSaveStartsAFreshRecordAndSaysSo) {
  for (bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "missing" : "garbage");
    // The first run leaves the key at "1", so the second OpenLobby takes the loading path and
    // meets the damaged or missing file. With the key still at "0" it would never look at the
    // file.
    engine::Preferences::SetString("game", "0");
    OpenLobby();
    Data().gold = 900;
    ASSERT_TRUE(MenueMain::SaveData());
    const auto path = dataDir_ / "data.dat";
    if (missing) {
      std::filesystem::remove(path);
    } else {
      std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a save file";
    }

    OpenLobby();
    EXPECT_EQ(Data().gold, 100);
    EXPECT_EQ(Data().buyedDesigns->size(), 8u);
    EXPECT_TRUE(Shown("SaveNotice"));
    EXPECT_EQ(Text("SaveNotice"), LobbyUiController::unreadableSaveNotice);
    // The period is in milliseconds and a frame lasts 20 of them; the extra frame carries the
    // clock past the end, so the notice is checked after its time and not right on it.
    Step(LobbyUiController::unreadableSaveNoticePeriode / 20 + 1);
    EXPECT_FALSE(Shown("SaveNotice"));
  }
}

TEST_F(LobbyTest, ARoundStartedWithoutTheLobbyKeepsItsRecordForTheLobby) {
  // The round scene makes the record itself and sets the key to "1". Without that key, opening the
  // lobby later would count as a first run and replace what the round earned.
  engine_->LoadScene("Game");  // as `--scene Game` on a machine that never ran the game
  Step();
  ASSERT_NE(MenueMain::gameData, nullptr);
  EXPECT_EQ(engine::Preferences::GetString("game", "0"), "1");
  MenueMain::gameData->gold = 345;  // what the round's results would award and save
  ASSERT_TRUE(MenueMain::SaveData());
  // Drops the copy in memory, so the 345 found below can only have come from the file.
  MenueMain::gameData.reset();
  OpenLobby();
  ASSERT_NE(MenueMain::gameData, nullptr);
  EXPECT_EQ(MenueMain::gameData->gold, 345);  // loaded, not replaced by a first run
}

TEST_F(LobbyTest, ChooserMaximumIsTheLastWholePair) {
  // Integer division drops an unpaired last item: 8 gives 4 - 1 = 3, 7 gives 3 - 1 = 2, 2 gives 0,
  // and a single item gives -1, a maximum below the first page.
  for (auto [designs, maximum] : {std::pair{8, 3.0f}, std::pair{7, 2.0f}, std::pair{2, 0.0f}, std::pair{1, -1.0f}}) {
    SCOPED_TRACE(designs);
    // The scene builder runs later, inside the load, so the count is copied into the lambda. The
    // init-capture is needed because structured bindings cannot be captured directly before C++20.
    engine_->RegisterScene("Probe", [designs = designs](engine::Scene& s) {
      auto* lobby = s.CreateObject("LobbyUiController")->AddComponent<LobbyUiController>();
      lobby->materials.assign(static_cast<std::size_t>(designs), DesignMaterials()[0]);
      lobby->backgrounds.assign(1, BackgroundMaterials()[0]);
      lobby->designeSelection_SL = s.CreateObject("Chooser")->AddComponent<engine::Slider>();
    });
    engine_->LoadScene("Probe");
    Step();
    EXPECT_EQ(Find("Chooser")->GetComponent<engine::Slider>()->maxValue, maximum);
  }
}

TEST_F(LobbyTest, DesignShowcaseAfterTheFirstRun) {
  OpenLobby();
  // Kept as a value before the shop opens, so that the check further down would notice if the
  // repaint had reached the shared material.
  const engine::Color entryColour = DesignMaterials()[0]->color;
  ASSERT_TRUE(Click("DesignShopButton"));

  EXPECT_TRUE(Shown("DesignShop"));
  EXPECT_FALSE(Shown("Home"));
  EXPECT_TRUE(Shown("DesignPreview1"));
  EXPECT_TRUE(Shown("DesignPreview2"));
  EXPECT_FALSE(Shown("DesignLocker1"));
  EXPECT_TRUE(Shown("DesignLocker2"));
  EXPECT_EQ(Text("DesignLocker2"), "Cost: 1 200");
  EXPECT_EQ(Text("DesignSelect1"), "Selected");
  EXPECT_FALSE(Lobby().type1_B->interactable);
  EXPECT_EQ(Text("DesignSelect2"), "Select");
  EXPECT_TRUE(Lobby().type2_B->interactable);

  // The previews carry their designs, tiled five times across and repainted
  // at hue 0.5 in their own copies; the list's materials stay as they were.
  for (int i = 0; i < 2; ++i) {
    engine::Renderer& r = RendererOf(i == 0 ? "DesignPreview1" : "DesignPreview2");
    const auto& entry = DesignMaterials()[static_cast<std::size_t>(i)];
    // SharedMaterial must still be the list's own entry, while DrawMaterial is the renderer's
    // private copy that carries the tiling and the hue. Painting the shared one would alter the
    // design wherever else it is used.
    EXPECT_EQ(r.SharedMaterial(), entry);
    ASSERT_TRUE(r.HasOwnMaterial());
    EXPECT_EQ(r.DrawMaterial()->texture, entry->texture);
    EXPECT_EQ(r.DrawMaterial()->mainTextureScale, Vec2(5, 1));
    const engine::Hsv painted = engine::RgbToHsv(r.DrawMaterial()->color);
    const engine::Hsv own = engine::RgbToHsv(entry->color);
    // Only the hue is replaced: saturation and value are compared with the entry's own, which
    // keeps the designs distinguishable.
    EXPECT_NEAR(painted.h, 0.5f, 1e-4f);
    EXPECT_NEAR(painted.s, own.s, 1e-4f);
    EXPECT_NEAR(painted.v, own.v, 1e-4f);
  }
  EXPECT_EQ(DesignMaterials()[0]->color, entryColour);

  // The last page holds design 6 alone: the empty eighth entry hides the rest, quietly.
  engine::Log::ClearRecent();
  // Three steps go from page 0 to page 3, whose items are 3 * 2 = 6 and 7. Item 7 is the empty
  // entry, so the second half of the page is hidden and no error is logged.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Click("DesignChooserNext"));
  EXPECT_EQ(Lobby().designeSelection_SL->Value(), 3.0f);
  EXPECT_EQ(Text("DesignPage"), "4 / 4");
  EXPECT_EQ(RendererOf("DesignPreview1").SharedMaterial(), DesignMaterials()[6]);
  EXPECT_EQ(RendererOf("DesignPreview1").DrawMaterial()->mainTextureScale, Vec2(10, 1));
  EXPECT_TRUE(Shown("DesignLocker1"));
  EXPECT_FALSE(Shown("DesignPreview2"));
  EXPECT_FALSE(Shown("DesignSelect2"));
  EXPECT_FALSE(Shown("DesignLocker2"));
  EXPECT_FALSE(engine::Log::Contains(engine::LogLevel::Error, "Error while load Typ2"));

  // A chooser between pages shows the page below.
  Lobby().designeSelection_SL->wholeNumbers = false;
  Lobby().designeSelection_SL->SetValue(1.9f);
  EXPECT_EQ(RendererOf("DesignPreview1").SharedMaterial(), DesignMaterials()[2]);
  EXPECT_EQ(RendererOf("DesignPreview2").SharedMaterial(), DesignMaterials()[3]);
  EXPECT_TRUE(Shown("DesignSelect2"));
}

TEST_F(LobbyTest, MissingSecondItemIsLoggedAndHidesOnlyItsPreview) {
  OpenLobby();
  // Three backgrounds without the empty fourth entry: page 1 asks for background 3.
  Lobby().backgrounds.pop_back();
  ASSERT_TRUE(Click("BackgroundShopButton"));
  EXPECT_FALSE(engine::Log::Contains(engine::LogLevel::Error, "Error while load Typ2"));
  ASSERT_TRUE(Click("BackgroundChooserNext"));
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "Error while load Typ2"));
  EXPECT_TRUE(Shown("BackgroundPreview1"));
  EXPECT_FALSE(Shown("BackgroundPreview2"));
  EXPECT_TRUE(Shown("BackgroundSelect2"));
  EXPECT_EQ(Text("BackgroundSelect1"), "Select");  // the page still refreshes its buttons
  ASSERT_TRUE(Click("CloseBackgroundShop"));

  // A design beyond the tiling and price tables, shown second.
  engine::Log::ClearRecent();
  // Entry 7 now holds a real material, but the price table ends at index 6. Page 3 asks for items
  // 6 and 7, so the first is shown normally and the second is logged.
  Lobby().materials[7] = DesignMaterials()[1];
  ASSERT_TRUE(Click("DesignShopButton"));
  Lobby().designeSelection_SL->SetValue(3);
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "Error while load Typ2"));
  EXPECT_TRUE(Shown("DesignPreview1"));
  EXPECT_FALSE(Shown("DesignPreview2"));
  EXPECT_TRUE(Shown("DesignSelect2"));
}

TEST_F(LobbyTest, BuyingTheSecondDesignWithMoreExactlyAndLessThanEnoughGold) {
  struct Case {
    int gold;
    bool bought;
    int goldAfter;
    const char* eventText;
    Vec2 at;
  };
  for (const Case& c :
       {Case{1300, true, 100, "PayGoldText", {623, 377}}, Case{1200, true, 0, "PayGoldText", {623, 377}},
        Case{1100, false, 1100, "TooLessGoldText", {0, 0}}}) {
    SCOPED_TRACE(c.gold);
    // A new first run locks design 1 again, which an earlier case may have bought.
    engine::Preferences::SetString("game", "0");
    OpenLobby();
    Data().gold = c.gold;
    ASSERT_TRUE(Click("DesignShopButton"));
    ASSERT_TRUE(Click("DesignBuy2"));
    EXPECT_TRUE(Shown("BuyCheckPanel"));
    EXPECT_EQ(Text("BuyQuestion"), "Do you really want to buy Desing_2?");
    EXPECT_EQ(Text("BuyPrice"), "Cost: 1 200");
    EXPECT_EQ(Lobby().toBuyedTyp, 2);

    ASSERT_TRUE(Click("ConfirmBuy"));
    EXPECT_FALSE(Shown("BuyCheckPanel"));
    EXPECT_EQ(Data().gold, c.goldAfter);
    EXPECT_EQ((*Data().buyedDesigns)[1] != 0, c.bought);
    EXPECT_EQ(Shown("DesignLocker2"), !c.bought);
    EXPECT_EQ(Lobby().toBuyedTyp, 0);
    // The gold was set in memory only, so equality also shows that the confirm saves after a
    // refusal: the file then holds 1100 too.
    EXPECT_EQ(*MenueMain::LoadData(), Data());

    std::vector<SceneObject*> texts = EventTexts(c.eventText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->GetComponent<engine::RectTransform>()->AnchoredPosition(), c.at);
    if (c.bought) {
      // The path picks the copy placed directly on the canvas rather than the template of the same
      // name.
      EXPECT_EQ(Text("Canvas/PayGoldText"), "-1 200");
    }
    Step(30);  // 600 ms after the confirm it is still there, at 640 ms it is gone
    EXPECT_EQ(EventTexts(c.eventText).size(), 1u);
    Step(2);
    EXPECT_TRUE(EventTexts(c.eventText).empty());
  }
}

// The question shows the item as its showcase does and, when the gold is
// short, how much is missing; the too-little-gold message then shows over the
// heading row, clear of the items and their buttons. The panel hides what lies
// under it.
TEST_F(LobbyTest, BuyQuestionShowsTheItemAndWhatGoldIsMissing) {
  struct Case {
    const char* shop;
    const char* buy;
    int gold;
    const char* missing;  // nullptr: enough gold
  };
  // The missing amount is price less gold: 1200 - 100 = 1100 and 2000 - 5 = 1995. The middle case
  // has just enough, so the line must stay hidden. No case completes a purchase, so the items stay
  // locked without a new first run.
  for (const Case& c : {Case{"DesignShopButton", "DesignBuy2", 100, "You need 1 100 more gold"},
                        Case{"DesignShopButton", "DesignBuy2", 1200, nullptr},
                        Case{"BackgroundShopButton", "BackgroundBuy2", 5, "You need 1 995 more gold"}}) {
    SCOPED_TRACE(std::string(c.buy) + " with " + std::to_string(c.gold));
    OpenLobby();
    Data().gold = c.gold;
    ASSERT_TRUE(Click(c.shop));
    ASSERT_TRUE(Click(c.buy));
    const bool design = std::string(c.shop) == "DesignShopButton";
    const auto& item = design ? Lobby().materials[1] : Lobby().backgrounds[1];
    const engine::Image* picture = Find("BuyPicture")->GetComponent<engine::Image>();
    EXPECT_TRUE(Find("BuyPicture")->ActiveInHierarchy());
    EXPECT_EQ(picture->texture, item->texture);
    EXPECT_EQ(picture->color.a, 1.0f);
    EXPECT_EQ(Shown("BuyMissing"), c.missing != nullptr);
    if (c.missing) {
      EXPECT_EQ(Text("BuyMissing"), c.missing);
    }
    EXPECT_EQ(Find("BuyCheckBox")->GetComponent<engine::Image>()->color.a, 1.0f) << "solid";
    // With enough gold a confirm would buy the item and show no refusal, so the rest applies to
    // short gold only.
    if (!c.missing) continue;

    ASSERT_TRUE(Click("ConfirmBuy"));
    const std::vector<SceneObject*> texts = EventTexts("TooLessGoldText");
    ASSERT_EQ(texts.size(), 1u);
    const engine::Input& in = engine_->GetInput();
    engine::ScreenBox message, row;
    // The copied message and the heading row have different parents, so they are compared as boxes
    // on the screen and not by their local positions.
    ASSERT_TRUE(engine::ScreenRectOf(*texts[0], in.screenWidth, in.screenHeight, message));
    ASSERT_TRUE(engine::ScreenRectOf(*Find(design ? "DesignMessageRow" : "BackgroundMessageRow"), in.screenWidth,
                                     in.screenHeight, row));
    EXPECT_NEAR(message.x, row.x, 0.01f);
    EXPECT_NEAR(message.y, row.y, 0.01f);
    EXPECT_EQ(texts[0]->GetComponent<engine::RectTransform>()->AnchoredPosition(), Vec2(0, 0));
  }
}

TEST_F(LobbyTest, LockedItemIsBoughtBeforeItCanBeSelected) {
  OpenLobby();
  Data().gold = 1300;
  ASSERT_TRUE(Click("DesignShopButton"));
  // A false result is the expected outcome here: nothing is pressed and the selection stays at 0
  // until the purchase removes the locker.
  EXPECT_FALSE(Click("DesignSelect2"));  // the locker lies on top
  EXPECT_EQ(Data().selectedMaterilaIndex, 0);

  ASSERT_TRUE(Click("DesignBuy2"));
  ASSERT_TRUE(Click("ConfirmBuy"));
  ASSERT_TRUE(Click("DesignSelect2"));
  EXPECT_EQ(Data().selectedMaterilaIndex, 1);
  EXPECT_EQ(MenueMain::LoadData()->selectedMaterilaIndex, 1);
  EXPECT_EQ(Text("DesignSelect1"), "Select");
  EXPECT_EQ(Text("DesignSelect2"), "Selected");
  EXPECT_FALSE(Lobby().type2_B->interactable);
}

TEST_F(LobbyTest, ConfirmingAnOwnedItemTakesNoGold) {
  OpenLobby();
  Data().gold = 1300;
  ASSERT_TRUE(Click("DesignShopButton"));
  ASSERT_TRUE(Click("DesignBuy2"));
  ASSERT_TRUE(Click("ConfirmBuy"));
  ASSERT_EQ(Data().gold, 100);
  // 40 frames are 800 ms, longer than a pay text lasts, so a text found at the end would have to
  // come from the second confirm.
  Step(40);  // the pay text is gone

  // Asked again for design 1, now owned (its buy control is hidden, so the question comes by call).
  Data().gold = 5000;
  Lobby().BuyCheckQuestion(2);
  // Clearing the stream's state makes the Write mode below proof that this confirm saved, although
  // no gold was taken and no flag changed.
  MenueMain::filestream = {};
  ASSERT_TRUE(Click("ConfirmBuy"));
  EXPECT_EQ(Data().gold, 5000);
  EXPECT_EQ(Lobby().toBuyedTyp, 0);
  EXPECT_EQ(MenueMain::filestream.mode, SaveFileStream::Mode::Write);
  EXPECT_TRUE(EventTexts("PayGoldText").empty());
  EXPECT_TRUE(EventTexts("TooLessGoldText").empty());
}

TEST_F(LobbyTest, QuestionNamesTheItemAndItsPrice) {
  struct Case {
    const char* shop;
    float chooser;
    int typ;
    const char* question;
    const char* price;
  };
  // The item is page * 2 + typ - 1, and the question counts from 1. Page 1 with typ 2 is item 3,
  // asked as Desing_4 at 1200; typ 1 is item 2, asked as Desing_3 at 1600. Typ 0 gives the same
  // item as typ 1.
  for (const Case& c : {
           Case{"DesignShopButton", 1, 2, "Do you really want to buy Desing_4?", "Cost: 1 200"},
           Case{"DesignShopButton", 1, 1, "Do you really want to buy Desing_3?", "Cost: 1 600"},
           Case{"DesignShopButton", 1, 0, "Do you really want to buy Desing_3?", "Cost: 1 600"},
           Case{"BackgroundShopButton", 1, 1, "Do you really want to buy background 3?", "Cost: 2 000"},
           Case{"EffectShopButton", 0, 0, "Do you really want to buy the effect Morning?", "Cost:  400"},
       }) {
    SCOPED_TRACE(c.question);
    OpenLobby();
    ASSERT_TRUE(Click(c.shop));
    // Both choosers are set, whichever shop is open, so that one table can serve designs and
    // backgrounds; the open shop decides which value counts.
    Lobby().designeSelection_SL->SetValue(c.chooser);
    Lobby().backgroundSelection_Sl->SetValue(c.chooser);
    Lobby().BuyCheckQuestion(c.typ);
    EXPECT_TRUE(Shown("BuyCheckPanel"));
    EXPECT_EQ(Text("BuyQuestion"), c.question);
    EXPECT_EQ(Text("BuyPrice"), c.price);
  }

  // In the effect shop the confirm buys nothing, but saves.
  const int gold = Data().gold;
  MenueMain::filestream = {};
  ASSERT_TRUE(Click("ConfirmBuy"));
  EXPECT_EQ(Data().gold, gold);
  EXPECT_EQ(Lobby().toBuyedTyp, 0);
  EXPECT_EQ(MenueMain::filestream.mode, SaveFileStream::Mode::Write);
}

TEST_F(LobbyTest, MorningToggleSwitchesTheEffectAndShowsTheRecord) {
  OpenLobby();
  ASSERT_TRUE(Click("EffectShopButton"));
  auto* toggle = Find("MorningToggle")->GetComponent<engine::Toggle>();
  EXPECT_FALSE(toggle->IsOn());

  ASSERT_TRUE(Click("MorningToggle"));
  EXPECT_TRUE(Data().activetedEffects->Contains("Morning"));
  auto stored = MenueMain::LoadData();
  EXPECT_EQ(stored->activetedEffects->Items(), std::vector<std::string>({"Morning"}));
  // The list's version counts its changes, 1 after the add and 2 after the removal, and it is
  // stored along with the items.
  EXPECT_EQ(stored->activetedEffects->Version(), 1);

  ASSERT_TRUE(Click("MorningToggle"));
  EXPECT_FALSE(Data().activetedEffects->Contains("Morning"));
  stored = MenueMain::LoadData();
  EXPECT_EQ(stored->activetedEffects->Size(), 0);
  EXPECT_EQ(stored->activetedEffects->Version(), 2);
  // Taking out the last item does not shrink the list: the four slots made for the first one are
  // still recorded in the file.
  EXPECT_EQ(stored->activetedEffects->Capacity(), 4);

  // Switched on, then the lobby comes up again: the toggle shows the stored state.
  ASSERT_TRUE(Click("MorningToggle"));
  ASSERT_TRUE(Click("CloseEffectShop"));
  OpenLobby();
  ASSERT_TRUE(Click("EffectShopButton"));
  EXPECT_TRUE(Find("MorningToggle")->GetComponent<engine::Toggle>()->IsOn());
  // Setting the toggle from the stored state must not run its change handler as a new switch-on,
  // or the effect would be listed twice or dropped.
  EXPECT_EQ(Data().activetedEffects->Size(), 1);
}

TEST_F(LobbyTest, PrivacyButtonOpensOnlyWebAddresses) {
  struct Case {
    const char* flag;
    const char* preference;  // nullptr: not set
    const char* opened;      // nullptr: nothing opens
  };
  // With no site named, the button shows the game's own statement instead (nothing opens).
  for (const Case& c : {Case{"", nullptr, nullptr},
                        Case{"", "http://studio.test/privacy", "http://studio.test/privacy"},
                        Case{"https://flag.test/p", "http://studio.test/privacy", "https://flag.test/p"},
                        Case{"", "file:///etc/passwd", nullptr}}) {
    SCOPED_TRACE(c.preference ? c.preference : "(none)");
    // The session's override wins when both addresses are given. It is set before the lobby opens,
    // and each pass sets or deletes the preference too, so no address carries over from the
    // previous one.
    SessionOf(*engine_).lobbyUiController.privacyUrlOverride = c.flag;
    if (c.preference) {
      engine::Preferences::SetString(LobbyUiController::privacyUrlKey, c.preference);
    } else {
      engine::Preferences::DeleteKey(LobbyUiController::privacyUrlKey);
    }
    // Requests accumulate, so they are cleared before each pass to compare the exact list.
    engine::UrlOpener::ClearRequests();
    OpenLobby();
    ASSERT_TRUE(Click("PrivacyButton"));
    if (c.opened) {
      EXPECT_EQ(engine::UrlOpener::Requests(), std::vector<std::string>({c.opened}));
    } else {
      EXPECT_TRUE(engine::UrlOpener::Requests().empty());
    }
  }
}

TEST_F(LobbyTest, StartButtonLoadsTheRoundWithoutSaving) {
  OpenLobby();
  MenueMain::filestream = {};
  ASSERT_TRUE(Click("StartButton"));
  // The click has only queued the load; the lobby remains current until the next frame. The
  // untouched stream state shows that nothing was saved on the way.
  EXPECT_EQ(engine_->PendingSceneLoad(), "Game");
  EXPECT_EQ(MenueMain::filestream.mode, SaveFileStream::Mode::None);
  Step();
  EXPECT_EQ(Scene().Name(), "Game");
}

TEST_F(LobbyTest, GoldLabelAndPreviewHuesFollowTheFixedSteps) {
  OpenLobby();
  Data().gold = 1234567;
  Step();
  EXPECT_EQ(Text("GoldText"), " 1 234 567");

  ASSERT_TRUE(Click("DesignShopButton"));
  auto hueOf = [&](const char* name) { return engine::RgbToHsv(RendererOf(name).DrawMaterial()->color).h; };
  // Read after the click, because the click's own frames may already have used some of the count.
  const int left = Lobby().CounterToNextColor;
  ASSERT_GT(left, 1);
  // Stops one step short of the change, where the hue must still be 0.5. The next step adds 0.0125
  // to both previews and refills the counter.
  Step(left - 1);  // one fixed step a frame
  EXPECT_NEAR(hueOf("DesignPreview1"), 0.5f, 1e-4f);
  Step();
  EXPECT_NEAR(hueOf("DesignPreview1"), 0.5125f, 1e-4f);
  EXPECT_NEAR(hueOf("DesignPreview2"), 0.5125f, 1e-4f);
  EXPECT_EQ(Lobby().CounterToNextColor, LobbyUiController::switchToNewColorCounter);

  // Closed, the cycle stands still; reopened, it starts again from 0.5.
  ASSERT_TRUE(Click("CloseDesignShop"));
  // Taken after the closing click, whose press frame still ran with the shop open.
  const int counter = Lobby().CounterToNextColor;
  Step(50);
  EXPECT_EQ(Lobby().CounterToNextColor, counter);
  ASSERT_TRUE(Click("DesignShopButton"));
  EXPECT_NEAR(hueOf("DesignPreview1"), 0.5f, 1e-4f);
}

TEST_F(LobbyTest, NewColorShiftsOrRepaintsTheHue) {
  OpenLobby();
  LobbyUiController& lobby = Lobby();
  // The hue moves on by 0.0125, so 0.995 would become 1.0075. It restarts at exactly 0 and does
  // not keep the 0.0075 left over.
  const engine::Color nearlyRed = engine::HsvToRgb(0.995f, 0.8f, 0.9f);
  engine::Hsv h = engine::RgbToHsv(lobby.NewColor(nearlyRed, 2));
  EXPECT_EQ(h.h, 0.0f);  // past 1 wraps to 0
  EXPECT_EQ(lobby.hue, 0.0f);
  EXPECT_NEAR(h.s, 0.8f, 1e-4f);

  // Grey has no saturation, so a shifted hue leaves its channels alone. The alpha of 0.3 is not
  // kept: the result is opaque.
  const engine::Color grey{0.4f, 0.4f, 0.4f, 0.3f};
  const engine::Color same = lobby.NewColor(grey, 2);
  EXPECT_NEAR(same.r, 0.4f, 1e-5f);
  EXPECT_NEAR(same.g, 0.4f, 1e-5f);
  EXPECT_NEAR(same.b, 0.4f, 1e-5f);
  EXPECT_EQ(same.a, 1.0f);

  // A second argument within the hue range replaces the hue outright, whereas the 2 used above
  // asks for a shift. The controller remembers the hue either way.
  h = engine::RgbToHsv(lobby.NewColor(nearlyRed, 0.25f));
  EXPECT_NEAR(h.h, 0.25f, 1e-4f);
  EXPECT_NEAR(h.v, 0.9f, 1e-4f);
  EXPECT_EQ(lobby.hue, 0.25f);
}

TEST_F(LobbyTest, PreviewsSitInTheirSlotsForAnyWindowShape) {
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}, std::pair{2560, 1080}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    // The window size is set before the lobby opens, so that the previews are placed for it; Click
    // reads the same two fields to find the buttons.
    engine_->GetInput().screenWidth = w;
    engine_->GetInput().screenHeight = h;
    OpenLobby();
    ASSERT_TRUE(Click("DesignShopButton"));
    engine::Camera* camera = engine::Camera::Main(Scene());
    const engine::Canvas* canvas = Find("Canvas")->GetComponent<engine::Canvas>();
    for (const char* n : {"1", "2"}) {
      const engine::Vec3 world = Find(std::string("DesignPreview") + n)->GetTransform().Position();
      // The previews are objects in the world and the slots are canvas rectangles, so the position
      // goes from world to screen to canvas units before the comparison, with one unit of
      // tolerance.
      const engine::Vec3 screen = camera->WorldToScreenPoint(world);
      const Vec2 point = canvas->ScreenToCanvas({screen.x, screen.y}, w, h);
      Vec2 centre, size;
      Find(std::string("DesignSlot") + n)->GetComponent<engine::RectTransform>()->CanvasRect(centre, size);
      EXPECT_NEAR(point.x, centre.x, 1.0f) << n;
      EXPECT_NEAR(point.y, centre.y, 1.0f) << n;
    }
  }
}

TEST_F(LobbyTest, EveryShopControlAnswersToItsName) {
  OpenLobby();
  Data().gold = 10000;

  ASSERT_TRUE(Click("DesignShopButton"));
  ASSERT_TRUE(Click("DesignChooserNext"));
  ASSERT_TRUE(Click("DesignBuy1"));
  EXPECT_EQ(Text("BuyQuestion"), "Do you really want to buy Desing_3?");
  // Cancelling must leave gold and ownership alone; the same item is then bought in earnest.
  ASSERT_TRUE(Click("CancelBuy"));
  EXPECT_FALSE(Shown("BuyCheckPanel"));
  EXPECT_EQ(Data().gold, 10000);
  ASSERT_TRUE(Click("DesignBuy1"));
  ASSERT_TRUE(Click("ConfirmBuy"));
  ASSERT_TRUE(Click("DesignSelect1"));
  ASSERT_TRUE(Click("DesignChooserPrev"));
  EXPECT_EQ(Lobby().designeSelection_SL->Value(), 0.0f);
  ASSERT_TRUE(Click("CloseDesignShop"));
  EXPECT_TRUE(Shown("Home"));
  EXPECT_FALSE(Shown("DesignPreview1"));

  ASSERT_TRUE(Click("BackgroundShopButton"));
  ASSERT_TRUE(Click("BackgroundBuy2"));
  ASSERT_TRUE(Click("ConfirmBuy"));
  ASSERT_TRUE(Click("BackgroundSelect2"));
  EXPECT_EQ(Data().selectedBackgroundIndex, 1);
  // Going back to background 0 shows that an owned item can be chosen again, and it accounts for
  // the final index of 0 although background 1 was selected before.
  ASSERT_TRUE(Click("BackgroundSelect1"));
  ASSERT_TRUE(Click("BackgroundChooserNext"));
  EXPECT_FALSE(Shown("BackgroundSelect2"));  // the empty fourth entry
  ASSERT_TRUE(Click("BackgroundBuy1"));
  ASSERT_TRUE(Click("ConfirmBuy"));
  ASSERT_TRUE(Click("BackgroundChooserPrev"));
  ASSERT_TRUE(Click("CloseBackgroundShop"));
  EXPECT_FALSE(Shown("BackgroundPreview1"));

  EXPECT_EQ(Data().buyedDesigns, Flags({1, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Data().buyedBackgrounds, Flags({1, 1, 1, 0}));
  // Design 2 costs 1600 and backgrounds 1 and 2 cost 2000 each, leaving 4400. The cancelled
  // question adds nothing to the sum.
  EXPECT_EQ(Data().gold, 10000 - 1600 - 2000 - 2000);
  EXPECT_EQ(Data().selectedMaterilaIndex, 2);
  EXPECT_EQ(Data().selectedBackgroundIndex, 0);
  EXPECT_EQ(*MenueMain::LoadData(), Data());
}

// Every row of the kinds table is a shop the player reaches from home and
// leaves again, named after its row.
TEST_F(LobbyTest, EveryKindHasAShopThatOpensFromHomeAndClosesAgain) {
  OpenLobby();
  // An empty result means that no shop is open, which is kept apart from kind 0 being open.
  ASSERT_FALSE(Lobby().OpenKind());
  for (std::size_t k = 0; k < shop::Kinds().size(); ++k) {
    const shop::Kind& kind = shop::Kinds()[k];
    const std::string name = kind.name;
    SCOPED_TRACE(name);
    ASSERT_TRUE(Click(name + "ShopButton"));
    EXPECT_FALSE(Shown("Home"));
    EXPECT_TRUE(Shown(name + "Shop"));
    EXPECT_EQ(Lobby().OpenKind(), k);
    EXPECT_EQ(Text(name + "ShopTitle"), kind.title);
    if (kind.style == shop::Style::Pages) {
      EXPECT_TRUE(Shown(name + "Preview1"));
      // These controls are checked through their parents as well, since their own flags alone
      // would not prove that the shop around them is open.
      EXPECT_TRUE(Find(name + "Select1")->ActiveInHierarchy());
      EXPECT_TRUE(Find(name + "Buy2")->ActiveInHierarchy());
      EXPECT_EQ(Lobby().ShopOf(k).chooser->maxValue, static_cast<float>(Lobby().ShopOf(k).items.size() / 2) - 1);
    }
    ASSERT_TRUE(Click("Close" + name + "Shop"));
    EXPECT_TRUE(Shown("Home"));
    EXPECT_FALSE(Shown(name + "Shop"));
    EXPECT_FALSE(Lobby().OpenKind());
    if (kind.style == shop::Style::Pages) {
      EXPECT_FALSE(Shown(name + "Preview1"));
    }
  }
}

// A first run owns item 0 of every kind, with a flag per item of its shop;
// buying and selecting in one kind's shop changes that kind's fields of the
// record and the gold, and nothing else.
TEST_F(LobbyTest, APurchaseAndASelectionChangeOnlyTheirKindsRecordFields) {
  for (std::size_t k = 0; k < shop::Kinds().size(); ++k) {
    const shop::Kind& kind = shop::Kinds()[k];
    if (kind.style != shop::Style::Pages) continue;
    const std::string name = kind.name;
    SCOPED_TRACE(name);
    // Starts each kind from a new record, so that the purchase made for the previous kind is not
    // in the starting state.
    engine::Preferences::SetString("game", "0");
    OpenLobby();
    for (std::size_t j = 0; j < shop::Kinds().size(); ++j) {
      const shop::Kind& other = shop::Kinds()[j];
      if (other.style != shop::Style::Pages) continue;
      // The row holds pointers to members, so the same code reaches the flags and the selection of
      // whichever kind it describes.
      const std::optional<Flags>& flags = Data().*other.owned;
      ASSERT_TRUE(flags) << other.name;
      EXPECT_EQ(flags->size(), Lobby().ShopOf(j).items.size()) << other.name;
      EXPECT_EQ(flags->at(0), 1) << other.name;
      EXPECT_EQ(Data().*other.selected, 0) << other.name;
    }
    Data().gold = 100000;
    // A full copy taken before the purchase. Just the kind's flag, its selection and the gold are
    // then changed by hand, so comparing whole records exposes a write to any other field.
    Assets::GameDatas expected = Data();

    ASSERT_TRUE(Click(name + "ShopButton"));
    ASSERT_TRUE(Click(name + "Buy2"));
    ASSERT_TRUE(Click("ConfirmBuy"));
    EXPECT_FALSE(Shown(name + "Locker2"));
    ASSERT_TRUE(Click(name + "Select2"));
    EXPECT_EQ(Text(name + "Select2"), "Selected");

    (*(expected.*kind.owned))[1] = 1;
    expected.*kind.selected = 1;
    // The second item is bought: 100000 - 1200 leaves 98800 for designs, and 100000 - 2000 leaves
    // 98000 for backgrounds.
    expected.gold -= kind.prices().at(1);
    EXPECT_EQ(Data(), expected);
    EXPECT_EQ(*MenueMain::LoadData(), expected);
  }
}

}  // namespace
