// The lobby scene: title, start button, gold and best score, and three shops
// (block designs, backgrounds, effects) with a confirm panel for purchases.
// Laid out on a 1280x720 canvas; the item previews are world objects in front
// of the camera, kept on their canvas slots by PreviewLayout.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/core/Scene.h"
#include "engine/platform/AudioCues.h"
#include "engine/render/Render.h"
#include "engine/text/Text.h"
#include "engine/ui/Ui.h"
#include "lobby/LobbyUiController.h"
#include "lobby/PreviewLayout.h"
#include "lobby/SaveTransfer.h"
#include "persistence/MenueMain.h"
#include "scenes/Art.h"
#include "scenes/LobbyArt.h"
#include "scenes/Scenes.h"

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

// A pop of the rect as an event text appears.
std::shared_ptr<engine::AnimationClip> PopClip() {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = "Pop";
  clip->legacy = true;
  engine::AnimationCurve pop;
  pop.AddKey(0.0f, 0.5f);
  pop.AddKey(0.12f, 1.12f);
  pop.AddKey(0.24f, 1.0f);
  clip->SetCurve("", engine::CurveBinding::Target::RectTransform, "localScale.x", pop);
  clip->SetCurve("", engine::CurveBinding::Target::RectTransform, "localScale.y", pop);
  return clip;
}

engine::TextLabel* EventTemplate(engine::Scene& scene, SceneObject& holder, const std::string& name,
                                 const std::string& text, Vec2 anchor, Color color) {
  engine::TextLabel* label = Label(scene, holder, name, text, anchor, {0, 0}, {720, 80}, 52, color,
                                   engine::TextAlign::Center, true);
  auto* anim = label->GetObject().AddComponent<engine::Animation>();
  anim->clip = PopClip();
  anim->playAutomatically = true;
  return label;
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
};

