#include "lobby/LobbyUiController.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Announce.h"
#include "engine/platform/AudioCues.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/text/Language.h"
#include "engine/text/Text.h"
#include "engine/ui/Ui.h"
#include "persistence/MenueMain.h"
#include "round/Spoken.h"
#include "state/SessionState.h"

namespace {

// The price patterns follow the translated "Cost: ", which so never reaches a pattern.
constexpr const char* kLockerPricePattern = "### ###";
constexpr const char* kQuestionPricePattern = "### ##0";
constexpr const char* kPayPattern = "-### ##0";

// Bounds-checked element by a signed index: a bad index is a failure of the
// step that asked for it, never a read past the end.
template <class V>
auto& At(V& v, long long i) {
  if (i < 0 || static_cast<unsigned long long>(i) >= v.size()) throw std::out_of_range("index out of range");
  return v[static_cast<std::size_t>(i)];
}

Assets::OwnedFlags& Flags(std::optional<Assets::OwnedFlags>& flags) {
  if (!flags) throw std::runtime_error("the record has no owned flags");
  return *flags;
}

void Show(const engine::Handle<engine::SceneObject>& o, bool on) {
  if (o) o->SetActive(on);
}

void SetLabel(engine::SceneObject& o, const std::string& text) {
  if (engine::TextLabel* l = engine::FindTextLabel(o)) l->text = text;
}

void SetButton(const engine::Handle<engine::Button>& b, bool interactable, const char* label) {
  if (!b) return;
  b->interactable = interactable;
  SetLabel(b->GetObject(), label);
}

// A pattern's literal spaces stand in front of short numbers; a line of text reads better without them.
std::string Trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

}  // namespace

bool LobbyUiController::Shown(const ObjectRef& o) { return o && o->ActiveSelf(); }

void LobbyUiController::RemapReferences(const engine::ReferenceMap& m) {
  m.Remap(buyPicture_i);
  m.Remap(buyMissing_t);
  m.Remap(designMessageRow);
  m.Remap(backgroundMessageRow);
  m.Remap(type1BigCube);
  m.Remap(type2BigCube);
  m.Remap(backgroundLocker1);
  m.Remap(backgroundLocker2);
  m.Remap(type1Cube);
  m.Remap(type2Cube);
  m.Remap(designeSelection_SL);
  m.Remap(backgroundSelection_Sl);
  m.Remap(type1_B);
  m.Remap(type2_B);
  m.Remap(backgroundType1_B);
  m.Remap(backgroundType2_B);
  m.Remap(gold_t);
  m.Remap(Locker1);
  m.Remap(Locker2);
  m.Remap(versionText_t);
  m.Remap(buyChekPanal_o);
  m.Remap(buyChekPanalQuestion_t);
  m.Remap(buyChekPanalPrice_t);
  m.Remap(designShop_o);
  m.Remap(effectShop_o);
  m.Remap(backgroundShop_o);
  m.Remap(toLessGoldTextEvent);
  m.Remap(payGoldTextEvent);
  m.Remap(canevas);
  m.Remap(hightScore_t);
  m.Remap(saveNotice_o);
  m.Remap(effectToggles);
}

// ---- Start-up ----

void LobbyUiController::OnCreate() {
  const int designCount = static_cast<int>(materials.size());
  const int backgroundCount = static_cast<int>(backgrounds.size());
  const bool firstRun = MenueMain::EnsureRecord(designCount, backgroundCount);
  showSaveNotice_ = !firstRun && MenueMain::recoveredFromUnreadableSave;
}

void LobbyUiController::OnFirstFrame() {
  if (versionText_t) versionText_t->text = engine::Tr("version: ") + engine::AppVersion();
  if (designeSelection_SL) designeSelection_SL->SetMaxValue(static_cast<float>(materials.size() / 2) - 1.0f);
  desingCost = DesignCosts();
  backgroundCost = BackgroundCosts();

  const auto& data = MenueMain::gameData;
  if (hightScore_t && data) {
    hightScore_t->text = engine::Tr("Best: ") + Trimmed(engine::FormatNumber(data->hightScore, "### ### ##0"));
  }
  if (gold_t && data) gold_t->text = engine::FormatNumber(data->gold, "### ### ### ##0");
  ShowEffectStates();

  if (showSaveNotice_ && saveNotice_o) {
    saveNotice_o->SetActive(true);
    SetLabel(*saveNotice_o, engine::Tr(unreadableSaveNotice));
    const ObjectRef notice = saveNotice_o;
    GetEngine().Delays().Schedule(unreadableSaveNoticePeriode, [notice] { Show(notice, false); });
  }
}

