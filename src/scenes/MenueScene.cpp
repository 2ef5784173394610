// The lobby scene: title, start button, gold and best score, and a shop for
// every kind the lobby sells (lobby/ShopKinds: block designs, backgrounds,
// effects) with a confirm panel for purchases.
// Laid out on a canvas of 720 units on the short side, with a landscape and a
// portrait placement for what moves between the two; the item previews are world objects in front
// of the camera, kept on their canvas slots by PreviewLayout.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/core/Scene.h"
#include "engine/platform/AudioCues.h"
#include "engine/render/Render.h"
#include "engine/text/Language.h"
#include "engine/text/Text.h"
#include "engine/ui/NoticeBanner.h"
#include "engine/ui/Ui.h"
#include "lobby/Challenge.h"
#include "lobby/Daily.h"
#include "lobby/LobbyUiController.h"
#include "lobby/NoticeRoom.h"
#include "lobby/PreviewLayout.h"
#include "lobby/SelectionMark.h"
#include "lobby/ShopKinds.h"
#include "persistence/MenueMain.h"
#include "round/DumpKeys.h"
#include "scenes/Art.h"
#include "scenes/InfoPanel.h"
#include "scenes/LobbyArt.h"
#include "scenes/RoundOverlay.h"
#include "scenes/SaveTransfer.h"
#include "scenes/Scenes.h"
#include "state/SessionState.h"

using engine::Color;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;
using namespace lobbyart;

