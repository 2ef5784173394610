// The Credits and privacy panels, played headless through the pointer as a
// script clicks and drags, on a small lobby-like canvas of their own.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/ScriptRunner.h"
#include "engine/Engine.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Ui.h"
#include "lobby/LobbyUiController.h"
#include "scenes/InfoPanel.h"
#include "scenes/LobbyArt.h"
#include "scenes/Notices.h"
#include "state/SessionState.h"

namespace {

using infopanel::TextPager;
using infopanel::WrapLines;

TEST(InfoPanel, WrapsAtSpacesWithinTheWidthAndKeepsLineBreaks) {
  // At 10 units a character is at most 10 units wide: 100 units holds 10 wide characters.
  const auto lines = WrapLines("MMMMM MMMMM MMMMM\n\nshort\nWWWWWWWWWWWWWWWWWWWWWWW", 100, 10);
  // Three lines for the M words, since two of them and a space pass 100 units, then the blank
  // line, "short", and three pieces of the long W word.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "MMMMM");
  EXPECT_EQ(lines[1], "MMMMM");
  EXPECT_EQ(lines[2], "MMMMM");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "short");
  // A word wider than the line is broken inside, and nothing is lost.
  EXPECT_EQ(lines[5] + lines[6] + lines[7], "WWWWWWWWWWWWWWWWWWWWWWW");
  EXPECT_EQ(lines[5].size(), 10u);

  // Many-byte characters are never split.
  std::string accents;
  // The two bytes are one character in UTF-8, so the text is 40 characters in 80 bytes and a cut
  // at an odd byte would split one.
  for (int i = 0; i < 40; ++i) accents += "\xc3\xa9";
  std::string joined;
  for (const std::string& l : WrapLines(accents, 100, 10)) {
    ASSERT_FALSE(l.empty());
    // UTF-8 continuation bytes have the form 10xxxxxx, which the mask turns into 0x80. The lead
    // byte 0xC3 gives 0xC0 and passes; 0xA9 gives 0x80 and fails.
    EXPECT_NE(static_cast<unsigned char>(l[0]) & 0xC0, 0x80u) << "a line starts inside a character";
    joined += l;
  }
  EXPECT_EQ(joined, accents);

  EXPECT_TRUE(WrapLines("", 100, 10).empty());
  EXPECT_EQ(WrapLines("x", 0, 10), std::vector<std::string>{"x"}) << "no width still shows every character";
}

TEST(InfoPanel, TheNoticesLoseNoWordWhenWrapped) {
  const std::string& text = notices::Text();
  // Wrapping may drop or move spaces and line breaks, so both sides are compared without them; any
  // other lost, doubled or reordered byte shows up.
  std::string words, wrapped;
  for (char c : text)
    if (c != ' ' && c != '\n') words += c;
  for (const std::string& l : WrapLines(text, 600, 28))
    for (char c : l)
      if (c != ' ') wrapped += c;
  EXPECT_EQ(wrapped, words);
}

// Builds a scene holding just a home layer, a privacy button and the two panels, in a 1280x720
// landscape window. Tests act through Play, which runs a script against the engine frame by frame,
// then read the result from scene objects looked up by name.
class InfoPanelScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // Requests and preferences are static and outlive a single test, so both are cleared before
    // the scene is built.
    engine::UrlOpener::ClearRequests();
    engine::Preferences::DeleteKey(LobbyUiController::privacyUrlKey);
    engine_.RegisterScene("Panels", [](engine::Scene& scene) {
      using namespace lobbyart;
      engine::SceneObject* canvasObject = scene.CreateObject("Canvas");
      auto* canvas = canvasObject->AddComponent<engine::Canvas>();
      canvas->referenceResolution = {1100, 720};
      canvas->screenMatch = engine::ScreenMatch::TurnAndFit;
      engine::SceneObject* home = Layer(scene, *canvasObject, "Home");
      engine::Button* privacy =
          MakeButton(scene, *home, "PrivacyButton", "Privacy", kBottomRight, {-116, 62}, {200, 92}, kQuiet, 28);
      infopanel::AddInfoPanels(scene, *canvasObject, *home, *privacy);
    });
    // The window's shape is set before the scene loads, so the first frame already lays out for
    // landscape.
    Shape(1280, 720);
    engine_.LoadScene("Panels");
    engine_.Frame(1.0f / 60);
  }
  void TearDown() override { engine::UrlOpener::ClearRequests(); }

  void Shape(int w, int h) {
    engine_.GetInput().screenWidth = w;
    engine_.GetInput().screenHeight = h;
  }
  // Runs the script to its end, one frame per step of the runner, then one frame more so that the
  // last command's effect is visible to the caller. A failed ASSERT in here leaves Play only; the
  // calling test carries on.
  void Play(const std::string& script) {
    std::string error;
    std::optional<app::ScriptRunner> runner = app::ScriptRunner::Parse(script, error);
    ASSERT_TRUE(runner) << error;
    while (runner->BeforeFrame(engine_)) engine_.Frame(1.0f / 60);
    ASSERT_FALSE(runner->Failed()) << runner->Error();
    engine_.Frame(1.0f / 60);
  }
  engine::SceneObject& Find(const std::string& name) {
    engine::SceneObject* o = engine_.CurrentScene().Find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  TextPager& Pager(const std::string& panel) { return *Find(panel).GetComponent<TextPager>(); }
  // The index counts rows on the screen, not lines of the text: "CreditsPanelLine0" shows
  // whichever line the pager has scrolled to the top.
  std::string Row(const std::string& panel, int i) {
    return Find(panel + "Line" + std::to_string(i)).GetComponent<engine::TextLabel>()->text;
  }

  engine::Engine engine_;
};

