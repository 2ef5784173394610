// The round scene: the sliding base with the starting block, the drawing
// holder, camera, light and background, the meter sign, and the HUD canvas.
#include <memory>
#include <vector>

#include "base_camera/BaseController.h"
#include "base_camera/CameraAnimtionHelper.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/text/Language.h"
#include "engine/ui/NoticeBanner.h"
#include "engine/ui/Ui.h"
#include "hud/UiController.h"
#include "round/DumpKeys.h"
#include "round/GameMain.h"
#include "round/KeyCursor.h"
#include "scenes/Art.h"
#include "scenes/BlockSetup.h"
#include "scenes/LobbyArt.h"
#include "scenes/ResultsPanel.h"
#include "scenes/RoundOverlay.h"
#include "scenes/Scenes.h"
#include "scenes/SignFace.h"
#include "scenes/SignSide.h"

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;
using namespace lobbyart;

namespace {

// The results sit on solid ground: the tower's stripes must not show through.
constexpr engine::Color kOpaquePanel{kPanel.r, kPanel.g, kPanel.b, 1};
// The HUD's strips hide the sky and stars behind their figures.
constexpr engine::Color kHudBar{kBar.r, kBar.g, kBar.b, 0.97f};

// The camera starts here so the background's scroll starts at 0.
constexpr Vec3 kCameraStart{0, 5.25f, -10};
// Always visible: the base between its turning points (x -7.9 to 7.9), the
// meter sign from x 8.76 with its text, the stack and the block being drawn
// below the camera, and the sign when it moves up to the next 25 metres.
constexpr Vec2 kMinVisible{22, 17};
constexpr Vec2 kViewOffset{2.2f, 1.5f};
// Portrait: the base's whole travel (x -7.9 to 7.9) and the sign's right edge
// fill the width with a small margin, the tower centred. The top of the stack,
// where blocks land (2.5 under the camera), stays at 63 % of the height from
// the top on every tall screen, tablet or long phone: under the thumb, with sky
// enough above for the block in hand and the base in view below.
constexpr float kPortraitWidth = 17.8f;
constexpr Vec2 kPortraitOffset{0, -2.5f};
constexpr float kPortraitLandingShare = 0.37f;
constexpr float kBackgroundSide = 90;   // covers windows from 1:3 to 3.5:1, portrait framing included
constexpr float kBackgroundTiling = 6;  // one tile stays 15 units high

// The round's backgrounds: the shared art, tiled so that the sky's pattern
// is about a screen high and scrolls past a little faster than the tower.
const std::vector<std::shared_ptr<engine::Material>>& RoundBackgrounds() {
  static const std::vector<std::shared_ptr<engine::Material>> backgrounds = [] {
    std::vector<std::shared_ptr<engine::Material>> v;
    for (const auto& art : BackgroundMaterials()) {
      auto m = std::make_shared<engine::Material>(*art);
      m->mainTextureScale = {kBackgroundTiling, kBackgroundTiling};
      v.push_back(std::move(m));
    }
    return v;
  }();
  return backgrounds;
}

SceneObject* MakeBase(engine::Scene& scene) {
  SceneObject* base = scene.CreateObject("Base");
  engine::Transform& t = base->GetTransform();
  // Its top sits where the starting block (bottom 2.25) rests on it, contact skin included.
  t.SetPosition({0, 1.235f, 0});
  t.SetLocalScale({8, 2, 2});
  base->AddComponent<engine::Renderer>();
  auto* body = base->AddComponent<engine::RigidBody>();
  body->SetUseGravity(false);
  body->SetKinematic(true);
  base->AddComponent<engine::BoxCollider>();
  base->AddComponent<BaseController>()->self_o = base;
  return base;
}

SceneObject* MakeStartingBlock(engine::Scene& scene, SceneObject& base) {
  SceneObject* block = scene.CreateObject("StartBlock");
  block->tag = "Level";
  engine::Transform& t = block->GetTransform();
  t.SetPosition({0, 2.5f, 0});
  t.SetLocalScale({2, 0.5f, 2});
  t.SetParent(&base.GetTransform(), true);  // rides on the base
  block->AddComponent<engine::Renderer>();
  auto* body = block->AddComponent<engine::RigidBody>();
  body->SetUseGravity(false);  // every new block waits like this until it is dropped
  body->SetKinematic(false);
  body->SetConstraints(engine::FreezeRotation | engine::FreezePositionZ);
  body->SetMass(1);
  block->AddComponent<engine::BoxCollider>();
  return block;
}

struct Hud {
  SceneObject* canvas = nullptr;
  SceneObject* safe = nullptr;
  SceneObject* costText = nullptr;
  SceneObject* lostPopup = nullptr;
};

Hud MakeHud(engine::Scene& scene, UiController& ui) {
  Hud hud;
  hud.canvas = scene.CreateObject("Canvas");
  auto* canvas = hud.canvas->AddComponent<engine::Canvas>();
  canvas->referenceResolution = {1100, 720};
  canvas->screenMatch = engine::ScreenMatch::TurnAndFit;
  SceneObject* safe = SafeLayer(scene, *hud.canvas, "HudSafe");
  hud.safe = safe;

  // Money top left, points beside it on the right; the top-right corner stays
  // free for a thumb-sized pause button. Narrow enough for a portrait phone.
  SceneObject* moneyBox = Panel(scene, *safe, "MoneyBox", kTopLeft, {156, -56}, {280, 80}, kHudBar, 24, false);
  Panel(scene, *moneyBox, "Coin", kCentre, {-110, 0}, {40, 40}, kGold, 20, false);
  ui.Money_t = Label(scene, *moneyBox, "Money_t", "$1 000.00", kCentre, {26, 0}, {212, 60}, 32, kGold,
                     engine::TextAlign::Left, true);

  SceneObject* pointsBox = Panel(scene, *safe, "PointsBox", kTopRight, {-256, -56}, {280, 80}, kHudBar, 24, false);
  Label(scene, *pointsBox, "PointsCaption", engine::Tr("Points"), kCentre, {-68, 0}, {116, 50}, kMinFont, kSoftText,
        engine::TextAlign::Left);
  ui.HPoints_t = Label(scene, *pointsBox, "HPoints_t", "0", kCentre, {62, 0}, {136, 60}, 36, kText,
                       engine::TextAlign::Right, true);
  // The score to beat, on a strip of its own under the points.
  SceneObject* bestBox = Panel(scene, *safe, "BestBox", kTopRight, {-256, -122}, {280, 44}, kHudBar, 18, false);
  Label(scene, *bestBox, "Best_t", std::string(engine::Tr("Best: ")) + "0", kCentre, {0, 0}, {260, 40}, kMinFont, kGold,
        engine::TextAlign::Centre, true);
  ui.best_o = bestBox;
  // Short landscape phones need the whole height for the results.
  ui.roundOnly_o = {moneyBox, pointsBox, bestBox};

  // Templates: own-active objects under a hidden holder, so their clones show
  // by themselves. The holder sits at the safe area's top-left corner and
  // follows it, so the cost text always appears under the money.
  SceneObject* templates = scene.CreateObject("Templates", safe);
  Place(*templates, kTopLeft, {0, 0}, {0, 0});
  engine::TextLabel* cost = Label(scene, *templates, "TextEventMinus", "-$0.00", kCentre, {156, -128}, {280, 50}, 38,
                                  engine::Color(1.0f, 0.4f, 0.34f, 1), engine::TextAlign::Centre, true);
  hud.costText = &cost->GetObject();
  templates->SetActive(false);

  // Fits a portrait phone's width and, above the notice row, a short landscape screen.
  hud.lostPopup = Panel(scene, *safe, "LostPopup", kCentre, {0, 58}, {680, 436}, kOpaquePanel, 36, true);
  ui.lostPopup_o = hud.lostPopup;
  ui.deadMessage_t = Label(scene, *hud.lostPopup, "DeadMessage", "", kCentre, {0, 182}, {560, 56}, 36, kText,
                           engine::TextAlign::Centre, true);
  return hud;
}

// The one message the player must see, on a row of its own at the bottom.
void MakeNoticeBanner(engine::Scene& scene, SceneObject& canvas) {
  SceneObject* safe = SafeLayer(scene, canvas, "NoticeSafe");
  safe->AddComponent<engine::NoticeBanner>();
  SceneObject* banner =
      Panel(scene, *safe, "NoticeBanner", kBottom, {0, 66}, {900, 100}, {0.55f, 0.16f, 0.2f, 1}, 24, false);
  SetPortrait(*banner, {kBottom, {0, 72}, {680, 112}});
  SetPortrait(*Label(scene, *banner, "NoticeText", "", kCentre, {0, 0}, {870, 96}, kMinFont, kText),
              {kCentre, {0, 0}, {650, 108}});
  banner->SetActive(false);
  safe->GetComponent<engine::NoticeBanner>()->banner = banner;
}

}  // namespace