namespace {

using ObjectRef = engine::Handle<SceneObject>;

void Click() { engine::AudioCues::Post("click"); }

void Show(const ObjectRef& o, bool on) {
  if (o) o->SetActive(on);
}

std::shared_ptr<engine::Material> FlatMaterial(const std::string& name, Color color,
                                               std::shared_ptr<engine::Texture> texture = nullptr) {
  auto m = std::make_shared<engine::Material>();
  m->name = name;
  m->color = color;
  m->texture = std::move(texture);
  m->shading = engine::Shading::Unlit;
  return m;
}

SceneObject* WorldQuad(engine::Scene& scene, const std::string& name, std::shared_ptr<engine::Material> material,
                       float z, int sortingOrder, SceneObject* parent = nullptr) {
  SceneObject* o = scene.CreateObject(name, parent);
  o->GetTransform().SetPosition({0, 0, z});
  auto* r = o->AddComponent<engine::Renderer>();
  r->mesh = engine::MeshKind::Quad;
  r->SetSharedMaterial(std::move(material));
  r->sortingOrder = sortingOrder;
  return o;
}

// A pop of the rect as an event text appears, from `from` of its size.
std::shared_ptr<engine::AnimationClip> PopClip(float from, float over) {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = "Pop";
  clip->legacy = true;
  engine::AnimationCurve pop;
  pop.AddKey(0.0f, from);
  pop.AddKey(0.12f, over);
  pop.AddKey(0.24f, 1.0f);
  clip->SetCurve("", engine::CurveBinding::Target::RectTransform, "localScale.x", pop);
  clip->SetCurve("", engine::CurveBinding::Target::RectTransform, "localScale.y", pop);
  return clip;
}

engine::TextLabel* EventTemplate(engine::Scene& scene, SceneObject& holder, const std::string& name,
                                 const std::string& text, Vec2 anchor, Vec2 size, float fontSize, Color color) {
  engine::TextLabel* label =
      Label(scene, holder, name, text, anchor, {0, 0}, size, fontSize, color, engine::TextAlign::Centre, true);
  label->outline = kTextOutline;
  auto* anim = label->GetObject().AddComponent<engine::Animation>();
  anim->clip = PopClip(0.85f, 1.12f);  // big enough to read from the first frame
  anim->playAutomatically = true;
  return label;
}

// The shops' passing message: a plate over the heading row in the very place
// of the platform's notices, hiding one while it shows.
constexpr engine::Placement kMessageLandscape{kTop, {-56, -66}, {500, 108}};
constexpr engine::Placement kMessagePortrait{kTop, {0, -162}, {680, 104}};

SceneObject* MessageTemplate(engine::Scene& scene, SceneObject& holder, const std::string& name,
                             const std::string& text) {
  SceneObject* plate = Panel(scene, holder, name, kCentre, {0, 0}, kMessageLandscape.size, kNoticeRed, 24, false);
  SetPortrait(*plate, {kCentre, {0, 0}, kMessagePortrait.size});
  engine::TextLabel* label = Label(scene, *plate, name + "Label", text, kCentre, {0, 0},
                                   {kMessageLandscape.size.x - 40, 60}, 40, kText, engine::TextAlign::Centre, true);
  SetPortrait(*label, {kCentre, {0, 0}, {kMessagePortrait.size.x - 40, 60}});
  return plate;
}

// One shop: a full-screen panel under a row with Back, its heading and the
// gold. A shop of pages adds two item slots with select buttons, lockers over
// them, a chooser with arrows, and world previews with cards behind them.
struct ShopParts {
  SceneObject* panel = nullptr;
  SceneObject* cards = nullptr;  // world: the cards behind the previews
  SceneObject* preview[2] = {};
  SceneObject* locker[2] = {};
  engine::Button* select[2] = {};
  engine::Button* buy[2] = {};
  engine::Button* close = nullptr;
  engine::Slider* chooser = nullptr;
  engine::TextLabel* page = nullptr;
  engine::RectTransform* messageRow = nullptr;  // free room for a passing message
};

// What the lobby's building steps hand on to each other.
struct Lobby {
  SceneObject* canvas = nullptr;
  PreviewLayout* layout = nullptr;
  MenueMain* menueMain = nullptr;
  LobbyUiController* controller = nullptr;
  SceneObject* home = nullptr;
  SceneObject* homeSafe = nullptr;
  engine::Button* privacy = nullptr;
  std::vector<engine::Button*> tabs;  // by row of shop::Kinds()
  std::vector<ShopParts> shops;       // by row of shop::Kinds()
  SceneObject* confirm = nullptr;
  engine::Button* confirmBuy = nullptr;
  engine::Button* cancelBuy = nullptr;
};

// A message panel over the title or a shop's heading, between Back and the
// gold counter in landscape; in portrait a row of its own under them.
SceneObject* NoticeBox(engine::Scene& scene, SceneObject& parent, const std::string& name, const std::string& textName,
                       const engine::Placement& landscape, const engine::Placement& portrait) {
  SceneObject* box =
      Panel(scene, parent, name, landscape.anchor, landscape.position, landscape.size, kNoticeRed, 24, false);
  SetPortrait(*box, portrait);
  SetPortrait(*Label(scene, *box, textName, "", kCentre, {0, 0}, {landscape.size.x - 20, landscape.size.y - 4},
                     kMinFont, kText),
              {kCentre, {0, 0}, {portrait.size.x - 30, portrait.size.y - 4}});
  return box;
}

// The platform's notices: over the title or a shop's heading, clear of the
// row under a shop's heading where its own messages pass.
constexpr engine::Placement kBannerLandscape = kMessageLandscape;
constexpr engine::Placement kBannerPortrait = kMessagePortrait;
// The unreadable-save notice: under the title, over the lines that make room for it.
constexpr engine::Placement kSaveNoticeLandscape{kTop, {0, -158}, {640, 72}};
constexpr engine::Placement kSaveNoticePortrait{kTop, {0, -260}, {680, 84}};

// Landscape: Back, heading and gold share the top row (narrow enough for
// seven digits of gold beside it on a small notched phone); portrait: the
// heading gets a row of its own. Returns the Back button.
engine::Button* ShopTopRow(engine::Scene& scene, SceneObject& safe, const std::string& prefix,
                           const std::string& title) {
  SceneObject* header = Panel(scene, safe, prefix + "ShopHeader", kTop, {0, -56}, {360, 80}, kBar, 40);
  SetPortrait(*header, {kTop, {0, -164}, {520, 80}});
  Label(scene, *header, prefix + "ShopTitle", title, kCentre, {0, 0}, {340, 70}, 40, kText, engine::TextAlign::Centre,
        true);
  engine::Button* back = MakeButton(scene, safe, "Close" + prefix + "Shop", engine::Tr("Back"), kTopLeft, {100, -62},
                                    {168, kMinTouch}, kQuiet, 32);
  back->back = true;
  return back;
}

// A gold frame round the chosen item's slot, shown while its select button says so.
void SelectedMark(engine::Scene& scene, SceneObject& slot, const std::string& prefix, const std::string& n,
                  engine::Button& select) {
  SceneObject* mark = Layer(scene, slot, prefix + "SelectedMark" + n);
  for (const auto& [anchor, size] : {std::pair{kTop, Vec2{0, 6}}, std::pair{kBottom, Vec2{0, 6}},
                                     std::pair{Vec2{0, 0.5f}, Vec2{6, -12}}, std::pair{Vec2{1, 0.5f}, Vec2{6, -12}}}) {
    SceneObject* bar = Panel(scene, *mark, prefix + "SelectedBar", anchor, {0, 0}, size, kGold, 0, false);
    auto* r = bar->GetComponent<engine::RectTransform>();
    // Stretched along its edge, inside the slot.
    if (size.y == 6) {
      r->anchorMin = {0, anchor.y};
      r->anchorMax = {1, anchor.y};
    } else {
      r->anchorMin = {anchor.x, 0};
      r->anchorMax = {anchor.x, 1};
    }
    r->SetAnchoredPosition({anchor.x == 0   ? 3.0f
                            : anchor.x == 1 ? -3.0f
                                            : 0.0f,
                            anchor.y == 0   ? 3.0f
                            : anchor.y == 1 ? -3.0f
                                            : 0.0f});
  }
  mark->SetActive(false);
  auto* follow = slot.AddComponent<SelectionMark>();
  follow->select = &select;
  follow->mark = mark;
}

// Item slot i (0 or 1) of a shop of pages: its card and preview in the world,
// its select button with the selected mark, and the locker with the price and
// Buy on top of the button.
void BuildSlot(engine::Scene& scene, SceneObject& safe, PreviewLayout& layout, const shop::Kind& kind,
               const std::shared_ptr<engine::Material>& cardMaterial, int i, ShopParts& s) {
  const std::string prefix = kind.name;
  const std::string n = std::to_string(i + 1);
  // Side by side in landscape, one above the other in portrait.
  const float x = i == 0 ? -260.0f : 260.0f;
  const float py = i == 0 ? 0.0f : -338.0f;
  SceneObject* slot = scene.CreateObject(prefix + "Slot" + n, &safe);
  engine::RectTransform* slotRect = Place(*slot, kCentre, {x, 80}, {400, 160});
  SetPortrait(*slot, {kCentre, {0, 214 + py}, {560, 180}});

  SceneObject* card = WorldQuad(scene, prefix + "Card" + n, cardMaterial, 4, -1, s.cards);
  layout.entries.push_back({card, slotRect, {400, 240, 1}, true});
  s.preview[i] = scene.CreateObject(prefix + "Preview" + n);
  auto* r = s.preview[i]->AddComponent<engine::Renderer>();
  r->mesh = kind.look.mesh;
  if (kind.look.mesh == engine::MeshKind::Box) s.preview[i]->GetTransform().SetEulerAngles({-18, 28, 0});
  layout.entries.push_back({s.preview[i], slotRect, kind.look.previewSize, false});
  s.preview[i]->SetActive(false);

  s.select[i] = MakeButton(scene, safe, prefix + "Select" + n, engine::Tr("Select"), kCentre, {x, -63},
                           {240, kMinTouch}, kGo, 32);
  // Chosen, it stays solid: a dark green behind white words.
  s.select[i]->disabledColor = kChosen;
  SelectedMark(scene, *slot, prefix, n, *s.select[i]);
  SetPortrait(*s.select[i], {kCentre, {0, 48 + py}, {240, kMinTouch}});
  // Drawn over the select button and catching its clicks: a locked item is bought first.
  s.locker[i] = Panel(scene, safe, prefix + "Locker" + n, kCentre, {x, -71}, {320, 140}, kLocker, 24);
  SetPortrait(*s.locker[i], {kCentre, {0, 48 + py}, {320, 140}});
  Label(scene, *s.locker[i], prefix + "Price" + n, std::string(engine::Tr("Cost: ")) + "0", kCentre, {0, 46}, {300, 40},
        28, kGold, engine::TextAlign::Centre, true);
  s.buy[i] = MakeButton(scene, *s.locker[i], prefix + "Buy" + n, engine::Tr("Buy"), kCentre, {0, -22}, {200, kMinTouch},
                        kPlay, 32);
}

// The chooser row sits on the bottom edge in both orientations, its page count above it.
void BuildChooser(engine::Scene& scene, SceneObject& safe, const shop::Kind& kind, int pages, ShopParts& s) {
  const std::string prefix = kind.name;
  SceneObject* chooserObject =
      Panel(scene, safe, prefix + "Chooser", kBottom, {0, 62}, {360, kMinTouch}, {0, 0, 0, 0}, 0);
  s.chooser = chooserObject->AddComponent<engine::Slider>();
  s.chooser->wholeNumbers = true;
  s.chooser->minValue = 0;
  s.chooser->maxValue = static_cast<float>(pages - 1);
  engine::Button* prev = MakeButton(scene, safe, prefix + "ChooserPrev", "<", kBottom, {-250, 62},
                                    {kMinTouch, kMinTouch}, kind.look.accent, 40);
  engine::Button* next = MakeButton(scene, safe, prefix + "ChooserNext", ">", kBottom, {250, 62},
                                    {kMinTouch, kMinTouch}, kind.look.accent, 40);
  s.page = Label(scene, safe, prefix + "Page", "1 / " + engine::PlainInteger(pages), kBottom, {0, 126}, {200, 36},
                 kMinFont, kSoftText);

  const engine::Handle<engine::Slider> chooser = s.chooser;
  const engine::Handle<engine::TextLabel> page = s.page;
  prev->onClick.push_back([chooser] {
    Click();
    if (chooser) chooser->SetValue(chooser->Value() - 1);
  });
  next->onClick.push_back([chooser] {
    Click();
    if (chooser) chooser->SetValue(chooser->Value() + 1);
  });
  s.chooser->onValueChanged.push_back([chooser, page](float v) {
    if (!chooser || !page) return;
    page->text = engine::PlainInteger(static_cast<long long>(v) + 1) + " / " +
                 engine::PlainInteger(static_cast<long long>(chooser->maxValue) + 1);
  });
}

// A shop's full-screen panel, its safe area and its top row.
SceneObject* ShopPanel(engine::Scene& scene, SceneObject& canvas, const shop::Kind& kind, ShopParts& s) {
  const std::string prefix = kind.name;
  s.panel = Layer(scene, canvas, prefix + "Shop");
  auto* blocker = s.panel->AddComponent<engine::Image>();
  blocker->color = {0, 0, 0, 0};  // keeps clicks off the lobby below; the previews show through
  SceneObject* safe = SafeLayer(scene, *s.panel, prefix + "ShopSafe");
  s.close = ShopTopRow(scene, *safe, prefix, engine::Tr(kind.title));
  return safe;
}

ShopParts BuildShowcase(engine::Scene& scene, SceneObject& canvas, PreviewLayout& layout, const shop::Kind& kind,
                        int pages) {
  ShopParts s;
  SceneObject* safe = ShopPanel(scene, canvas, kind, s);
  const std::string prefix = kind.name;
  // Where its passing messages show: over the heading row.
  SceneObject* row = scene.CreateObject(prefix + "MessageRow", safe);
  s.messageRow = Place(*row, kMessageLandscape.anchor, kMessageLandscape.position, kMessageLandscape.size);
  SetPortrait(*row, kMessagePortrait);

  s.cards = scene.CreateObject(prefix + "Cards");
  const auto cardMaterial = FlatMaterial(prefix + "Card", kCard);
  for (int i = 0; i < 2; ++i) BuildSlot(scene, *safe, layout, kind, cardMaterial, i, s);
  BuildChooser(scene, *safe, kind, pages, s);

  s.panel->SetActive(false);
  s.cards->SetActive(false);
  return s;
}

// The effect shop: one card per effect with its switch. Landscape: one wide
// card, the switch at its right; portrait: a taller card, the switch under the words.
ShopParts BuildEffectShop(engine::Scene& scene, SceneObject& canvas, const shop::Kind& kind,
                          const engine::Handle<LobbyUiController>& ctl) {
  ShopParts s;
  SceneObject* safe = ShopPanel(scene, canvas, kind, s);
  const std::string name = LobbyUiController::effectNames[0];
  SceneObject* card = Panel(scene, *safe, name + "Card", kCentre, {0, 20}, {860, 200}, kCard, 30);
  SetPortrait(*card, {kCentre, {0, 20}, {660, 280}});
  SetPortrait(*Panel(scene, *card, name + "Sun", kCentre, {-360, 0}, {96, 96}, kGold, 48, false),
              {kCentre, {-250, 60}, {96, 96}});
  SetPortrait(*Label(scene, *card, name + "Title", engine::Tr(name), kCentre, {-50, 36}, {440, 56}, 44, kText,
                     engine::TextAlign::Left, true),
              {kCentre, {50, 76}, {440, 56}});
  SetPortrait(*Label(scene, *card, name + "Text", engine::Tr("Warm, soft light in your rounds"), kCentre, {-50, -26},
                     {460, 40}, kMinFont, kSoftText, engine::TextAlign::Left),
              {kCentre, {50, 16}, {460, 40}});
  SceneObject* toggleObject =
      Panel(scene, *card, name + "Toggle", kCentre, {330, 0}, {150, kMinTouch}, {0, 0, 0, 0}, 0);
  SetPortrait(*toggleObject, {kCentre, {0, -80}, {150, kMinTouch}});
  auto* toggle = toggleObject->AddComponent<engine::Toggle>();
  toggle->onValueChanged.push_back([ctl, name](bool) {
    Click();
    if (ctl) ctl->ChangeStatusOfEffect(name);
  });
  ctl->effectToggles = {toggle};
  s.panel->SetActive(false);
  return s;
}

// ---- The steps of the lobby, in the order its objects are made ----

// Camera, light and the canvas, with the backdrop behind everything.
void BuildWorld(engine::Scene& scene, Lobby& lobby) {
  SceneObject* cameraObject = scene.CreateObject("MainCamera");
  cameraObject->tag = "MainCamera";
  cameraObject->GetTransform().SetPosition({0, 0, -10});
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->orthographic = true;
  camera->minVisibleSize = {20, 12};
  camera->backgroundColor = kSky;

  SceneObject* lightObject = scene.CreateObject("MainLight");
  lightObject->GetTransform().SetEulerAngles({50, -30, 0});
  // As bright as a round's daylight, so the previews show the blocks as they play.
  lightObject->AddComponent<engine::Light>()->intensity = 2.5f;

  lobby.canvas = scene.CreateObject("Canvas");
  auto* canvas = lobby.canvas->AddComponent<engine::Canvas>();
  canvas->referenceResolution = {1100, 720};
  canvas->screenMatch = engine::ScreenMatch::TurnAndFit;

  SceneObject* screen = Layer(scene, *lobby.canvas, "ScreenRect");
  lobby.layout = scene.CreateObject("PreviewLayout")->AddComponent<PreviewLayout>();
  SceneObject* backdrop =
      WorldQuad(scene, "Backdrop", FlatMaterial("Backdrop", {1, 1, 1, 1}, BackdropTexture()), 30, -10);
  lobby.layout->entries.push_back({backdrop, screen->GetComponent<engine::RectTransform>(), {1280, 720, 1}, true});
}

// The behaviours, and the pictures every shop of pages sells.
void BuildBehaviours(engine::Scene& scene, Lobby& lobby) {
  lobby.menueMain = scene.CreateObject("MenueMain")->AddComponent<MenueMain>();
  lobby.controller = scene.CreateObject("LobbyUiController")->AddComponent<LobbyUiController>();
  lobby.controller->canevas = lobby.canvas;
  for (std::size_t k = 0; k < shop::Kinds().size(); ++k) {
    const shop::Kind& kind = shop::Kinds()[k];
    if (kind.style != shop::Style::Pages) continue;
    LobbyUiController::MaterialList& items = lobby.controller->ShopOf(k).items;
    items = ShopArt(kind.name);
    items.push_back(nullptr);  // an even count, so the chooser reaches the last item
  }
}

// One button per shop: a row across the bottom in landscape; in portrait
// stacked under PLAY. More than three crowd them: in landscape the row keeps
// its width (a small notched phone holds no more) and shares it after the
// captions' lengths, the captions shrinking with their buttons (not below the
// readable minimum); portrait takes two columns, so that they still fit above
// the footer.
void BuildShopButtons(engine::Scene& scene, Lobby& lobby) {
  constexpr float kRow = 960;
  const std::size_t n = shop::Kinds().size();
  const bool crowded = n > 3;
  std::vector<float> share(n, 1.0f);
  if (crowded) {
    // The caption's bytes stand in for its width: rough, but alike within one language.
    for (std::size_t k = 0; k < n; ++k)
      share[k] = static_cast<float>(std::max<std::size_t>(std::strlen(engine::Tr(shop::Kinds()[k].tab)), 4));
  }
  float total = 0;
  for (const float s : share) total += s;
  float left = -kRow / 2;
  for (std::size_t k = 0; k < n; ++k) {
    const shop::Kind& kind = shop::Kinds()[k];
    const float slot = kRow * share[k] / total;
    const float width = slot - (crowded ? 10.0f : 20.0f);
    const float font = std::max(kMinFont, kind.look.tabFont * std::min(1.0f, width / 300.0f));
    engine::Button* tab =
        MakeButton(scene, *lobby.homeSafe, std::string(kind.name) + "ShopButton", engine::Tr(kind.tab), kBottom,
                   {left + slot / 2, 172}, {width, 96}, kind.look.accent, font);
    left += slot;
    const float row = crowded ? static_cast<float>(k / 2) : static_cast<float>(k);
    const float x = crowded ? (k % 2 == 0 ? -170.0f : 170.0f) : 0.0f;
    SetPortrait(*tab, {kCentre, {x, -26 - 102 * row}, {crowded ? 320.0f : 420.0f, kMinTouch}});
    lobby.tabs.push_back(tab);
  }
}

// Title, subtitle and best score; returns the subtitle, which steps aside for a notice.
SceneObject& BuildHomeHeading(engine::Scene& scene, Lobby& lobby) {
  SceneObject& homeSafe = *lobby.homeSafe;
  LobbyUiController& ctl = *lobby.controller;
  SetPortrait(
      *Label(scene, homeSafe, "Title", "TOWER", kTop, {0, -60}, {344, 88}, 80, kText, engine::TextAlign::Centre, true),
      {kTop, {0, -156}, {344, 88}});
  SceneObject& subtitle =
      SetPortrait(*Label(scene, homeSafe, "Subtitle", engine::Tr("stack it high, turn points into gold"), kTop,
                         {0, -140}, {680, 36}, kMinFont, kSoftText),
                  {kTop, {0, -232}, {680, 36}});
  ctl.hightScore_t = Label(scene, homeSafe, "BestScore", std::string(engine::Tr("Best: ")) + "0", kTop, {0, -176},
                           {500, 36}, 30, kGold, engine::TextAlign::Centre, true);
  SetPortrait(*ctl.hightScore_t, {kTop, {0, -272}, {500, 36}});
  return subtitle;
}

// PLAY, with the day's tower (and the day's best) and a friend's challenge from the clipboard beside it.
void BuildPlayRow(engine::Scene& scene, Lobby& lobby) {
  SceneObject& homeSafe = *lobby.homeSafe;
  // The word stays inside the circle with a margin; the circle between the
  // best score and the shop buttons on a short, notched landscape phone.
  // A word wider than PLAY takes a smaller size (not below the readable minimum) in place of a wider circle;
  // the estimate of its width is rough, hence the margin.
  const char* play = engine::Tr("PLAY");
  const float wider = infopanel::ExtraWidth(play, "PLAY", 1) / 1.1f;  // ems beyond PLAY's 3.16
  const float playFont = wider > 0 ? std::max(kMinFont, 44 * 0.88f * 3.16f / (3.16f + wider)) : 44.0f;
  engine::Button* start =
      MakeButton(scene, homeSafe, "StartButton", play, kCentre, {0, 14}, {150, 150}, kPlay, playFont);
  SetPortrait(*start, {kCentre, {0, 116}, {160, 160}});
  const engine::Handle<MenueMain> starter = lobby.menueMain;
  start->onClick.push_back([starter] {
    Click();
    if (starter) starter->StartGame();
  });

  std::string daily = engine::Tr("Daily");
  if (const auto best = Daily::BestOf(Daily::Today(SessionOf(scene.GetEngine()))))
    daily += " \u00b7 " + engine::PlainInteger(*best);
  engine::Button* dailyButton =
      MakeButton(scene, homeSafe, "DailyButton", daily, kCentre, {-300, 14}, {280, kMinTouch}, kGo, kMinFont);
  SetPortrait(*dailyButton, {kCentre, {-205, 116}, {200, kMinTouch}});
  dailyButton->onClick.push_back([starter] {
    Click();
    if (starter) ChallengeRound::StartDaily(starter->GetEngine());
  });
  engine::Button* paste = MakeButton(scene, homeSafe, "PasteCodeButton", engine::Tr("Paste code"), kCentre, {300, 14},
                                     {280, kMinTouch}, kQuiet, 30);
  SetPortrait(*paste, {kCentre, {205, 116}, {200, kMinTouch}});
  paste->onClick.push_back([eng = &scene.GetEngine()] {
    Click();
    if (SessionOf(*eng).challengeRound.paste) SessionOf(*eng).challengeRound.paste();
  });
}

// The corners and the footer: privacy, the sound and motion switches, save
// transfer and the version. Returns the motion switch, which steps aside for a notice.
engine::Button& BuildHomeFooter(engine::Scene& scene, Lobby& lobby) {
  SceneObject& homeSafe = *lobby.homeSafe;
  const engine::Handle<LobbyUiController> ctl = lobby.controller;
  lobby.privacy = MakeButton(scene, homeSafe, "PrivacyButton", engine::Tr("Privacy"), kBottomRight, {-116, 62},
                             {200, kMinTouch}, kQuiet, kMinFont);
  lobby.privacy->onClick.push_back([ctl] {
    Click();
    if (ctl) ctl->OpenPrivacy();
  });
  // Sound on and off for phones, which have no M key.
  BuildCornerSoundSwitch(scene, homeSafe, kTopLeft, {58, -54});
  // Less motion, for players the shake and the pops trouble; the pause menu has the same switch.
  // In landscape it stands left of PLAY, above the row of the day's tower, and
  // steps aside with the subtitle while a notice needs the room.
  engine::Button* motion = BuildMotionSwitch(scene, homeSafe, {0.0f, 0.5f}, {150, 110}, {276, kMinTouch}, kMinFont);
  SetPortrait(*motion, {kTopLeft, {262, -54}, {276, kMinTouch}});
  AddSaveTransferButtons(scene, homeSafe, ctl);
  lobby.controller->versionText_t = Label(scene, homeSafe, "VersionText", engine::Tr("version: "), kBottomLeft,
                                          {146, 62}, {260, 40}, kMinFont, kSoftText, engine::TextAlign::Left);
  return *motion;
}

// Landscape, top to bottom: title, subtitle, best, PLAY, the shop buttons
// side by side, the footer. Portrait stacks the shop buttons and
// keeps a second footer row free. Corners: the gold counter top right, room
// for a sound switch top left; the footer's middle stays free for buttons of
// other platforms.
void BuildHome(engine::Scene& scene, Lobby& lobby) {
  lobby.home = Layer(scene, *lobby.canvas, "Home");
  lobby.homeSafe = SafeLayer(scene, *lobby.home, "HomeSafe");
  SceneObject& subtitle = BuildHomeHeading(scene, lobby);
  BuildPlayRow(scene, lobby);
  BuildShopButtons(scene, lobby);
  engine::Button& motion = BuildHomeFooter(scene, lobby);

  // Where the notice banner goes, over the title; a notice of the platform's covers this one.
  LobbyUiController& ctl = *lobby.controller;
  SceneObject* notice =
      NoticeBox(scene, *lobby.homeSafe, "SaveNotice", "SaveNoticeText", kSaveNoticeLandscape, kSaveNoticePortrait);
  notice->SetActive(false);
  ctl.saveNotice_o = notice;
  auto* room = lobby.home->AddComponent<NoticeRoom>();
  room->notices = {notice};
  room->makeRoom = {&subtitle, &ctl.hightScore_t->GetObject(), &motion.GetObject()};
}

// Gold stays in view in every shop.
void BuildGoldCounter(engine::Scene& scene, Lobby& lobby) {
  SceneObject* corner = SafeLayer(scene, *lobby.canvas, "CornerSafe");
  // Wide enough for seven digits of gold.
  SceneObject* goldCounter = Panel(scene, *corner, "GoldCounter", kTopRight, {-156, -56}, {280, 80}, kBar, 34, false);
  Panel(scene, *goldCounter, "GoldCoin", kCentre, {-106, 0}, {44, 44}, kGold, 22, false);
  lobby.controller->gold_t = Label(scene, *goldCounter, "GoldText", "0", kCentre, {25, 0}, {202, 56}, 32, kGold,
                                   engine::TextAlign::Right, true);
}

// One shop per row of the kinds table, handed to the controller.
void BuildShops(engine::Scene& scene, Lobby& lobby) {
  LobbyUiController& ctl = *lobby.controller;
  for (std::size_t k = 0; k < shop::Kinds().size(); ++k) {
    const shop::Kind& kind = shop::Kinds()[k];
    const LobbyUiController::Shop fields = ctl.ShopOf(k);
    if (kind.style == shop::Style::Switches) {
      lobby.shops.push_back(BuildEffectShop(scene, *lobby.canvas, kind, &ctl));
      fields.panel = lobby.shops.back().panel;
      continue;
    }
    const int pages = static_cast<int>(fields.items.size() / 2);
    lobby.shops.push_back(BuildShowcase(scene, *lobby.canvas, *lobby.layout, kind, pages));
    const ShopParts& s = lobby.shops.back();
    fields.panel = s.panel;
    fields.messageRow = s.messageRow;
    fields.preview1 = s.preview[0];
    fields.preview2 = s.preview[1];
    fields.locker1 = s.locker[0];
    fields.locker2 = s.locker[1];
    fields.select1 = s.select[0];
    fields.select2 = s.select[1];
    fields.chooser = s.chooser;
  }
}

// Solid, over a dimmer dark enough that the shop behind stays quiet: the
// item's picture beside the question, its price, and what gold is missing.
void BuildConfirmPanel(engine::Scene& scene, Lobby& lobby) {
  LobbyUiController& ctl = *lobby.controller;
  lobby.confirm = Layer(scene, *lobby.canvas, "BuyCheckPanel");
  lobby.confirm->AddComponent<engine::Image>()->color = {0, 0, 0, 0.78f};
  SceneObject* confirmSafe = SafeLayer(scene, *lobby.confirm, "BuyCheckSafe");
  SceneObject* box = Panel(scene, *confirmSafe, "BuyCheckBox", kCentre, {0, -4}, {820, 330}, kSolidPanel, 32);
  SetPortrait(*box, {kCentre, {0, 0}, {680, 560}});
  SceneObject* frame = Panel(scene, *box, "BuyPictureFrame", kCentre, {-280, 40}, {200, 150}, kCard, 18, false);
  SetPortrait(*frame, {kCentre, {0, 170}, {240, 150}});
  SceneObject* picture = Panel(scene, *frame, "BuyPicture", kCentre, {0, 0}, {176, 126}, {1, 1, 1, 1}, 10, false);
  SetPortrait(*picture, {kCentre, {0, 0}, {216, 126}});
  ctl.buyPicture_i = picture->GetComponent<engine::Image>();
  ctl.buyChekPanalQuestion_t =
      Label(scene, *box, "BuyQuestion", "", kCentre, {110, 96}, {560, 84}, 30, kText, engine::TextAlign::Centre, true);
  SetPortrait(*ctl.buyChekPanalQuestion_t, {kCentre, {0, 44}, {640, 84}});
  ctl.buyChekPanalPrice_t =
      Label(scene, *box, "BuyPrice", "", kCentre, {110, 26}, {400, 50}, 36, kGold, engine::TextAlign::Centre, true);
  SetPortrait(*ctl.buyChekPanalPrice_t, {kCentre, {0, -28}, {400, 50}});
  ctl.buyMissing_t = Label(scene, *box, "BuyMissing", "", kCentre, {110, -28}, {560, 40}, kMinFont, kWarnText,
                           engine::TextAlign::Centre, true);
  SetPortrait(*ctl.buyMissing_t, {kCentre, {0, -76}, {640, 40}});
  ctl.buyMissing_t->GetObject().SetActive(false);
  lobby.confirmBuy =
      MakeButton(scene, *box, "ConfirmBuy", engine::Tr("Buy"), kCentre, {-150, -112}, {260, kMinTouch}, kGo, 32);
  SetPortrait(*lobby.confirmBuy, {kCentre, {-160, -190}, {280, kMinTouch}});
  lobby.cancelBuy =
      MakeButton(scene, *box, "CancelBuy", engine::Tr("Cancel"), kCentre, {150, -112}, {260, kMinTouch}, kStop, 32);
  SetPortrait(*lobby.cancelBuy, {kCentre, {160, -190}, {280, kMinTouch}});
  lobby.cancelBuy->back = true;
  lobby.confirm->SetActive(false);
  ctl.buyChekPanal_o = lobby.confirm;
}

// The event-text templates; the copies are shown on the canvas.
void BuildEventTemplates(engine::Scene& scene, Lobby& lobby) {
  SceneObject* templates = Layer(scene, *lobby.canvas, "EventTemplates");
  lobby.controller->toLessGoldTextEvent =
      MessageTemplate(scene, *templates, "TooLessGoldText", engine::Tr("Not enough gold!"));
  // The pay text's fixed offset is measured from a point off the canvas's
  // lower-left corner, so that it lands in view beside the cards on every shape.
  lobby.controller->payGoldTextEvent =
      &EventTemplate(scene, *templates, "PayGoldText", "-0", {-0.1f, -0.1f}, {240, 76}, 48, kGold)->GetObject();
  templates->SetActive(false);
}

// Each home button opens its shop over the lobby, Back closes it again; in a
// shop of pages the select and buy buttons and the chooser drive its row.
void WireShops(const Lobby& lobby) {
  const engine::Handle<LobbyUiController> ctl = lobby.controller;
  const ObjectRef homeRef = lobby.home;
  const ObjectRef confirmRef = lobby.confirm;
  for (std::size_t k = 0; k < shop::Kinds().size(); ++k) {
    const ShopParts& s = lobby.shops[k];
    const ObjectRef panel = s.panel;
    const ObjectRef cards = s.cards;
    lobby.tabs[k]->onClick.push_back([ctl, homeRef, panel, cards, k] {
      Click();
      Show(homeRef, false);
      Show(panel, true);
      Show(cards, true);
      if (ctl) ctl->OpenShop(k);
    });
    s.close->onClick.push_back([ctl, homeRef, confirmRef, panel, cards, k] {
      Click();
      Show(confirmRef, false);
      Show(panel, false);
      Show(cards, false);
      if (ctl) ctl->CloseShop(k);
      Show(homeRef, true);
    });
    if (shop::Kinds()[k].style != shop::Style::Pages) continue;
    for (int i = 0; i < 2; ++i) {
      const int which = i + 1;
      s.select[i]->onClick.push_back([ctl, k, which] {
        Click();
        if (ctl) ctl->SelectItem(k, which);
      });
      s.buy[i]->onClick.push_back([ctl, which] {
        Click();
        if (ctl) ctl->BuyCheckQuestion(which);
      });
    }
    s.chooser->onValueChanged.push_back([ctl, k](float) {
      if (ctl) ctl->ShowPage(k);
    });
  }
}

void WireConfirmPanel(const Lobby& lobby) {
  const engine::Handle<LobbyUiController> ctl = lobby.controller;
  const ObjectRef confirmRef = lobby.confirm;
  lobby.confirmBuy->onClick.push_back([ctl, confirmRef] {
    Click();
    if (ctl) ctl->Unlock();
    Show(confirmRef, false);
  });
  lobby.cancelBuy->onClick.push_back([confirmRef] {
    Click();
    Show(confirmRef, false);
  });
}

// The one message the player must see, over the title or a shop's heading,
// between Back and the gold counter.
void BuildNoticeBanner(engine::Scene& scene, const Lobby& lobby) {
  SceneObject* noticeSafe = SafeLayer(scene, *lobby.canvas, "NoticeSafe");
  SceneObject* banner = NoticeBox(scene, *noticeSafe, "NoticeBanner", "NoticeText", kBannerLandscape, kBannerPortrait);
  banner->SetActive(false);
  noticeSafe->AddComponent<engine::NoticeBanner>()->banner = banner;
}

}  // namespace

void BuildMenueScene(engine::Scene& scene) {
  RegisterRoundState();
  Lobby lobby;
  BuildWorld(scene, lobby);
  BuildBehaviours(scene, lobby);
  BuildHome(scene, lobby);
  BuildGoldCounter(scene, lobby);
  BuildShops(scene, lobby);
  BuildConfirmPanel(scene, lobby);
  BuildEventTemplates(scene, lobby);
  WireShops(lobby);
  WireConfirmPanel(lobby);
  // The Credits and the privacy statement, over the lobby.
  infopanel::AddInfoPanels(scene, *lobby.canvas, *lobby.homeSafe, *lobby.privacy);
  BuildNoticeBanner(scene, lobby);
}
