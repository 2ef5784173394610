#include "scenes/InfoPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/AudioCues.h"
#include "engine/platform/Platform.h"
#include "engine/text/Language.h"
#include "engine/ui/Ui.h"
#include "lobby/LobbyUiController.h"
#include "scenes/LobbyArt.h"
#include "scenes/Notices.h"
#include "state/SessionState.h"

namespace infopanel {

using namespace lobbyart;

std::string PrivacyStatement() {
  return std::string(engine::Tr(
             "Tower collects nothing about you and sends nothing anywhere. It has no accounts, no advertising, no "
             "analytics and no online services, and it works without a connection.")) +
         "\n\n" +
         engine::Tr(
             "What the game keeps stays on this device: your progress (gold, best score and what you bought), "
             "your settings, and on a computer a log of errors, all in the game's own data folder, or in the "
             "browser's storage for this site. None of it leaves the device unless you move it yourself with "
             "Export save.") +
         "\n\n" +
         engine::Tr(
             "In the browser, the site that serves the game delivers its files as any web site does; the game "
             "sends that site nothing once it is loaded.");
}

namespace {

// Advance widths of the game's font (DejaVu Sans) in ems, by character; the
// few wide and narrow ones matter most. Anything not listed counts as wide.
float Advance(unsigned char c) {
  if (c == ' ') return 0.32f;
  if (c >= 0x80) return 0.42f;  // each byte of a UTF-8 character, two bytes or more each
  switch (c) {
    case 'i':
    case 'j':
    case 'l':
    case 'I':
    case 'J':
    case '.':
    case ',':
    case ':':
    case ';':
    case '!':
    case '\'':
    case '|':
      return 0.3f;
    case 'f':
    case 't':
    case 'r':
    case '(':
    case ')':
    case '[':
    case ']':
    case '-':
    case '/':
    case '"':
      return 0.42f;
    case 'm':
    case 'M':
    case 'W':
    case '@':
    case '%':
      return 1.0f;
    case 'w':
    case '<':
    case '>':
    case '=':
    case '+':
    case '~':
    case '#':
    case '&':
      return 0.84f;
    default:
      break;
  }
  if (c >= 'a' && c <= 'z') return 0.64f;
  if (c >= 'A' && c <= 'Z') return 0.79f;
  if (c >= '0' && c <= '9') return 0.64f;
  return 0.84f;
}

// Where a UTF-8 character starts: never between its bytes.
bool Starts(std::string_view s, std::size_t i) {
  return i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
}

void WrapOne(std::string_view line, float limit, std::vector<std::string>& out) {
  while (!line.empty()) {
    float w = 0;
    std::size_t fit = 0;  // bytes that fit
    while (fit < line.size() && w + Advance(static_cast<unsigned char>(line[fit])) <= limit) {
      w += Advance(static_cast<unsigned char>(line[fit]));
      ++fit;
    }
    if (fit == line.size()) {
      out.emplace_back(line);
      return;
    }
    std::size_t cut = line.rfind(' ', fit);
    std::size_t next = cut == std::string_view::npos ? 0 : cut + 1;
    if (cut == std::string_view::npos || cut == 0) {
      // One word wider than the line: break it between characters.
      cut = std::max<std::size_t>(fit, 1);
      while (cut > 1 && !Starts(line, cut)) --cut;
      while (!Starts(line, cut)) ++cut;
      next = cut;
    }
    std::string_view head = line.substr(0, cut);
    while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
    out.emplace_back(head);
    line.remove_prefix(next);
  }
}

// The widest word: a caption breaks at its spaces onto a second line where its box is too narrow.
float Width(std::string_view text) {
  float widest = 0;
  float w = 0;
  for (const char c : text) {
    w = c == ' ' ? 0 : w + Advance(static_cast<unsigned char>(c));
    widest = std::max(widest, w);
  }
  return widest;
}

}  // namespace

float ExtraWidth(std::string_view text, std::string_view english, float fontSize) {
  return std::max(0.0f, (Width(text) - Width(english)) * fontSize * 1.1f);
}

std::vector<std::string> WrapLines(std::string_view text, float width, float fontSize) {
  std::vector<std::string> out;
  const float limit = fontSize > 0 ? width / fontSize : 0;
  while (true) {
    const std::size_t nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    if (line.empty())
      out.emplace_back();
    else
      WrapOne(line, limit, out);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  if (!out.empty() && out.back().empty()) out.pop_back();  // the text's final line break
  return out;
}

// ---- TextPager ----

bool TextPager::Portrait() const {
  const engine::Input& input = GetEngine().GetInput();
  return input.screenHeight > input.screenWidth;
}

const std::vector<std::string>& TextPager::Lines() const { return Portrait() ? portraitLines : landscapeLines; }

int TextPager::VisibleRows() const {
  return std::clamp(Portrait() ? portraitRows : landscapeRows, 1, std::max<int>(1, static_cast<int>(rows.size())));
}

void TextPager::ScrollTo(int firstLine) {
  const int last = std::max(0, static_cast<int>(Lines().size()) - VisibleRows());
  first_ = std::clamp(firstLine, 0, last);
  Show();
}

void TextPager::Show() {
  const std::vector<std::string>& lines = Lines();
  const int visible = VisibleRows();
  const int count = static_cast<int>(lines.size());
  first_ = std::clamp(first_, 0, std::max(0, count - visible));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    engine::TextLabel* row = rows[static_cast<std::size_t>(i)].Get();
    if (!row) continue;
    const int line = first_ + i;
    const bool shown = i < visible && line < count;
    row->text = shown ? lines[static_cast<std::size_t>(line)] : std::string();
    row->GetObject().SetActive(i < visible);
  }
  const bool scrolls = count > visible;
  if (engine::TextLabel* p = position.Get()) {
    p->text = scrolls ? std::to_string(first_ + 1) + "-" + std::to_string(std::min(count, first_ + visible)) + " / " +
                            std::to_string(count)
                      : std::string();
  }
  if (engine::Button* up = pageUp.Get()) up->GetObject().SetActive(scrolls);
  if (engine::Button* down = pageDown.Get()) down->GetObject().SetActive(scrolls);
  if (pageUp) pageUp->interactable = first_ > 0;
  if (pageDown) pageDown->interactable = first_ + visible < count;
  shownPortrait_ = Portrait();
}

void TextPager::OnFrame() {
  if (Portrait() == shownPortrait_) return;
  // Another shape wraps the text anew: keep the same part of it in view.
  const auto& before = shownPortrait_ ? portraitLines : landscapeLines;
  const double at = before.empty() ? 0 : static_cast<double>(first_) / static_cast<double>(before.size());
  first_ = static_cast<int>(std::lround(at * static_cast<double>(Lines().size())));
  Show();
}

void TextPager::RemapReferences(const engine::ReferenceMap& m) {
  for (auto& r : rows) m.Remap(r);
  m.Remap(position);
  m.Remap(pageUp);
  m.Remap(pageDown);
}

namespace {

// Dragging the text moves it with the pointer, a row at a time.
class DragScroll : public engine::ComponentOf<DragScroll, engine::Selectable> {
 public:
  engine::Handle<TextPager> pager;
  float rowHeight = 40;