std::string LobbyUiController::PrivacyUrl() const {
  const std::string& privacyUrlOverride = SessionOf(GetEngine()).lobbyUiController.privacyUrlOverride;
  if (!privacyUrlOverride.empty()) return privacyUrlOverride;
  return engine::Preferences::GetString(privacyUrlKey, "");
}

void LobbyUiController::OpenPrivacy() { engine::UrlOpener::Open(PrivacyUrl()); }

// ---- Showcases ----

LobbyUiController::Showcase LobbyUiController::Designs() {
  return {designeSelection_SL, materials, type1Cube, type2Cube, Locker1, Locker2, type1_B, type2_B, desingCost, true};
}

LobbyUiController::Showcase LobbyUiController::Backgrounds() {
  return {backgroundSelection_Sl, backgrounds,       type1BigCube,      type2BigCube,   backgroundLocker1,
          backgroundLocker2,      backgroundType1_B, backgroundType2_B, backgroundCost, false};
}

// The chooser's value picks the pair: truncated toward zero, so 1.9 is page 1.
int LobbyUiController::FirstOfPair(const engine::Handle<engine::Slider>& chooser) const {
  const float v = chooser ? chooser->Value() : 0.0f;
  const float page = std::isfinite(v) ? std::clamp(std::trunc(v), -1e6f, 1e6f) : 0.0f;
  return static_cast<int>(page) * 2;
}

void LobbyUiController::LoadDesignShop() {
  hue = 0.5f;
  Show(type1Cube, true);
  Show(type2Cube, true);
  SwitchDesigne();
}

void LobbyUiController::DeloadDesigneShop() {
  Show(type1Cube, false);
  Show(type2Cube, false);
}

void LobbyUiController::LoadBackgroundShop() {
  Show(type1BigCube, true);
  Show(type2BigCube, true);
  SwitchBackground();
}

void LobbyUiController::DeloadBackgroundShop() {
  Show(type1BigCube, false);
  Show(type2BigCube, false);
}

void LobbyUiController::SwitchDesigne() { ShowPair(Designs()); }

void LobbyUiController::SwitchBackground() { ShowPair(Backgrounds()); }

void LobbyUiController::PaintPreview(engine::SceneObject& preview, const std::shared_ptr<engine::Material>& material,
                                     int index, engine::Color& current) {
  auto* renderer = preview.GetComponent<engine::Renderer>();
  if (!renderer) throw std::runtime_error("preview " + preview.name + " has no renderer");
  renderer->SetSharedMaterial(material);
  engine::Material& own = renderer->OwnMaterial();
  own.mainTextureScale = {At(materialTillingx, index) * 5, At(materialTillingy, index)};
  current = material->color;
  current = NewColor(current, hue);
  own.color = current;
}

void LobbyUiController::ShowPair(const Showcase& s) {
  auto& data = MenueMain::gameData;
  const int first = FirstOfPair(s.chooser);
  const int second = first + 1;

  // The first item of every reachable pair exists; if it does not, the
  // operation stops here like any other failed step.
  try {
    if (!data) throw std::runtime_error("there is no game data");
    const std::shared_ptr<engine::Material>& material = At(s.items, first);
    if (!material) throw std::runtime_error("the first item of a pair has no material");
    if (s.preview1) {
      if (s.designs) {
        PaintPreview(*s.preview1, material, first, currentType1Color);
      } else if (auto* r = s.preview1->GetComponent<engine::Renderer>()) {
        r->SetSharedMaterial(material);
      }
    }
    const bool owned = At(Flags(s.designs ? data->buyedDesigns : data->buyedBackgrounds), first) != 0;
    Show(s.locker1, !owned);
    if (!owned && s.locker1)
      SetLabel(*s.locker1, engine::Tr("Cost: ") + engine::FormatNumber(At(s.cost, first), kLockerPricePattern));
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("showcase: ") + e.what());
    return;
  }

  // The second item may be missing (an odd list, or tables shorter than the
  // list): that hides its preview and is logged, and the page still works.
  try {
    Show(s.preview2, true);
    if (s.select2) s.select2->GetObject().SetActive(true);
    const std::shared_ptr<engine::Material>& material = At(s.items, second);
    auto* renderer = s.preview2 ? s.preview2->GetComponent<engine::Renderer>() : nullptr;
    if (renderer) renderer->SetSharedMaterial(material);
    if (!material) {
      Show(s.preview2, false);
      if (s.select2) s.select2->GetObject().SetActive(false);
    } else if (s.designs && s.preview2) {
      PaintPreview(*s.preview2, material, second, currentType2Color);
    }
    if (At(Flags(s.designs ? data->buyedDesigns : data->buyedBackgrounds), second) != 0) {
      Show(s.locker2, false);
    } else if (material) {
      Show(s.locker2, true);
      if (s.locker2)
        SetLabel(*s.locker2, engine::Tr("Cost: ") + engine::FormatNumber(At(s.cost, second), kLockerPricePattern));
    } else {
      Show(s.locker2, false);
    }
  } catch (const std::exception&) {
    engine::Log::Error("Error while load Typ2");
    Show(s.preview2, false);
  }

  if (s.designs) {
    SwitchDesigneType(0);
  } else {
    SwitchBackgroundType(0);
  }
}