Showcase BuildShowcase(engine::Scene& scene, SceneObject& canvas, PreviewLayout& layout, const std::string& prefix,
                       const std::string& title, int pages, engine::MeshKind mesh, Vec3 previewSize, Color accent) {
  Showcase s;
  s.panel = Layer(scene, canvas, prefix + "Shop");
  auto* blocker = s.panel->AddComponent<engine::Image>();
  blocker->color = {0, 0, 0, 0};  // keeps clicks off the lobby below; the previews show through

  SceneObject* header = Panel(scene, *s.panel, prefix + "ShopHeader", kTop, {0, -56}, {560, 78}, kBar, 39);
  Label(scene, *header, prefix + "ShopTitle", title, kCentre, {0, 0}, {540, 70}, 42, kText, engine::TextAlign::Center,
        true);
  s.close = MakeButton(scene, *s.panel, "Close" + prefix + "Shop", "Back", kTopLeft, {110, -56}, {170, 70}, kQuiet, 30);

  s.cards = scene.CreateObject(prefix + "Cards");
  auto cardMaterial = FlatMaterial(prefix + "Card", kCard);
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i + 1);
    const float x = i == 0 ? -250.0f : 250.0f;
    SceneObject* slot = scene.CreateObject(prefix + "Slot" + n, s.panel);
    engine::RectTransform* slotRect = Place(*slot, kCentre, {x, 72}, {440, 300});

    SceneObject* card = WorldQuad(scene, prefix + "Card" + n, cardMaterial, 4, -1, s.cards);
    layout.entries.push_back({card, slotRect, {440, 300, 1}, false});
    s.preview[i] = scene.CreateObject(prefix + "Preview" + n);
    auto* r = s.preview[i]->AddComponent<engine::Renderer>();
    r->mesh = mesh;
    if (mesh == engine::MeshKind::Box) s.preview[i]->GetTransform().SetEulerAngles({-18, 28, 0});
    layout.entries.push_back({s.preview[i], slotRect, previewSize, false});
    s.preview[i]->SetActive(false);

    s.select[i] = MakeButton(scene, *s.panel, prefix + "Select" + n, "Select", kCentre, {x, -130}, {240, 66}, kGo, 30);
    // Drawn over the select button and catching its clicks: a locked item is bought first.
    s.locker[i] = Panel(scene, *s.panel, prefix + "Locker" + n, kCentre, {x, -138}, {300, 118}, kLocker, 24);
    Label(scene, *s.locker[i], prefix + "Price" + n, "Cost: 0", kCentre, {0, 28}, {280, 40}, 28, kGold,
          engine::TextAlign::Center, true);
    s.buy[i] = MakeButton(scene, *s.locker[i], prefix + "Buy" + n, "Buy", kCentre, {0, -26}, {180, 52}, kPlay, 28);
  }

  SceneObject* chooserObject = Panel(scene, *s.panel, prefix + "Chooser", kCentre, {0, -245}, {360, 28}, kQuiet, 14);
  s.chooser = chooserObject->AddComponent<engine::Slider>();
  s.chooser->wholeNumbers = true;
  s.chooser->minValue = 0;
  s.chooser->maxValue = static_cast<float>(pages - 1);
  engine::Button* prev = MakeButton(scene, *s.panel, prefix + "ChooserPrev", "<", kCentre, {-235, -245}, {76, 64},
                                    accent, 36);
  engine::Button* next = MakeButton(scene, *s.panel, prefix + "ChooserNext", ">", kCentre, {235, -245}, {76, 64},
                                    accent, 36);
  s.page = Label(scene, *s.panel, prefix + "Page", "1 / " + engine::PlainInteger(pages), kCentre, {0, -290},
                 {300, 34}, 24, kSoftText);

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
  canvas->referenceResolution = {1280, 720};

  SceneObject* screen = Layer(scene, *canvasObject, "ScreenRect");
  auto* layout = scene.CreateObject("PreviewLayout")->AddComponent<PreviewLayout>();
  SceneObject* backdrop = WorldQuad(scene, "Backdrop", FlatMaterial("Backdrop", {1, 1, 1, 1}, BackdropTexture()), 30, -10);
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
  SceneObject* home = Layer(scene, *canvasObject, "Home");
  Label(scene, *home, "Title", "TOWER", kTop, {0, -112}, {900, 130}, 112, kText, engine::TextAlign::Center, true);
  Label(scene, *home, "Subtitle", "stack it high, turn points into gold", kTop, {0, -186}, {760, 40}, 28, kSoftText);
  lobby->hightScore_t = Label(scene, *home, "BestScore", "Best: 0", kTop, {0, -236}, {500, 44}, 32, kGold,
                              engine::TextAlign::Center, true);

  engine::Button* start = MakeButton(scene, *home, "StartButton", "PLAY", kCentre, {0, -24}, {230, 230}, kPlay, 64);
  const engine::Handle<MenueMain> starter = menueMain;
  start->onClick.push_back([starter] {
    Click();
    if (starter) starter->StartGame();
  });

  engine::Button* designTab =
      MakeButton(scene, *home, "DesignShopButton", "Blocks", kBottom, {-300, 86}, {260, 88}, kDesigns, 34);
  engine::Button* backgroundTab =
      MakeButton(scene, *home, "BackgroundShopButton", "Backgrounds", kBottom, {0, 86}, {260, 88}, kBackgrounds, 30);
  engine::Button* effectTab =
      MakeButton(scene, *home, "EffectShopButton", "Effects", kBottom, {300, 86}, {260, 88}, kEffects, 34);

  engine::Button* privacy =
      MakeButton(scene, *home, "PrivacyButton", "Privacy", kBottomRight, {-96, 34}, {160, 46}, kQuiet, 22);
  privacy->onClick.push_back([ctl] {
    Click();
    if (ctl) ctl->OpenPrivacy();
  });
  AddSaveTransferButtons(scene, *home, ctl);
  lobby->versionText_t = Label(scene, *home, "VersionText", "version: ", kBottomLeft, {134, 22}, {240, 30}, 18,
                               kSoftText, engine::TextAlign::Left);

  SceneObject* notice = Panel(scene, *home, "SaveNotice", kBottom, {0, 170}, {900, 50}, {0.55f, 0.16f, 0.2f, 0.92f},
                              25, false);
  Label(scene, *notice, "SaveNoticeText", "", kCentre, {0, 0}, {880, 46}, 24, kText);
  notice->SetActive(false);
  lobby->saveNotice_o = notice;

  // Gold stays in view in every shop.
  SceneObject* goldCounter = Panel(scene, *canvasObject, "GoldCounter", kTopRight, {-160, -52}, {280, 68}, kBar, 34, false);
  Panel(scene, *goldCounter, "GoldCoin", kCentre, {-104, 0}, {48, 48}, kGold, 24, false);
  lobby->gold_t = Label(scene, *goldCounter, "GoldText", "0", kCentre, {24, 0}, {200, 56}, 36, kGold,
                        engine::TextAlign::Right, true);

  // ---- Shops ----
  const int designPages = static_cast<int>(lobby->materials.size() / 2);
  const int backgroundPages = 2;
  Showcase designs = BuildShowcase(scene, *canvasObject, *layout, "Design", "Block designs", designPages,
                                   engine::MeshKind::Box, {300, 60, 120}, kDesigns);
  Showcase backgrounds = BuildShowcase(scene, *canvasObject, *layout, "Background", "Backgrounds", backgroundPages,
                                       engine::MeshKind::Quad, {360, 220, 1}, kBackgrounds);
  lobby->designShop_o = designs.panel;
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
  SceneObject* effectHeader = Panel(scene, *effectShop, "EffectShopHeader", kTop, {0, -56}, {560, 78}, kBar, 39);
  Label(scene, *effectHeader, "EffectShopTitle", "Effects", kCentre, {0, 0}, {540, 70}, 42, kText,
        engine::TextAlign::Center, true);
  engine::Button* closeEffects =
      MakeButton(scene, *effectShop, "CloseEffectShop", "Back", kTopLeft, {110, -56}, {170, 70}, kQuiet, 30);
  SceneObject* morningCard = Panel(scene, *effectShop, "MorningCard", kCentre, {0, 40}, {700, 170}, kCard, 30);
  Panel(scene, *morningCard, "MorningSun", kCentre, {-260, 0}, {96, 96}, kGold, 48, false);
  Label(scene, *morningCard, "MorningTitle", LobbyUiController::effectNames[0], kCentre, {-10, 22}, {380, 56}, 44,
        kText, engine::TextAlign::Left, true);
  Label(scene, *morningCard, "MorningText", "Warm, soft light in your rounds", kCentre, {-10, -28}, {380, 36}, 22,
        kSoftText, engine::TextAlign::Left);
  SceneObject* toggleObject = Panel(scene, *morningCard, "MorningToggle", kCentre, {250, 0}, {120, 60}, kQuiet, 30);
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
  SceneObject* confirm = Layer(scene, *canvasObject, "BuyCheckPanel");
  confirm->AddComponent<engine::Image>()->color = {0, 0, 0, 0.55f};
  SceneObject* box = Panel(scene, *confirm, "BuyCheckBox", kCentre, {0, 0}, {660, 320}, kPanel, 32);
  lobby->buyChekPanalQuestion_t =
      Label(scene, *box, "BuyQuestion", "", kCentre, {0, 82}, {620, 60}, 30, kText, engine::TextAlign::Center, true);
  lobby->buyChekPanalPrice_t =
      Label(scene, *box, "BuyPrice", "", kCentre, {0, 20}, {400, 52}, 36, kGold, engine::TextAlign::Center, true);
  engine::Button* confirmBuy = MakeButton(scene, *box, "ConfirmBuy", "Buy", kCentre, {-140, -92}, {230, 76}, kGo, 32);
  engine::Button* cancelBuy =
      MakeButton(scene, *box, "CancelBuy", "Cancel", kCentre, {140, -92}, {230, 76}, kStop, 32);
  confirm->SetActive(false);
  lobby->buyChekPanal_o = confirm;

  // ---- Event-text templates (the copies are shown on the canvas) ----
  SceneObject* templates = Layer(scene, *canvasObject, "EventTemplates");
  lobby->toLessGoldTextEvent =
      &EventTemplate(scene, *templates, "TooLessGoldText", "Not enough gold!", kCentre, kStop)->GetObject();
  lobby->payGoldTextEvent = &EventTemplate(scene, *templates, "PayGoldText", "-0", kBottomLeft, kGold)->GetObject();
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
}
