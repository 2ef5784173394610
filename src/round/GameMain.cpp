/*
 * Runs one round of stacking blocks: it sets the scene up from the stored record, then turns
 * pointer input into blocks frame by frame. OnFirstFrame makes sure there is a record before
 * SetStandard reads the selected design and background from it. After that OnFrame takes a press
 * through MakeBlock, SizeBlock and either DropBlock or CancelBlock, with startPosition and
 * endPosition telling how far it has got. Money, heights and the permission to start a block live
 * in the engine's RoundState; the colour walk and the block in hand stay in GameMain.
 */
#include "round/GameMain.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/platform/AudioCues.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/text/Language.h"
#include "engine/text/Text.h"
#include "engine/ui/Ui.h"
#include "lobby/Catalogue.h"
#include "persistence/MenueMain.h"
#include "state/RoundState.h"

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// Marks startPosition and endPosition as unused. Both hold it between blocks, so it must lie
// outside every world x a pointer can reach.
constexpr float kNoBlock = -2000;
constexpr float kHueStep = 0.0125f;
constexpr float kHueDrift = 1e-4f;  // far below a step, far above float rounding
// The unit is put after the number, translated; the pattern holds only the digits.
constexpr const char* kMeterPattern = "### ### ##0";

std::string MeterUnit() { return std::string(" ") + engine::Tr("Meter"); }