void LobbyUiController::SwitchDesigneType(int changeTo_l) {
  if (!MenueMain::gameData) return;
  SelectType(Designs(), MenueMain::gameData->selectedMaterilaIndex, changeTo_l);
}

void LobbyUiController::SwitchBackgroundType(int changeTo_l) {
  if (!MenueMain::gameData) return;
  SelectType(Backgrounds(), MenueMain::gameData->selectedBackgroundIndex, changeTo_l);
}

void LobbyUiController::SelectType(const Showcase& s, std::int32_t& selected, int changeTo_l) {
  const int first = FirstOfPair(s.chooser);
  switch (changeTo_l) {
    case 0:
      SetButton(s.select1, selected != first, selected == first ? engine::Tr("Selected") : engine::Tr("Select"));
      SetButton(s.select2, selected != first + 1,
                selected == first + 1 ? engine::Tr("Selected") : engine::Tr("Select"));
      return;  // a refresh changes nothing, so nothing is saved
    case 1:
      selected = first;
      SetButton(s.select1, false, engine::Tr("Selected"));
      SetButton(s.select2, true, engine::Tr("Select"));
      break;
    case 2:
      selected = first + 1;
      SetButton(s.select1, true, engine::Tr("Select"));
      SetButton(s.select2, false, engine::Tr("Selected"));
      break;
    default:
      break;
  }
  MenueMain::SaveData();
}

engine::Color LobbyUiController::NewColor(engine::Color color_l, float hue_l) {
  const engine::Hsv hsv = engine::RgbToHsv(color_l);
  hue = hsv.h;
  if (hue_l == 2.0f) hue_l = hue + 0.0125f;
  if (hue_l > 1.0f) hue_l = 0.0f;
  hue = hue_l;
  return engine::HsvToRgb(hue_l, hsv.s, hsv.v);
}

void LobbyUiController::OnFixedStep() {
  if (gold_t && MenueMain::gameData) gold_t->text = engine::FormatNumber(MenueMain::gameData->gold, "### ### ### ##0");

  if (!Shown(type1Cube)) return;
  if (--CounterToNextColor != 0) return;
  CounterToNextColor = switchToNewColorCounter;
  auto paint = [](const ObjectRef& preview, engine::Color c) {
    if (auto* r = preview->GetComponent<engine::Renderer>()) r->OwnMaterial().color = c;
  };
  currentType1Color = NewColor(currentType1Color, 2);
  paint(type1Cube, currentType1Color);
  if (Shown(type2Cube)) {
    currentType2Color = NewColor(currentType2Color, 2);
    paint(type2Cube, currentType2Color);
  }
}

// ---- Purchases and effects ----