TEST_F(InfoPanelScene, CreditsOpenPageScrollByDragAndClose) {
  EXPECT_FALSE(Find("CreditsPanel").ActiveSelf());
  Play("click CreditsButton\nwait 2\n");
  ASSERT_TRUE(Find("CreditsPanel").ActiveSelf());
  TextPager& pager = Pager("CreditsPanel");
  const int rows = pager.VisibleRows();
  ASSERT_GT(rows, 5);
  EXPECT_EQ(Row("CreditsPanel", 0), "Tower");
  EXPECT_EQ(Row("CreditsPanel", 1), notices::kCopyright);
  EXPECT_EQ(Row("CreditsPanel", 2), notices::kLicence);
  const int total = static_cast<int>(pager.Lines().size());
  // The label counts from one: with 15 rows and 300 lines it reads "1-15 / 300".
  EXPECT_EQ(Find("CreditsPanelPosition").GetComponent<engine::TextLabel>()->text,
            "1-" + std::to_string(rows) + " / " + std::to_string(total));
  EXPECT_FALSE(Find("CreditsPanelPageUp").GetComponent<engine::Button>()->interactable) << "nothing above the top";

  Play("click CreditsPanelPageDown\nwait 1\nclick CreditsPanelPageDown\nwait 1\n");
  // A page is exactly the visible rows, with no line repeated between pages. This needs a text of
  // at least three pages, or the end would stop the second step short.
  EXPECT_EQ(pager.First(), 2 * rows);
  EXPECT_EQ(Row("CreditsPanel", 0), pager.Lines()[static_cast<std::size_t>(2 * rows)]);
  Play("click CreditsPanelPageUp\nwait 1\n");
  EXPECT_EQ(pager.First(), rows);

  // Pushing the text up by three rows shows three lines further on.
  engine::Vec2 centre;
  // The centre comes back in pixels counted from the top, while scripts count from the bottom,
  // hence the 720 - y below.
  ASSERT_TRUE(engine_.Ui().ScreenCentre(Find("CreditsPanelText"), centre, 1280, 720));
  const int before = pager.First();
  // The canvas is 720 units tall in a 720-pixel window: a row is 38 pixels. Scripts count y upwards.
  const int x = static_cast<int>(centre.x), y = 720 - static_cast<int>(centre.y);
  // Three rows are 3 * 38 = 114 pixels. The waits give press, move and release a frame each, so
  // the pager sees a drag and not a single jump.
  Play("press " + std::to_string(x) + " " + std::to_string(y) + "\nwait 1\nmove " + std::to_string(x) + " " +
       std::to_string(y + 3 * 38) + "\nwait 1\nrelease\nwait 1\n");
  EXPECT_EQ(pager.First(), before + 3);

  // The end of the text stops the scroll; the last line is the last shown.
  pager.ScrollTo(1 << 30);
  EXPECT_EQ(pager.First(), total - rows);
  EXPECT_FALSE(Find("CreditsPanelPageDown").GetComponent<engine::Button>()->interactable);

  Play("click CreditsPanelClose\nwait 1\n");
  EXPECT_FALSE(Find("CreditsPanel").ActiveSelf());
  // Opened again, it starts at the top.
  Play("click CreditsButton\nwait 1\n");
  EXPECT_EQ(pager.First(), 0);
}