bool InRange(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

bool SameRgb(const engine::Color& a, const engine::Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

}  // namespace

GameMain::GameMain() = default;

void GameMain::RemapReferences(const engine::ReferenceMap& m) {
  m.Remap(mainCube_o);
  m.Remap(currentCube_o);
  m.Remap(originalWood_o);
  m.Remap(canvas_o);
  m.Remap(hightscore_o);
  m.Remap(mainLight);
  m.Remap(mainCamera);
  m.Remap(base_o);
  m.Remap(textEventMinus_o);
  m.Remap(background_rend);
  m.Remap(MeterText);
}

Assets::GameDatas& GameMain::RoundRecord(std::span<const savedrecord::ItemKind> kinds) {
  // Started without the lobby: the stored record if there is one, else a first
  // run. Either way the preference then says a record is stored, so the lobby
  // loads it later instead of replacing the round's gold with a first run.
  if (!MenueMain::gameData) {
    std::error_code ec;
    if (std::filesystem::exists(MenueMain::SavePath(), ec)) {
      MenueMain::LoadOrRecover(kinds);
      if (engine::Preferences::GetString("game", "0") == "0") engine::Preferences::SetString("game", "1");
    } else {
      MenueMain::EnsureRecord(kinds);
    }
  }
  return *MenueMain::gameData;
}

// One index serves the materials and both tiling tables, so it has to fit all three. With 12
// materials but only 10 tilings, a selected 11 falls back to 0.
int GameMain::DesignIndex() const {
  const int i = MenueMain::gameData ? MenueMain::gameData->selectedMaterilaIndex : 0;
  const bool ok = InRange(i, materials.size()) && InRange(i, LobbyUiControllerTables::materialTillingx.size()) &&
                  InRange(i, LobbyUiControllerTables::materialTillingy.size());
  return ok ? i : 0;
}

int GameMain::BackgroundIndex() const {
  const int i = MenueMain::gameData ? MenueMain::gameData->selectedBackgroundIndex : 0;
  return InRange(i, backgrounds.size()) ? i : 0;
}

void GameMain::OnFirstFrame() {
  // The kinds a round shows, counted by its own lists; the lobby fits the record to the rest.
  using Assets::GameDatas;
  const savedrecord::ItemKind kinds[] = {
      {&GameDatas::buyedDesigns, &GameDatas::selectedMaterilaIndex, static_cast<int>(materials.size())},
      {&GameDatas::buyedBackgrounds, &GameDatas::selectedBackgroundIndex, static_cast<int>(backgrounds.size())}};
  RoundRecord(kinds);
  SetStandard();
}

// Brings the scene and the RoundState to the start of a round. The order matters: the tiling
// factors must be set before the base and the starting block use them, and the two NewColor calls
// stand on either side of the base, so that it gets the random hue and the starting block the next
// one.
void GameMain::SetStandard() {
  RoundState& round = RoundOf(GetEngine());
  const int design = DesignIndex();
  const std::shared_ptr<engine::Material> designMaterial =
      InRange(design, materials.size()) ? materials[static_cast<std::size_t>(design)] : nullptr;

  // 1. Background.
  const int bg = BackgroundIndex();
  if (auto* r = background_rend.Get(); r && InRange(bg, backgrounds.size())) {
    r->SetSharedMaterial(backgrounds[static_cast<std::size_t>(bg)]);
  }

  // 2. Meter sign.
  if (SceneObject* sign = MeterText.Get()) {
    sign->SetActive(false);
    sign->GetTransform().SetPosition({8.76f, 2.7f, 0});
  }

  // 3.-4. Hue direction and the round's random start hue.
  plusOnColor = random.Bool();
  // NewColor replaces the hue but keeps saturation and value, so the design's material decides how
  // strong and bright the whole walk is.
  if (designMaterial) currentCubeColor = designMaterial->color;
  NewColor(true);

  // 5.-7. The base shows the start colour, tiled over its whole width.
  round.gameMain.materialTillingMultiplikatorX =
      LobbyUiControllerTables::materialTillingx[static_cast<std::size_t>(design)];
  round.gameMain.materialTillingy = LobbyUiControllerTables::materialTillingy[static_cast<std::size_t>(design)];
  if (SceneObject* base = base_o.Get()) {
    if (auto* r = base->GetComponent<engine::Renderer>()) {
      if (designMaterial) r->SetSharedMaterial(designMaterial);
      engine::Material& own = r->OwnMaterial();
      own.color = currentCubeColor;
      own.mainTextureScale = {base->GetTransform().WorldScale().x * round.gameMain.materialTillingMultiplikatorX,
                              round.gameMain.materialTillingy * 4};
    }
  }

  // 8. The starting block is one step further along the walk.
  NewColor(false);

  // 9.-13. Process settings and the round state.
  engine::Engine& eng = GetEngine();
  eng.Physics().SetGravity({0, -18, 0});
  if (SceneObject* marker = hightscore_o.Get()) marker->SetActive(false);
  round.uiController.Money = startMoney;
  round.uiController.HPoints = 0;
  // 2.5 is the height that reads as zero on the sign, and one unit counts as two metres: 2.5 gives
  // 0, 15 gives 25.
  round.gameMain.Blockhight = 2.5f;
  if (SceneObject* sign = MeterText.Get()) {
    if (auto* t = sign->GetComponent<engine::Text3D>()) {
      t->text = engine::FormatNumber((round.gameMain.Blockhight - 2.5f) * 2.0f, kMeterPattern) + MeterUnit();
    }
  }
  round.goldTexController.x5Sore = 0;
  round.uiController.deadMessage.clear();
  round.uiController.pointMultiplikator = 1;
  eng.GetInput().SetMultiTouchEnabled(false);
  round.uiController.perfektCounter = 0;

  // 14. Nothing in hand; the starting block is the top of the tower.
  round.gameMain.oldcube_o = originalWood_o;
  startPosition = kNoBlock;
  endPosition = kNoBlock;
  round.gameMain.hight = 4;
  round.gameMain.mainCube_o_s = mainCube_o;
  round.gameMain.canCreateNewCube = true;

  // 15. Starting block.
  if (SceneObject* start = originalWood_o.Get()) {
    if (auto* r = start->GetComponent<engine::Renderer>()) {
      if (designMaterial) r->SetSharedMaterial(designMaterial);
      engine::Material& own = r->OwnMaterial();
      own.color = currentCubeColor;
      own.mainTextureScale = {start->GetTransform().WorldScale().x * round.gameMain.materialTillingMultiplikatorX,
                              round.gameMain.materialTillingy};
    }
  }

  // 16. Light.
  ActivateEffectsForGame();
}

// Sets currentCubeColor to a random hue, or moves it one step in the direction plusOnColor gives.
// Hues 0 and 1 are both red but count as separate stops: going up, 1 is followed by 0; going down,
// 0 is followed by 1.
void GameMain::NewColor(bool randHueValue_l) {
  const engine::Hsv hsv = engine::RgbToHsv(currentCubeColor);
  float h = hsv.h;
  // Red reads back from RGB as hue 0 even when the last hue set was 1. Without this line a walk
  // down would step from that 0 below zero and wrap to 1 again, staying red for good; with it, 1
  // goes on to 0.9875.
  if (h == 0.0f && lastHue == 1.0f && SameRgb(currentCubeColor, engine::HsvToRgb(1.0f, hsv.s, hsv.v))) h = 1.0f;

  if (randHueValue_l) {
    h = static_cast<float>(random.Range(0, 80)) * kHueStep;
  } else {
    h = plusOnColor ? h + kHueStep : h - kHueStep;
    // The hue read back from the colour is off by a rounding step, so a step down
    // from 0.0125 can land a hair below 0 and wrap past the first red block.
    if (std::fabs(h) < kHueDrift) h = 0.0f;
  }
  if (h > 1.0f) {
    h = 0.0f;
  } else if (h < 0.0f) {
    h = 1.0f;
  }
  lastHue = h;
  currentCubeColor = engine::HsvToRgb(h, hsv.s, hsv.v);
}

void GameMain::ActivateEffectsForGame() {
  engine::Light* light = mainLight.Get();
  if (!light) return;
  const auto& rec = MenueMain::gameData;
  const bool morning = rec && rec->activetedEffects && rec->activetedEffects->Contains("Morning");
  if (morning) {
    light->GetTransform().Rotate({-4, 0, 0});
    light->intensity = 0.8f;
  } else {
    light->GetTransform().SetEulerAngles({50, 0, 0});
    light->intensity = 2.5f;
  }
}

// ---- The per-frame loop ----

void GameMain::OnFrame() {
  RoundState& round = RoundOf(GetEngine());
  AdvanceMeterSign();

  engine::Engine& eng = GetEngine();
  // missShown keeps the shake to the first frame after the end, and only the first dead message
  // brings one. The return leaves the input unread, so no block is made or dropped any more.
  if (round.RoundOver()) {
    if (!missShown && round.uiController.deadMessage == deadMessages[0]) eng.Shake().Start(0.35f, 0.45f);
    missShown = true;
    eng.Physics().SetAutoSimulation(false);
    return;
  }
  eng.Physics().SetAutoSimulation(true);

  const engine::Input& in = eng.GetInput();
  if (in.deviceType == engine::DeviceType::Handheld && in.TouchCount() > 0) touch = in.GetTouch(0);

  bool pressed;
  Vec2 pointer;
  if (in.deviceType == engine::DeviceType::Desktop) {
    pressed = in.MouseButton(0);
    pointer = in.MousePosition();
  } else {
    pressed = in.TouchCount() == 1;
    pointer = touch.position;
  }

  // A press on a canvas control belongs to the control.
  if (!pressed) {
    pressOnControl_ = false;
  } else if (eng.PointerCaptured()) {
    // Stays set until the release, so a press that starts on a control and slides off it makes no
    // block.
    pressOnControl_ = true;
  }

  const bool inHand = currentCube_o.Alive();
  // One press walks through these branches: its first frame makes the block, later frames size it,
  // and the release drops it if endPosition lies right of startPosition, or else cancels it.
  // Between blocks both positions are kNoBlock, so the drop test fails, and inHand keeps an idle
  // frame from cancelling anything.
  if (pressed && startPosition == kNoBlock && round.gameMain.canCreateNewCube) {
    if (round.uiController.Money > 0 && !pressOnControl_) MakeBlock(pointer);
  } else if (pressed) {
    if (inHand) SizeBlock(pointer);
  } else if (endPosition > startPosition) {
    if (inHand) DropBlock();
  } else if (inHand) {
    CancelBlock();
  }
}

void GameMain::AdvanceMeterSign() {
  SceneObject* sign = MeterText.Get();
  if (!sign) return;
  auto* t = sign->GetComponent<engine::Text3D>();
  if (!t) return;

  const std::string unit = MeterUnit();
  // The sign's own text is what it counts from; it changes a few times a round.
  if (t->text != meterText_ || unit != meterUnit_) {
    meterText_ = t->text;
    meterUnit_ = unit;
    std::string digits = t->text;
    for (std::size_t at = digits.find(unit); at != std::string::npos; at = digits.find(unit, at)) {
      digits.erase(at, unit.size());
    }
    meterShown_ = engine::ReadNumber(digits).value_or(0.0);
  }
  const double shown = meterShown_;

  // The sign is due once the tower is more than 5 metres above the number it shows. From 0, a
  // Blockhight of 5.1 gives 5.2, so the sign appears with 25 and rises 12.5 units, which is 25
  // metres; the next move waits until the tower is above 30.
  if (static_cast<double>((RoundOf(GetEngine()).gameMain.Blockhight - 2.5f) * 2.0f) > shown + 5) {
    sign->SetActive(true);
    // The new text no longer matches meterText_, so the next frame reads the number afresh and
    // meterShown_ needs no update here.
    t->text = engine::FormatNumber(shown + 25, kMeterPattern) + unit;
    sign->GetTransform().Translate({0, 12.5f, 0});
  }
}

float GameMain::WorldX(Vec2 screenPoint) const {
  engine::Camera* cam = mainCamera.Get();
  if (!cam) return screenPoint.x;
  return cam->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0}).x;
}