  void PointerDown(engine::Vec2 p) override {
    Selectable::PointerDown(p);
    startY_ = p.y;
    startFirst_ = pager ? pager->First() : 0;
  }
  void PointerDrag(engine::Vec2 p) override {
    Selectable::PointerDrag(p);
    // Canvas y grows upwards: pushing the text up brings later lines into view.
    if (pager) pager->ScrollTo(startFirst_ + static_cast<int>(std::lround((p.y - startY_) / rowHeight)));
  }
  void RemapReferences(const engine::ReferenceMap& m) override { m.Remap(pager); }

 private:
  float startY_ = 0;
  int startFirst_ = 0;
};

constexpr float kFont = kMinFont;
constexpr float kRow = 38;
// The panel in each shape; the text area is the panel less its title and its buttons.
constexpr engine::Vec2 kLandscapeSize{1040, 660};
constexpr engine::Vec2 kPortraitSize{680, 1060};
constexpr float kTextTop = 104;           // below the panel's top edge
constexpr float kLandscapeButtons = 126;  // one row of buttons
constexpr float kPortraitButtons = 236;   // two rows
constexpr float kSideMargin = 40;

int RowsFor(engine::Vec2 size, float buttons) {
  return std::max(1, static_cast<int>((size.y - kTextTop - buttons) / kRow));
}

void Click() { engine::AudioCues::Post("click"); }

// One panel with its title, rows, page buttons and close button; hidden.
engine::SceneObject* BuildPanel(engine::Scene& scene, engine::SceneObject& canvas, const std::string& name,
                                const std::string& title, std::string_view text) {
  // A dim layer over the whole lobby takes every press meant for what is below.
  engine::SceneObject* layer = Layer(scene, canvas, name);
  layer->AddComponent<engine::Image>()->color = {0.02f, 0.02f, 0.06f, 0.72f};
  engine::SceneObject* safe = SafeLayer(scene, *layer, name + "Safe");
  engine::SceneObject* panel = Panel(scene, *safe, name + "Box", kCentre, {0, 0}, kLandscapeSize, kPanel, 30);
  SetPortrait(*panel, {kCentre, {0, 0}, kPortraitSize});
  SetPortrait(*Label(scene, *panel, name + "Title", title, kTop, {0, -52}, {600, 56}, 40, kText,
                     engine::TextAlign::Centre, true),
              {kTop, {0, -52}, {600, 56}});

  auto* pager = layer->AddComponent<TextPager>();
  const float landscapeWidth = kLandscapeSize.x - 2 * kSideMargin;
  const float portraitWidth = kPortraitSize.x - 2 * kSideMargin;
  pager->landscapeLines = WrapLines(text, landscapeWidth, kFont);
  pager->portraitLines = WrapLines(text, portraitWidth, kFont);
  pager->landscapeRows = RowsFor(kLandscapeSize, kLandscapeButtons);
  pager->portraitRows = RowsFor(kPortraitSize, kPortraitButtons);

  // The text area takes drags; the rows sit on it.
  const float landscapeArea = static_cast<float>(pager->landscapeRows) * kRow;
  const float portraitArea = static_cast<float>(pager->portraitRows) * kRow;
  engine::SceneObject* area = Panel(scene, *panel, name + "Text", kTop, {0, -kTextTop - landscapeArea / 2},
                                    {landscapeWidth, landscapeArea}, {0, 0, 0, 0}, 0);
  SetPortrait(*area, {kTop, {0, -kTextTop - portraitArea / 2}, {portraitWidth, portraitArea}});
  auto* drag = area->AddComponent<DragScroll>();
  drag->pager = pager;
  drag->rowHeight = kRow;
  const int rowCount = std::max(pager->landscapeRows, pager->portraitRows);
  for (int i = 0; i < rowCount; ++i) {
    const float y = -kRow / 2 - static_cast<float>(i) * kRow;
    engine::TextLabel* row = Label(scene, *area, name + "Line" + std::to_string(i), "", kTop, {0, y},
                                   {landscapeWidth, kRow}, kFont, kSoftText, engine::TextAlign::Left);
    SetPortrait(*row, {kTop, {0, y}, {portraitWidth, kRow}});
    pager->rows.emplace_back(row);
  }

  // Landscape: [Page up] [Page down]  lines  [Close] on one row; portrait: the
  // page buttons and the place in the text above, Close below.
  engine::Button* up = MakeButton(scene, *panel, name + "PageUp", engine::Tr("Page up"), kBottom, {-390, 66},
                                  {200, kMinTouch}, kQuiet, kMinFont);
  SetPortrait(*up, {kBottom, {-160, 176}, {280, kMinTouch}});
  engine::Button* down = MakeButton(scene, *panel, name + "PageDown", engine::Tr("Page down"), kBottom, {-170, 66},
                                    {200, kMinTouch}, kQuiet, kMinFont);
  SetPortrait(*down, {kBottom, {160, 176}, {280, kMinTouch}});
  engine::TextLabel* where =
      Label(scene, *panel, name + "Position", "", kBottom, {110, 66}, {330, 40}, kMinFont, kSoftText);
  SetPortrait(*where, {kBottom, {0, 250}, {400, 40}});
  engine::Button* close = MakeButton(scene, *panel, name + "Close", engine::Tr("Close"), kBottom, {390, 66},
                                     {200, kMinTouch}, kGo, kMinFont);
  SetPortrait(*close, {kBottom, {0, 66}, {280, kMinTouch}});
  close->back = true;
  pager->pageUp = up;
  pager->pageDown = down;
  pager->position = where;
  const engine::Handle<TextPager> handle = pager;
  up->onClick.push_back([handle] {
    Click();
    if (handle) handle->Page(-1);
  });
  down->onClick.push_back([handle] {
    Click();
    if (handle) handle->Page(1);
  });
  const engine::Handle<engine::SceneObject> self = layer;
  close->onClick.push_back([self] {
    Click();
    if (self) self->SetActive(false);
  });
  layer->SetActive(false);
  return layer;
}

void Open(const engine::Handle<engine::SceneObject>& panel) {
  if (!panel) return;
  panel->SetActive(true);
  if (auto* pager = panel->GetComponent<TextPager>()) pager->ScrollTo(0);
}

}  // namespace

void AddInfoPanels(engine::Scene& scene, engine::SceneObject& canvas, engine::SceneObject& footer,
                   engine::Button& privacy) {
  const engine::Handle<engine::SceneObject> credits =
      BuildPanel(scene, canvas, "CreditsPanel", engine::Tr("Credits"), notices::Text());
  const engine::Handle<engine::SceneObject> statement =
      BuildPanel(scene, canvas, "PrivacyPanel", engine::Tr("Privacy"), PrivacyStatement());

  // Beside the privacy button. In landscape the two share the footer's right
  // end, clear of its middle (kept for the save buttons) on the narrowest safe
  // area, 979 wide (480x320 with a notch); in portrait Credits sits between the version line and
  // the privacy button.
  // A longer translation widens its button leftwards.
  const float privacyWidth = 136 + ExtraWidth(engine::Tr("Privacy"), "Privacy", kMinFont);
  const float creditsWidth = 120 + ExtraWidth(engine::Tr("Credits"), "Credits", kMinFont);
  engine::Button* button =
      MakeButton(scene, footer, "CreditsButton", engine::Tr("Credits"), kBottomRight,
                 {-(16 + privacyWidth + 6 + creditsWidth / 2), 62}, {creditsWidth, kMinTouch}, kQuiet, kMinFont);
  SetPortrait(*button, {kBottom, {30, 62}, {200, kMinTouch}});
  Place(privacy.GetObject(), kBottomRight, {-(16 + privacyWidth / 2), 62}, {privacyWidth, kMinTouch});
  SetPortrait(privacy.GetObject(), {kBottomRight, {-116, 62}, {200, kMinTouch}});
  button->onClick.push_back([credits] {
    Click();
    Open(credits);
  });

  privacy.onClick.clear();
  privacy.onClick.push_back([statement, eng = &scene.GetEngine()] {
    Click();
    // A site given with --privacy-url (or set in the preferences) takes the
    // place of the statement; one that cannot open leaves the statement.
    std::string site = SessionOf(*eng).lobbyUiController.privacyUrlOverride;
    if (site.empty()) site = engine::Preferences::GetString(LobbyUiController::privacyUrlKey, "");
    if (!site.empty() && engine::UrlOpener::Open(site)) return;
    Open(statement);
  });
}

}  // namespace infopanel