void LobbyUiController::BuyCheckQuestion(int typ_l) {
  toBuyedTyp = typ_l;
  Show(buyChekPanal_o, true);

  const bool designShop = Shown(designShop_o);
  const bool effectShop = Shown(effectShop_o);
  const bool backgroundShop = Shown(backgroundShop_o);
  const int k = typ_l == 2 ? 2 : 1;  // items are numbered from 1 for the player
  const int offset = typ_l == 2 ? 1 : 0;
  try {
    std::string rest;
    if (designShop) {
      rest = engine::PlainInteger(static_cast<std::int64_t>(FirstOfPair(designeSelection_SL)) + k);
    } else if (effectShop) {
      rest = engine::Tr(At(effectNames, typ_l));
    } else {
      rest = engine::PlainInteger(static_cast<std::int64_t>(FirstOfPair(backgroundSelection_Sl)) + k);
    }
    const char* question = designShop   ? engine::Tr("Do you really want to buy Desing_{0}?")
                           : effectShop ? engine::Tr("Do you really want to buy the effect {0}?")
                                        : engine::Tr("Do you really want to buy background {0}?");
    if (buyChekPanalQuestion_t) buyChekPanalQuestion_t->text = engine::Fill(question, rest);

    // A later open shop overrides an earlier one; with no shop open the price stays as it was.
    auto showPrice = [&](std::int32_t price) {
      if (buyChekPanalPrice_t)
        buyChekPanalPrice_t->text = engine::Tr("Cost: ") + engine::FormatNumber(price, kQuestionPricePattern);
    };
    if (designShop) showPrice(At(desingCost, FirstOfPair(designeSelection_SL) + offset));
    if (effectShop) showPrice(At(effectCost, typ_l));
    if (backgroundShop) showPrice(At(backgroundCost, FirstOfPair(backgroundSelection_Sl) + offset));
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("buy question: ") + e.what());
  }
  DressBuyQuestion(designShop, backgroundShop, offset);
}

void LobbyUiController::DressBuyQuestion(bool designShop, bool backgroundShop, int offset) {
  // What is being bought, as its showcase shows it, and how much gold is still missing.
  std::shared_ptr<engine::Material> item;
  std::int64_t price = -1;
  const int index = FirstOfPair(designShop ? designeSelection_SL : backgroundSelection_Sl) + offset;
  const MaterialList& list = designShop ? materials : backgrounds;
  const std::vector<std::int32_t>& costs = designShop ? desingCost : backgroundCost;
  if ((designShop || backgroundShop) && index >= 0) {
    const auto i = static_cast<std::size_t>(index);
    if (i < list.size()) item = list[i];
    if (i < costs.size()) price = costs[i];
  }
  if (engine::Image* picture = buyPicture_i.Get()) {
    picture->GetObject().SetActive(item != nullptr);
    if (item) {
      picture->texture = item->texture;
      picture->color = {item->color.r, item->color.g, item->color.b, 1};
    }
  }
  if (engine::TextLabel* missing = buyMissing_t.Get()) {
    const std::int64_t gold = MenueMain::gameData ? MenueMain::gameData->gold : 0;
    const bool owned = [&] {
      if (!MenueMain::gameData || index < 0) return false;
      const auto& flags = designShop ? MenueMain::gameData->buyedDesigns : MenueMain::gameData->buyedBackgrounds;
      return flags && static_cast<std::size_t>(index) < flags->size() && (*flags)[static_cast<std::size_t>(index)] != 0;
    }();
    const bool short_ = price > gold && !owned;
    missing->GetObject().SetActive(short_);
    if (short_) {
      std::string amount = engine::FormatNumber(price - gold, "### ### ##0");
      amount.erase(0, amount.find_first_not_of(' '));
      missing->text = engine::Fill(engine::Tr("You need {0} more gold"), amount);
    }
  }
}

void LobbyUiController::Unlock() {
  auto& data = MenueMain::gameData;
  if (!data) return;
  const bool designShop = Shown(designShop_o);
  if (!designShop && !Shown(backgroundShop_o)) {
    // Effects are switched, not bought: confirming here only saves.
    MenueMain::SaveData();
    return;
  }
  if (toBuyedTyp != 1 && toBuyedTyp != 2) {
    // Nothing is pending (the panel was confirmed twice): nothing to buy.
    toBuyedTyp = 0;
    MenueMain::SaveData();
    return;
  }

  const int index = FirstOfPair(designShop ? designeSelection_SL : backgroundSelection_Sl) + (toBuyedTyp == 2 ? 1 : 0);
  try {
    std::uint8_t& owned = At(Flags(designShop ? data->buyedDesigns : data->buyedBackgrounds), index);
    const std::int32_t price = At(designShop ? desingCost : backgroundCost, index);
    if (owned != 0) {
      // Already the player's: a second purchase would only take the gold again.
    } else if (data->gold < price) {
      PLayEventAnimation(0);
    } else {
      owned = 1;
      const ObjectRef& locker =
          toBuyedTyp == 1 ? (designShop ? Locker1 : backgroundLocker1) : (designShop ? Locker2 : backgroundLocker2);
      Show(locker, false);
      data->gold -= price;
      engine::AudioCues::Post("reward");
      PLayEventAnimation(1);
      engine::announce::Say(spoken::Purchase(price, data->gold));
    }
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("purchase: ") + e.what());
    return;
  }
  toBuyedTyp = 0;
  MenueMain::SaveData();
}