void GameMain::MakeBlock(Vec2 pointer) {
  RoundState& round = RoundOf(GetEngine());
  SceneObject* original = originalWood_o.Get();
  SceneObject* holder = mainCube_o.Get();
  if (!original || !holder) return;
  engine::Engine& eng = GetEngine();

  round.gameMain.canCreateNewCube = false;
  moneyCapped = false;
  startPosition = WorldX({pointer.x, 0});
  SceneObject* block = eng.Instantiate(*original, {startPosition, round.gameMain.hight, 0}, engine::Quat::Identity(),
                                       &holder->GetTransform());
  currentCube_o = block;
  block->tag = "LevelObject";
  endPosition = WorldX(pointer);

  engine::Transform& t = block->GetTransform();
  const float half = (endPosition - startPosition) / divider;
  t.SetLocalScale({half, 1, 1});
  if (auto* r = block->GetComponent<engine::Renderer>()) {
    const int design = DesignIndex();
    if (InRange(design, materials.size())) r->SetSharedMaterial(materials[static_cast<std::size_t>(design)]);
    r->OwnMaterial().mainTextureScale = {
        (endPosition - startPosition) / divider * round.gameMain.materialTillingMultiplikatorX,
        round.gameMain.materialTillingy};
  }
  t.SetPosition({startPosition + (endPosition - startPosition) / divider, t.Position().y, 0});
  // The walk moves on only in DropBlock, so a cancelled block's colour is used again by the next
  // one.
  if (auto* r = block->GetComponent<engine::Renderer>()) r->OwnMaterial().color = currentCubeColor;
}

