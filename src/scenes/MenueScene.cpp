// The lobby scene: title, start button, gold and best score, and three shops
// (block designs, backgrounds, effects) with a confirm panel for purchases.
// Laid out on a canvas of 720 units on the short side, with a landscape and a
// portrait placement for what moves between the two; the item previews are world objects in front
// of the camera, kept on their canvas slots by PreviewLayout.
#include <algorithm>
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

// One showcase: a full-screen shop panel with two item slots, select buttons,
// lockers over them, a chooser with arrows, and world previews with cards.
struct Showcase {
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

Showcase BuildShowcase(engine::Scene& scene, SceneObject& canvas, PreviewLayout& layout, const std::string& prefix,
                       const std::string& title, int pages, engine::MeshKind mesh, Vec3 previewSize, Color accent) {
  Showcase s;
  s.panel = Layer(scene, canvas, prefix + "Shop");
  auto* blocker = s.panel->AddComponent<engine::Image>();
  blocker->color = {0, 0, 0, 0};  // keeps clicks off the lobby below; the previews show through

  SceneObject* safe = SafeLayer(scene, *s.panel, prefix + "ShopSafe");
  s.close = ShopTopRow(scene, *safe, prefix, title);
  // Where its passing messages show: over the heading row.
  SceneObject* row = scene.CreateObject(prefix + "MessageRow", safe);
  s.messageRow = Place(*row, kMessageLandscape.anchor, kMessageLandscape.position, kMessageLandscape.size);
  SetPortrait(*row, kMessagePortrait);

  s.cards = scene.CreateObject(prefix + "Cards");
  auto cardMaterial = FlatMaterial(prefix + "Card", kCard);
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i + 1);
    // Side by side in landscape, one above the other in portrait.
    const float x = i == 0 ? -260.0f : 260.0f;
    const float py = i == 0 ? 0.0f : -338.0f;
    SceneObject* slot = scene.CreateObject(prefix + "Slot" + n, safe);
    engine::RectTransform* slotRect = Place(*slot, kCentre, {x, 80}, {400, 160});
    SetPortrait(*slot, {kCentre, {0, 214 + py}, {560, 180}});

    SceneObject* card = WorldQuad(scene, prefix + "Card" + n, cardMaterial, 4, -1, s.cards);
    layout.entries.push_back({card, slotRect, {400, 240, 1}, true});
    s.preview[i] = scene.CreateObject(prefix + "Preview" + n);
    auto* r = s.preview[i]->AddComponent<engine::Renderer>();
    r->mesh = mesh;
    if (mesh == engine::MeshKind::Box) s.preview[i]->GetTransform().SetEulerAngles({-18, 28, 0});
    layout.entries.push_back({s.preview[i], slotRect, previewSize, false});
    s.preview[i]->SetActive(false);

    s.select[i] = MakeButton(scene, *safe, prefix + "Select" + n, engine::Tr("Select"), kCentre, {x, -63},
                             {240, kMinTouch}, kGo, 32);
    // Chosen, it stays solid: a dark green behind white words.
    s.select[i]->disabledColor = kChosen;
    // A gold frame round the chosen item's slot.
    SceneObject* mark = Layer(scene, *slot, prefix + "SelectedMark" + n);
    for (const auto& [anchor, size] :
         {std::pair{kTop, Vec2{0, 6}}, std::pair{kBottom, Vec2{0, 6}}, std::pair{Vec2{0, 0.5f}, Vec2{6, -12}},
          std::pair{Vec2{1, 0.5f}, Vec2{6, -12}}}) {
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
    auto* follow = slot->AddComponent<SelectionMark>();
    follow->select = s.select[i];
    follow->mark = mark;
    SetPortrait(*s.select[i], {kCentre, {0, 48 + py}, {240, kMinTouch}});
    // Drawn over the select button and catching its clicks: a locked item is bought first.
    s.locker[i] = Panel(scene, *safe, prefix + "Locker" + n, kCentre, {x, -71}, {320, 140}, kLocker, 24);
    SetPortrait(*s.locker[i], {kCentre, {0, 48 + py}, {320, 140}});
    Label(scene, *s.locker[i], prefix + "Price" + n, std::string(engine::Tr("Cost: ")) + "0", kCentre, {0, 46},
          {300, 40}, 28, kGold, engine::TextAlign::Centre, true);
    s.buy[i] = MakeButton(scene, *s.locker[i], prefix + "Buy" + n, engine::Tr("Buy"), kCentre, {0, -22},
                          {200, kMinTouch}, kPlay, 32);
  }