TEST_F(InfoPanelScene, TheDimLayerKeepsPressesFromTheLobbyBelow) {
  Play("click CreditsButton\nwait 1\n");
  engine::Vec2 centre;
  ASSERT_TRUE(engine_.Ui().ScreenCentre(Find("PrivacyButton"), centre, 1280, 720));
  // Asks what a press at the button's own centre would land on. It must be something, because a
  // press that hit nothing would not show that a layer takes it.
  engine::SceneObject* hit = engine_.Ui().HitTest(engine_.CurrentScene(), centre, 1280, 720);
  ASSERT_NE(hit, nullptr);
  EXPECT_NE(hit->name, "PrivacyButton");
  EXPECT_FALSE(Find("PrivacyPanel").ActiveSelf());
}

TEST_F(InfoPanelScene, PortraitShowsMoreRowsOfNarrowerLinesAtTheSamePlace) {
  Play("click CreditsButton\nwait 1\n");
  TextPager& pager = Pager("CreditsPanel");
  const int landscapeRows = pager.VisibleRows();
  // Needs more than 300 landscape lines beyond the last page; in a shorter text the clamp would
  // stop earlier and the comparison with 300 below would fail.
  pager.ScrollTo(300);
  const std::string landscapeLine = Row("CreditsPanel", 0);
  Shape(1080, 2340);
  // The pager notices the new shape while frames run, so the script does nothing but wait.
  Play("wait 2\n");
  EXPECT_GT(pager.VisibleRows(), landscapeRows);
  EXPECT_GT(pager.portraitLines.size(), pager.landscapeLines.size());
  const double there = static_cast<double>(pager.First()) / static_cast<double>(pager.portraitLines.size());
  EXPECT_NEAR(there, 300.0 / static_cast<double>(pager.landscapeLines.size()), 0.01);
  // The portrait layout shows extra rows, and those must have been switched on too.
  for (int i = 0; i < pager.VisibleRows(); ++i) EXPECT_TRUE(Find("CreditsPanelLine" + std::to_string(i)).ActiveSelf());
}

TEST_F(InfoPanelScene, PrivacyShowsTheStatementOrTheSiteGivenByFlag) {
  Play("click PrivacyButton\nwait 1\n");
  ASSERT_TRUE(Find("PrivacyPanel").ActiveSelf());
  EXPECT_TRUE(engine::UrlOpener::Requests().empty()) << "the statement needs no connection";
  std::string shown;
  // Rows are joined with a space so that a phrase broken across two of them is still found.
  for (int i = 0; i < Pager("PrivacyPanel").VisibleRows(); ++i) shown += Row("PrivacyPanel", i) + " ";
  EXPECT_NE(shown.find("collects nothing"), std::string::npos) << shown;
  EXPECT_NE(shown.find("sends nothing"), std::string::npos);
  TextPager& pager = Pager("PrivacyPanel");
  EXPECT_EQ(Find("PrivacyPanelPageDown").ActiveSelf(),
            pager.Lines().size() > static_cast<std::size_t>(pager.VisibleRows()))
      << "page buttons only where the text does not fit";
  Play("click PrivacyPanelClose\nwait 1\n");
  EXPECT_FALSE(Find("PrivacyPanel").ActiveSelf());

  // A site named by the flag, else by the preference, opens instead; one that may not open leaves the statement.
  struct Case {
    const char* flag;
    const char* preference;
    const char* opened;  // nullptr: the statement shows
  };
  for (const Case& c : {Case{"https://flag.test/p", "http://studio.test/privacy", "https://flag.test/p"},
                        Case{"", "http://studio.test/privacy", "http://studio.test/privacy"},
                        Case{"", "file:///etc/passwd", nullptr}}) {
    SCOPED_TRACE(c.preference);
    // Both sources are written on each round, so nothing carries over from the case before.
    SessionOf(engine_).lobbyUiController.privacyUrlOverride = c.flag;
    engine::Preferences::SetString(LobbyUiController::privacyUrlKey, c.preference);
    engine::UrlOpener::ClearRequests();
    Play("click PrivacyButton\nwait 1\n");
    // Either the site opens or the panel does, not both.
    EXPECT_EQ(Find("PrivacyPanel").ActiveSelf(), c.opened == nullptr);
    if (c.opened) {
      // Comparing the whole list also proves that a single click makes a single request.
      EXPECT_EQ(engine::UrlOpener::Requests(), std::vector<std::string>({c.opened}));
    } else {
      // The panel has to be closed again, or it would still cover the button for a case added
      // after this one.
      Play("click PrivacyPanelClose\nwait 1\n");
    }
  }
  engine::Preferences::DeleteKey(LobbyUiController::privacyUrlKey);
}

}  // namespace