// Fits the block in hand to the pointer: first the width from the drag, then the limit set by the
// money, then position and tiling. The last two read the scale back, so they must come after the
// limit.
void GameMain::SizeBlock(Vec2 pointer) {
  RoundState& round = RoundOf(GetEngine());
  SceneObject* block = currentCube_o.Get();
  SceneObject* holder = mainCube_o.Get();
  if (!block) return;
  engine::Transform& t = block->GetTransform();

  endPosition = WorldX(pointer);
  const float half = (endPosition - startPosition) / divider;
  t.SetLocalScale({static_cast<float>(engine::RoundToDecimals(static_cast<double>(half), 2)), 1, 1});
  if (startPosition > endPosition) t.SetLocalScale({0, 0, 0});

  // No wider than the money left can pay for (the fixed charge aside).
  const float widthCost = t.WorldScale().x * static_cast<float>(costProMeter);
  // Money that is just used up counts as capped too: with Money 30 and costProMeter 10, a width of
  // 3 or more is held at 30 / 10 = 3.
  moneyCapped = round.uiController.Money - engine::RoundToDecimals(static_cast<double>(widthCost), 3) <= 0;
  if (moneyCapped) {
    // Without a parent the local scale is the world scale, so the affordable width can be written
    // directly, whatever the scale of mainCube_o.
    t.SetParent(nullptr, true);
    const Vec3 s = t.LocalScale();
    t.SetLocalScale({static_cast<float>(round.uiController.Money) / static_cast<float>(costProMeter), s.y, s.z});
    if (holder) t.SetParent(&holder->GetTransform(), true);
  }

  t.SetPosition({startPosition + t.LocalScale().x, t.Position().y, 0});
  if (auto* r = block->GetComponent<engine::Renderer>()) {
    r->OwnMaterial().mainTextureScale = {t.WorldScale().x * round.gameMain.materialTillingMultiplikatorX,
                                         round.gameMain.materialTillingy};
  }
}