  // The chooser row sits on the bottom edge in both orientations, its page count above it.
  SceneObject* chooserObject =
      Panel(scene, *safe, prefix + "Chooser", kBottom, {0, 62}, {360, kMinTouch}, {0, 0, 0, 0}, 0);
  s.chooser = chooserObject->AddComponent<engine::Slider>();
  s.chooser->wholeNumbers = true;
  s.chooser->minValue = 0;
  s.chooser->maxValue = static_cast<float>(pages - 1);
  engine::Button* prev =
      MakeButton(scene, *safe, prefix + "ChooserPrev", "<", kBottom, {-250, 62}, {kMinTouch, kMinTouch}, accent, 40);
  engine::Button* next =
      MakeButton(scene, *safe, prefix + "ChooserNext", ">", kBottom, {250, 62}, {kMinTouch, kMinTouch}, accent, 40);
  s.page = Label(scene, *safe, prefix + "Page", "1 / " + engine::PlainInteger(pages), kBottom, {0, 126}, {200, 36},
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

  s.panel->SetActive(false);
  s.cards->SetActive(false);
  return s;
}

}  // namespace

void BuildMenueScene(engine::Scene& scene) {
  RegisterRoundState();
  // ---- World: camera, light, backdrop ----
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

  SceneObject* canvasObject = scene.CreateObject("Canvas");
  auto* canvas = canvasObject->AddComponent<engine::Canvas>();
  canvas->referenceResolution = {1100, 720};
  canvas->screenMatch = engine::ScreenMatch::TurnAndFit;

  SceneObject* screen = Layer(scene, *canvasObject, "ScreenRect");
  auto* layout = scene.CreateObject("PreviewLayout")->AddComponent<PreviewLayout>();
  SceneObject* backdrop =
      WorldQuad(scene, "Backdrop", FlatMaterial("Backdrop", {1, 1, 1, 1}, BackdropTexture()), 30, -10);
  layout->entries.push_back({backdrop, screen->GetComponent<engine::RectTransform>(), {1280, 720, 1}, true});

  // ---- Behaviours ----
  auto* menueMain = scene.CreateObject("MenueMain")->AddComponent<MenueMain>();
  auto* lobby = scene.CreateObject("LobbyUiController")->AddComponent<LobbyUiController>();
  lobby->canevas = canvasObject;
  lobby->materials = DesignMaterials();
  lobby->materials.push_back(nullptr);  // an even count, so the chooser reaches the last design
  lobby->backgrounds = BackgroundMaterials();
  lobby->backgrounds.push_back(nullptr);
  const engine::Handle<LobbyUiController> ctl = lobby;

  // ---- Home ----
  // Landscape, top to bottom: title, subtitle, best, PLAY, the shop buttons
  // side by side, the footer. Portrait stacks the shop buttons and
  // keeps a second footer row free. Corners: the gold counter top right, room
  // for a sound switch top left; the footer's middle stays free for buttons of
  // other platforms.
  SceneObject* home = Layer(scene, *canvasObject, "Home");
  SceneObject* homeSafe = SafeLayer(scene, *home, "HomeSafe");
  SetPortrait(
      *Label(scene, *homeSafe, "Title", "TOWER", kTop, {0, -60}, {344, 88}, 80, kText, engine::TextAlign::Centre, true),
      {kTop, {0, -156}, {344, 88}});
  SceneObject& subtitle =
      SetPortrait(*Label(scene, *homeSafe, "Subtitle", engine::Tr("stack it high, turn points into gold"), kTop,
                         {0, -140}, {680, 36}, kMinFont, kSoftText),
                  {kTop, {0, -232}, {680, 36}});
  lobby->hightScore_t = Label(scene, *homeSafe, "BestScore", std::string(engine::Tr("Best: ")) + "0", kTop, {0, -176},
                              {500, 36}, 30, kGold, engine::TextAlign::Centre, true);
  SetPortrait(*lobby->hightScore_t, {kTop, {0, -272}, {500, 36}});

  // The word stays inside the circle with a margin; the circle between the
  // best score and the shop buttons on a short, notched landscape phone.
  // A word wider than PLAY takes a smaller size (not below the readable minimum) in place of a wider circle;
  // the estimate of its width is rough, hence the margin.
  const char* play = engine::Tr("PLAY");
  const float wider = infopanel::ExtraWidth(play, "PLAY", 1) / 1.1f;  // ems beyond PLAY's 3.16
  const float playFont = wider > 0 ? std::max(kMinFont, 44 * 0.88f * 3.16f / (3.16f + wider)) : 44.0f;
  engine::Button* start =
      MakeButton(scene, *homeSafe, "StartButton", play, kCentre, {0, 14}, {150, 150}, kPlay, playFont);
  SetPortrait(*start, {kCentre, {0, 116}, {160, 160}});
  const engine::Handle<MenueMain> starter = menueMain;
  start->onClick.push_back([starter] {
    Click();
    if (starter) starter->StartGame();
  });

  // Beside PLAY: the day's tower (with the day's best) and a friend's challenge from the clipboard.
  std::string daily = engine::Tr("Daily");
  if (const auto best = Daily::BestOf(Daily::Today(SessionOf(scene.GetEngine()))))
    daily += " \u00b7 " + engine::PlainInteger(*best);
  engine::Button* dailyButton =
      MakeButton(scene, *homeSafe, "DailyButton", daily, kCentre, {-300, 14}, {280, kMinTouch}, kGo, kMinFont);
  SetPortrait(*dailyButton, {kCentre, {-205, 116}, {200, kMinTouch}});
  dailyButton->onClick.push_back([starter] {
    Click();
    if (starter) ChallengeRound::StartDaily(starter->GetEngine());
  });
  engine::Button* paste = MakeButton(scene, *homeSafe, "PasteCodeButton", engine::Tr("Paste code"), kCentre, {300, 14},
                                     {280, kMinTouch}, kQuiet, 30);
  SetPortrait(*paste, {kCentre, {205, 116}, {200, kMinTouch}});
  paste->onClick.push_back([eng = &scene.GetEngine()] {
    Click();
    if (SessionOf(*eng).challengeRound.paste) SessionOf(*eng).challengeRound.paste();
  });

  engine::Button* designTab = MakeButton(scene, *homeSafe, "DesignShopButton", engine::Tr("Blocks"), kBottom,
                                         {-320, 172}, {300, 96}, kDesigns, 34);
  SetPortrait(*designTab, {kCentre, {0, -26}, {420, kMinTouch}});
  engine::Button* backgroundTab = MakeButton(scene, *homeSafe, "BackgroundShopButton", engine::Tr("Backgrounds"),
                                             kBottom, {0, 172}, {300, 96}, kBackgrounds, 32);
  SetPortrait(*backgroundTab, {kCentre, {0, -128}, {420, kMinTouch}});
  engine::Button* effectTab = MakeButton(scene, *homeSafe, "EffectShopButton", engine::Tr("Effects"), kBottom,
                                         {320, 172}, {300, 96}, kEffects, 34);
  SetPortrait(*effectTab, {kCentre, {0, -230}, {420, kMinTouch}});

  engine::Button* privacy = MakeButton(scene, *homeSafe, "PrivacyButton", engine::Tr("Privacy"), kBottomRight,
                                       {-116, 62}, {200, kMinTouch}, kQuiet, kMinFont);
  privacy->onClick.push_back([ctl] {
    Click();
    if (ctl) ctl->OpenPrivacy();
  });
  // Sound on and off for phones, which have no M key.
  BuildCornerSoundSwitch(scene, *homeSafe, kTopLeft, {58, -54});
  // Less motion, for players the shake and the pops trouble; the pause menu has the same switch.
  // In landscape it stands left of PLAY, above the row of the day's tower, and
  // steps aside with the subtitle while a notice needs the room.
  engine::Button* motion =
      BuildMotionSwitch(scene, *homeSafe, {0.0f, 0.5f}, {150, 110}, {276, kMinTouch}, kMinFont);
  SetPortrait(*motion, {kTopLeft, {262, -54}, {276, kMinTouch}});
  AddSaveTransferButtons(scene, *homeSafe, ctl);
  lobby->versionText_t = Label(scene, *homeSafe, "VersionText", engine::Tr("version: "), kBottomLeft, {146, 62},
                               {260, 40}, kMinFont, kSoftText, engine::TextAlign::Left);

  // Where the notice banner goes, over the title; a notice of the platform's covers this one.
  SceneObject* notice =
      NoticeBox(scene, *homeSafe, "SaveNotice", "SaveNoticeText", kSaveNoticeLandscape, kSaveNoticePortrait);
  notice->SetActive(false);
  lobby->saveNotice_o = notice;
  auto* room = home->AddComponent<NoticeRoom>();
  room->notices = {notice};
  room->makeRoom = {&subtitle, &lobby->hightScore_t->GetObject(), &motion->GetObject()};

  // Gold stays in view in every shop.
  SceneObject* corner = SafeLayer(scene, *canvasObject, "CornerSafe");
  // Wide enough for seven digits of gold.
  SceneObject* goldCounter = Panel(scene, *corner, "GoldCounter", kTopRight, {-156, -56}, {280, 80}, kBar, 34, false);
  Panel(scene, *goldCounter, "GoldCoin", kCentre, {-106, 0}, {44, 44}, kGold, 22, false);
  lobby->gold_t = Label(scene, *goldCounter, "GoldText", "0", kCentre, {25, 0}, {202, 56}, 32, kGold,
                        engine::TextAlign::Right, true);

  // ---- Shops ----
  const int designPages = static_cast<int>(lobby->materials.size() / 2);
  const int backgroundPages = 2;
  Showcase designs = BuildShowcase(scene, *canvasObject, *layout, "Design", engine::Tr("Block designs"), designPages,
                                   engine::MeshKind::Box, {300, 60, 120}, kDesigns);
  Showcase backgrounds = BuildShowcase(scene, *canvasObject, *layout, "Background", engine::Tr("Backgrounds"),
                                       backgroundPages, engine::MeshKind::Quad, {290, 170, 1}, kBackgrounds);
  lobby->designShop_o = designs.panel;
  lobby->designMessageRow = designs.messageRow;
  lobby->backgroundMessageRow = backgrounds.messageRow;
  lobby->type1Cube = designs.preview[0];
  lobby->type2Cube = designs.preview[1];
  lobby->Locker1 = designs.locker[0];
  lobby->Locker2 = designs.locker[1];
  lobby->type1_B = designs.select[0];
  lobby->type2_B = designs.select[1];
  lobby->designeSelection_SL = designs.chooser;
  lobby->backgroundShop_o = backgrounds.panel;
  lobby->type1BigCube = backgrounds.preview[0];
  lobby->type2BigCube = backgrounds.preview[1];
  lobby->backgroundLocker1 = backgrounds.locker[0];
  lobby->backgroundLocker2 = backgrounds.locker[1];
  lobby->backgroundType1_B = backgrounds.select[0];
  lobby->backgroundType2_B = backgrounds.select[1];
  lobby->backgroundSelection_Sl = backgrounds.chooser;

  SceneObject* effectShop = Layer(scene, *canvasObject, "EffectShop");
  effectShop->AddComponent<engine::Image>()->color = {0, 0, 0, 0};
  SceneObject* effectSafe = SafeLayer(scene, *effectShop, "EffectShopSafe");
  engine::Button* closeEffects = ShopTopRow(scene, *effectSafe, "Effect", engine::Tr("Effects"));
  // Landscape: one wide card, the switch at its right; portrait: a taller card, the switch under the words.
  SceneObject* morningCard = Panel(scene, *effectSafe, "MorningCard", kCentre, {0, 20}, {860, 200}, kCard, 30);
  SetPortrait(*morningCard, {kCentre, {0, 20}, {660, 280}});
  SetPortrait(*Panel(scene, *morningCard, "MorningSun", kCentre, {-360, 0}, {96, 96}, kGold, 48, false),
              {kCentre, {-250, 60}, {96, 96}});
  SetPortrait(*Label(scene, *morningCard, "MorningTitle", engine::Tr(LobbyUiController::effectNames[0]), kCentre,
                     {-50, 36}, {440, 56}, 44, kText, engine::TextAlign::Left, true),
              {kCentre, {50, 76}, {440, 56}});
  SetPortrait(*Label(scene, *morningCard, "MorningText", engine::Tr("Warm, soft light in your rounds"), kCentre,
                     {-50, -26}, {460, 40}, kMinFont, kSoftText, engine::TextAlign::Left),
              {kCentre, {50, 16}, {460, 40}});
  SceneObject* toggleObject =
      Panel(scene, *morningCard, "MorningToggle", kCentre, {330, 0}, {150, kMinTouch}, {0, 0, 0, 0}, 0);
  SetPortrait(*toggleObject, {kCentre, {0, -80}, {150, kMinTouch}});
  auto* morning = toggleObject->AddComponent<engine::Toggle>();
  const std::string morningName = LobbyUiController::effectNames[0];
  morning->onValueChanged.push_back([ctl, morningName](bool) {
    Click();
    if (ctl) ctl->ChangeStatusOfEffect(morningName);
  });
  lobby->effectToggles = {morning};
  effectShop->SetActive(false);
  lobby->effectShop_o = effectShop;

  // ---- Confirm panel ----
  // Solid, over a dimmer dark enough that the shop behind stays quiet: the
  // item's picture beside the question, its price, and what gold is missing.
  SceneObject* confirm = Layer(scene, *canvasObject, "BuyCheckPanel");
  confirm->AddComponent<engine::Image>()->color = {0, 0, 0, 0.78f};
  SceneObject* confirmSafe = SafeLayer(scene, *confirm, "BuyCheckSafe");
  SceneObject* box = Panel(scene, *confirmSafe, "BuyCheckBox", kCentre, {0, -4}, {820, 330}, kSolidPanel, 32);
  SetPortrait(*box, {kCentre, {0, 0}, {680, 560}});
  SceneObject* frame = Panel(scene, *box, "BuyPictureFrame", kCentre, {-280, 40}, {200, 150}, kCard, 18, false);
  SetPortrait(*frame, {kCentre, {0, 170}, {240, 150}});
  SceneObject* picture = Panel(scene, *frame, "BuyPicture", kCentre, {0, 0}, {176, 126}, {1, 1, 1, 1}, 10, false);
  SetPortrait(*picture, {kCentre, {0, 0}, {216, 126}});
  lobby->buyPicture_i = picture->GetComponent<engine::Image>();
  lobby->buyChekPanalQuestion_t =
      Label(scene, *box, "BuyQuestion", "", kCentre, {110, 96}, {560, 84}, 30, kText, engine::TextAlign::Centre, true);
  SetPortrait(*lobby->buyChekPanalQuestion_t, {kCentre, {0, 44}, {640, 84}});
  lobby->buyChekPanalPrice_t =
      Label(scene, *box, "BuyPrice", "", kCentre, {110, 26}, {400, 50}, 36, kGold, engine::TextAlign::Centre, true);
  SetPortrait(*lobby->buyChekPanalPrice_t, {kCentre, {0, -28}, {400, 50}});
  lobby->buyMissing_t = Label(scene, *box, "BuyMissing", "", kCentre, {110, -28}, {560, 40}, kMinFont, kWarnText,
                              engine::TextAlign::Centre, true);
  SetPortrait(*lobby->buyMissing_t, {kCentre, {0, -76}, {640, 40}});
  lobby->buyMissing_t->GetObject().SetActive(false);
  engine::Button* confirmBuy =
      MakeButton(scene, *box, "ConfirmBuy", engine::Tr("Buy"), kCentre, {-150, -112}, {260, kMinTouch}, kGo, 32);
  SetPortrait(*confirmBuy, {kCentre, {-160, -190}, {280, kMinTouch}});
  engine::Button* cancelBuy =
      MakeButton(scene, *box, "CancelBuy", engine::Tr("Cancel"), kCentre, {150, -112}, {260, kMinTouch}, kStop, 32);
  SetPortrait(*cancelBuy, {kCentre, {160, -190}, {280, kMinTouch}});
  cancelBuy->back = true;
  confirm->SetActive(false);
  lobby->buyChekPanal_o = confirm;

  // ---- Event-text templates (the copies are shown on the canvas) ----
  SceneObject* templates = Layer(scene, *canvasObject, "EventTemplates");
  lobby->toLessGoldTextEvent = MessageTemplate(scene, *templates, "TooLessGoldText", engine::Tr("Not enough gold!"));
  // The pay text's fixed offset is measured from a point off the canvas's
  // lower-left corner, so that it lands in view beside the cards on every shape.
  lobby->payGoldTextEvent =
      &EventTemplate(scene, *templates, "PayGoldText", "-0", {-0.1f, -0.1f}, {240, 76}, 48, kGold)->GetObject();
  templates->SetActive(false);

  // ---- Wiring ----
  const ObjectRef homeRef = home;
  const ObjectRef confirmRef = confirm;
  struct ShopRefs {
    ObjectRef panel, cards;
  };
  const ShopRefs designRefs{designs.panel, designs.cards};
  const ShopRefs backgroundRefs{backgrounds.panel, backgrounds.cards};

  designTab->onClick.push_back([ctl, homeRef, designRefs] {
    Click();
    Show(homeRef, false);
    Show(designRefs.panel, true);
    Show(designRefs.cards, true);
    if (ctl) ctl->LoadDesignShop();
  });
  designs.close->onClick.push_back([ctl, homeRef, confirmRef, designRefs] {
    Click();
    Show(confirmRef, false);
    Show(designRefs.panel, false);
    Show(designRefs.cards, false);
    if (ctl) ctl->DeloadDesigneShop();
    Show(homeRef, true);
  });
  backgroundTab->onClick.push_back([ctl, homeRef, backgroundRefs] {
    Click();
    Show(homeRef, false);
    Show(backgroundRefs.panel, true);
    Show(backgroundRefs.cards, true);
    if (ctl) ctl->LoadBackgroundShop();
  });
  backgrounds.close->onClick.push_back([ctl, homeRef, confirmRef, backgroundRefs] {
    Click();
    Show(confirmRef, false);
    Show(backgroundRefs.panel, false);
    Show(backgroundRefs.cards, false);
    if (ctl) ctl->DeloadBackgroundShop();
    Show(homeRef, true);
  });
  const ObjectRef effectRef = effectShop;
  effectTab->onClick.push_back([ctl, homeRef, effectRef] {
    Click();
    Show(homeRef, false);
    Show(effectRef, true);
    if (ctl) {
      ctl->LoadEffectShop();
      ctl->ShowEffectStates();
    }
  });
  closeEffects->onClick.push_back([homeRef, confirmRef, effectRef] {
    Click();
    Show(confirmRef, false);
    Show(effectRef, false);
    Show(homeRef, true);
  });

  for (int i = 0; i < 2; ++i) {
    const int which = i + 1;
    designs.select[i]->onClick.push_back([ctl, which] {
      Click();
      if (ctl) ctl->SwitchDesigneType(which);
    });
    backgrounds.select[i]->onClick.push_back([ctl, which] {
      Click();
      if (ctl) ctl->SwitchBackgroundType(which);
    });
    designs.buy[i]->onClick.push_back([ctl, which] {
      Click();
      if (ctl) ctl->BuyCheckQuestion(which);
    });
    backgrounds.buy[i]->onClick.push_back([ctl, which] {
      Click();
      if (ctl) ctl->BuyCheckQuestion(which);
    });
  }
  designs.chooser->onValueChanged.push_back([ctl](float) {
    if (ctl) ctl->SwitchDesigne();
  });
  backgrounds.chooser->onValueChanged.push_back([ctl](float) {
    if (ctl) ctl->SwitchBackground();
  });

  confirmBuy->onClick.push_back([ctl, confirmRef] {
    Click();
    if (ctl) ctl->Unlock();
    Show(confirmRef, false);
  });
  cancelBuy->onClick.push_back([confirmRef] {
    Click();
    Show(confirmRef, false);
  });

  // ---- The Credits and the privacy statement, over the lobby ----
  infopanel::AddInfoPanels(scene, *canvasObject, *homeSafe, *privacy);

  // ---- The one message the player must see, over the title or a shop's heading,
  // between Back and the gold counter ----
  SceneObject* noticeSafe = SafeLayer(scene, *canvasObject, "NoticeSafe");
  SceneObject* banner = NoticeBox(scene, *noticeSafe, "NoticeBanner", "NoticeText", kBannerLandscape, kBannerPortrait);
  banner->SetActive(false);
  noticeSafe->AddComponent<engine::NoticeBanner>()->banner = banner;
}