void BuildGameScene(engine::Scene& scene) {
  RegisterRoundState();

  SceneObject* round = scene.CreateObject("GameMain");
  auto* game = round->AddComponent<GameMain>();
  auto* ui = round->AddComponent<UiController>();
  game->materials = DesignMaterials();
  game->backgrounds = RoundBackgrounds();

  // The camera, with the background following it far behind the tower.
  SceneObject* cameraObject = scene.CreateObject("MainCamera");
  cameraObject->tag = "MainCamera";
  cameraObject->GetTransform().SetPosition(kCameraStart);
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->orthographic = true;
  camera->minVisibleSize = kMinVisible;
  camera->viewCentreOffset = kViewOffset;
  camera->portraitVisibleWidth = kPortraitWidth;
  camera->portraitViewOffset = kPortraitOffset;
  camera->portraitAnchorShare = kPortraitLandingShare;
  camera->backgroundColor = {0.45f, 0.62f, 0.85f, 1};
  SceneObject* background = scene.CreateObject("Background", cameraObject);
  background->GetTransform().SetLocalPosition({kViewOffset.x, kViewOffset.y, 5 - kCameraStart.z});
  background->GetTransform().SetLocalScale({kBackgroundSide, kBackgroundSide, 1});
  auto* backgroundRenderer = background->AddComponent<engine::Renderer>();
  backgroundRenderer->mesh = engine::MeshKind::Quad;
  backgroundRenderer->sortingOrder = -100;
  backgroundRenderer->SetSharedMaterial(game->backgrounds.front());
  cameraObject->AddComponent<CameraAnimtionHelper>()->backgroundRenderer = backgroundRenderer;

  SceneObject* lightObject = scene.CreateObject("MainLight");
  lightObject->GetTransform().SetEulerAngles({50, -30, 0});
  auto* light = lightObject->AddComponent<engine::Light>();
  light->color = {1.0f, 0.95f, 0.86f, 1};

  SceneObject* base = MakeBase(scene);
  SceneObject* startingBlock = MakeStartingBlock(scene, *base);
  SceneObject* holder = scene.CreateObject("MainCube");
  holder->GetTransform().SetLocalScale({2, 0.5f, 2});

  // The meter sign ends at x 8.76, so a portrait view that just holds the base's
  // travel still shows it whole. Its face and a dark plate behind it stand in
  // front of the blocks, so it reads over the tower and on any backdrop.
  SceneObject* meter = scene.CreateObject("MeterText");
  auto* sign = meter->AddComponent<engine::Text3D>();
  sign->text = std::string("0 ") + engine::Tr("Meter");
  sign->characterSize = 0.6f;
  sign->anchor = engine::TextAnchor::Right;
  sign->color = {1, 1, 1, 1};
  meter->GetTransform().SetPosition({8.76f, 2.7f, 0});
  // What is drawn stands at the side of the screen the tower leaves free.
  SceneObject* visual = scene.CreateObject("MeterVisual", meter);
  visual->AddComponent<SignSide>();
  SceneObject* plate = scene.CreateObject("MeterPlate", visual);
  plate->GetTransform().SetLocalPosition({-2.35f, 0, -1.45f});
  plate->GetTransform().SetLocalScale({4.8f, 0.85f, 1});
  auto* plateRenderer = plate->AddComponent<engine::Renderer>();
  plateRenderer->mesh = engine::MeshKind::Quad;
  auto plateMaterial = std::make_shared<engine::Material>();
  plateMaterial->name = "MeterPlate";
  plateMaterial->color = {0.07f, 0.08f, 0.14f, 1};
  plateMaterial->shading = engine::Shading::Unlit;
  plateRenderer->SetSharedMaterial(plateMaterial);
  SceneObject* face = scene.CreateObject("MeterFace", visual);
  face->GetTransform().SetLocalPosition({0, 0, -1.5f});
  face->AddComponent<SignFace>();
  meter->SetActive(false);

  SceneObject* marker = scene.CreateObject("HightscoreMarker");
  marker->AddComponent<engine::Text3D>()->text = engine::Tr("Best");
  marker->SetActive(false);

  const Hud hud = MakeHud(scene, *ui);

  game->mainCube_o = holder;
  game->originalWood_o = startingBlock;
  game->canvas_o = hud.canvas;
  game->hightscore_o = marker;
  game->mainLight = light;
  game->mainCamera = camera;
  game->base_o = base;
  game->textEventMinus_o = hud.costText;
  game->background_rend = backgroundRenderer;
  game->MeterText = meter;

  SetUpBlockBehaviour(scene, *startingBlock, *base, *hud.canvas, *hud.safe);
  BuildResultsPanel(scene, *hud.lostPopup, *game);
  hud.lostPopup->SetActive(false);
  BuildRoundOverlay(scene, *game);
  MakeNoticeBanner(scene, *hud.canvas);

  // Last, so it reads the round's state after the controller's frame.
  auto* keys = round->AddComponent<KeyCursor>();
  keys->game = game;
  keys->mainCamera = camera;
}