// Lets go of the block and charges for it. PlayPayEventAnimation shows lastCost, so it has to run
// after the cost is worked out, and the positions are reset only once the mass has used them.
void GameMain::DropBlock() {
  RoundState& round = RoundOf(GetEngine());
  SceneObject* block = currentCube_o.Get();
  if (!block) return;

  NewColor(false);
  if (auto* body = block->GetComponent<engine::RigidBody>()) {
    body->SetUseGravity(true);
    body->SetMass(body->Mass() * (endPosition - startPosition) / divider);
  }

  const float widthCost = block->GetTransform().WorldScale().x * static_cast<float>(costProMeter);
  // The width cost is rounded before the fixed charge is added: 3.456 becomes 3.46 plus extraCost.
  // SizeBlock leaves that charge out of its limit, so Money can end below 0.
  round.gameMain.lastCost = engine::RoundToDecimals(static_cast<double>(widthCost), 2) + extraCost;
  round.uiController.Money = engine::RoundToDecimals(round.uiController.Money - round.gameMain.lastCost, 2);
  PlayPayEventAnimation();
  engine::AudioCues::Post("drop");
  if (round.uiController.Money <= 0) startDeadCounter();

  startPosition = kNoBlock;
  endPosition = kNoBlock;
  currentCube_o = nullptr;
  moneyCapped = false;
  round.gameMain.hight += 0.5f;
}

// Discards a block released without any width. Nothing is charged, and hight and the colour walk
// stay where they are.
void GameMain::CancelBlock() {
  ++thrownAway;
  RoundOf(GetEngine()).gameMain.canCreateNewCube = true;
  GetEngine().Destroy(currentCube_o.Get());
  currentCube_o = nullptr;
  moneyCapped = false;
  startPosition = kNoBlock;
  endPosition = kNoBlock;
}

// ---- Cost text and timed actions ----

void GameMain::PlayPayEventAnimation() {
  RoundState& round = RoundOf(GetEngine());
  SceneObject* tpl = textEventMinus_o.Get();
  SceneObject* canvas = canvas_o.Get();
  if (!tpl || !canvas) return;
  engine::Engine& eng = GetEngine();

  SceneObject* text = eng.Instantiate(*tpl);
  engine::Transform& t = text->GetTransform();
  t.SetParent(&canvas->GetTransform(), true);
  const Vec3 at = tpl->GetTransform().Position();
  if (auto* rect = text->GetComponent<engine::RectTransform>()) {
    rect->SetAnchoredPosition({at.x, at.y});
    // Drawn a row lower for each earlier cost text still showing.
    rect->offset = {0, -rect->sizeDelta.y * static_cast<float>(CostRow(*text))};
  }
  t.SetLocalScale(tpl->GetTransform().LocalScale());
  t.SetLocalRotation(tpl->GetTransform().Rotation());
  if (auto* label = engine::FindTextLabel(*text)) {
    label->text =
        "-" + engine::FormatNumber(round.gameMain.lastCost, round.gameMain.lastCost >= 1000 ? "$0 000.00" : "$0.00");
  }
  RemoveTextEvent(text, payMoneyShowPeriode);
}

// Takes the first row whose text is gone, or adds a row when all are in use. With rows 0, 1 and 2
// filled and the text in row 1 removed, the next text goes to row 1 and the others keep their
// places.
int GameMain::CostRow(SceneObject& text) {
  for (std::size_t i = 0; i < costRows_.size(); ++i) {
    if (!costRows_[i].Alive()) {
      costRows_[i] = &text;
      return static_cast<int>(i);
    }
  }
  costRows_.emplace_back(&text);
  return static_cast<int>(costRows_.size() - 1);
}

void GameMain::RemoveTextEvent(SceneObject* temp, int duration_l) { Remove(temp, duration_l); }

void GameMain::Remove(SceneObject* temp, int duration_l) {
  engine::Engine* eng = &GetEngine();
  // The action keeps a handle instead of the raw pointer, so the object is looked up again when
  // the delay ends.
  eng->Delays().Schedule(duration_l, [eng, target = engine::Handle<SceneObject>(temp)] { eng->Destroy(target.Get()); });
}

void GameMain::startDeadCounter() { DeadCounter(); }

void GameMain::DeadCounter() {
  GetEngine().Delays().Schedule(1200, [&round = RoundOf(GetEngine())] {
    // Money is checked again after the delay, so a round whose money has risen above 0 in the
    // meantime goes on.
    if (round.uiController.Money <= 0) round.GameOver(1);
  });
}

// ---- Leaving the round ----

void GameMain::Again() {
  GetEngine().LoadScene("Game");
  MenueMain::SaveData();
}

void GameMain::ToMenue() {
  GetEngine().LoadScene("Menue");
  MenueMain::SaveData();
}