void LobbyUiController::PLayEventAnimation(int type_l) {
  if (!canevas) return;
  ObjectRef templ;
  std::string payText;
  engine::Vec2 at{};
  int duration = 0;
  if (type_l == 0) {
    templ = toLessGoldTextEvent;
    duration = toLessMoneyShowPeriode;
  } else if (type_l == 1) {
    templ = payGoldTextEvent;
    duration = payGoldShowPeriode;
    at = {623, 377};
    const int offset = toBuyedTyp == 2 ? 1 : 0;
    std::int32_t price = 0;
    try {
      if (Shown(designShop_o)) price = At(desingCost, FirstOfPair(designeSelection_SL) + offset);
      if (Shown(effectShop_o)) price = At(effectCost, toBuyedTyp);
      if (Shown(backgroundShop_o)) price = At(backgroundCost, FirstOfPair(backgroundSelection_Sl) + offset);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("pay text: ") + e.what());
      return;
    }
    payText = engine::FormatNumber(price, kPayPattern);
  } else {
    return;
  }
  if (!templ) return;

  engine::SceneObject* clone = GetEngine().Instantiate(*templ);
  if (type_l == 1) {
    if (auto* label = clone->GetComponent<engine::TextLabel>()) label->text = payText;
  }
  clone->GetTransform().SetParent(&canevas->GetTransform(), true);
  if (auto* rect = clone->GetComponent<engine::RectTransform>()) {
    // Anchored on the open showcase's message row, clear of its controls; the
    // anchored position stays as given.
    const engine::RectTransform* row =
        type_l != 0 ? nullptr : (Shown(designShop_o) ? designMessageRow : backgroundMessageRow).Get();
    const engine::Canvas* canvas = canevas->GetComponent<engine::Canvas>();
    if (row && canvas && (Shown(designShop_o) || Shown(backgroundShop_o))) {
      engine::Vec2 centre, size;
      row->CanvasRect(centre, size);
      const engine::Vec2 room = canvas->CurrentSize();
      const engine::Vec3 origin = canevas->GetTransform().Position();
      if (room.x > 0 && room.y > 0) {
        const engine::Vec2 a{(centre.x - origin.x - at.x) / room.x + 0.5f,
                             (centre.y - origin.y - at.y) / room.y + 0.5f};
        rect->anchorMin = a;
        rect->anchorMax = a;
      }
    }
    rect->SetAnchoredPosition(at);
  }
  RemoveTextEvent(clone, duration);
}

void LobbyUiController::RemoveTextEvent(engine::SceneObject* temp, int duration_l) { Remove(temp, duration_l); }

void LobbyUiController::Remove(engine::SceneObject* temp, int duration_l) {
  const engine::Handle<engine::SceneObject> target = temp;
  engine::Engine* engine = &GetEngine();
  engine->Delays().Schedule(duration_l, [target, engine] {
    if (target) engine->Destroy(target.Get());
  });
}

void LobbyUiController::ChangeStatusOfEffect(const std::string& name_l) {
  auto& data = MenueMain::gameData;
  if (!data) return;
  if (!data->activetedEffects) data->activetedEffects.emplace();
  Assets::StringList& effects = *data->activetedEffects;
  if (effects.Contains(name_l)) {
    effects.Remove(name_l);
  } else {
    effects.Add(name_l);
  }
  MenueMain::SaveData();
}

int LobbyUiController::GetIndexOfEffect(const std::string& name_l) const {
  const auto it = std::find(effectNames.begin(), effectNames.end(), name_l);
  return it == effectNames.end() ? -1 : static_cast<int>(it - effectNames.begin());
}

void LobbyUiController::LoadEffectShop() {}

void LobbyUiController::ShowEffectStates() {
  const auto& data = MenueMain::gameData;
  for (std::size_t i = 0; i < effectToggles.size() && i < effectNames.size(); ++i) {
    if (!effectToggles[i]) continue;
    const bool on = data && data->activetedEffects && data->activetedEffects->Contains(effectNames[i]);
    effectToggles[i]->SetIsOnWithoutNotify(on);
  }
}
