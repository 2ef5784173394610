/*
 * Runs the lobby: pages through the shops, sells and selects items, switches effects and stores
 * the changes in the shared record. shop::Kinds() describes the goods, and ShopOf turns a kind's
 * index into one set of references, so designs and backgrounds share the same code. The chooser's
 * position gives the pair of items in view. BuyCheckQuestion leaves the pending choice in
 * toBuyedTyp, and Unlock uses it up. OnCreate asks for the record before OnFirstFrame draws from
 * it.
 */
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
#include "lobby/ShopKinds.h"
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
  // The methods that look up items, flags or prices catch this exception and log it, so a short
  // table ends one step and not the lobby.
  if (i < 0 || static_cast<unsigned long long>(i) >= v.size()) throw std::out_of_range("index out of range");
  return v[static_cast<std::size_t>(i)];
}

Assets::OwnedFlags& Flags(std::optional<Assets::OwnedFlags>& flags) {
  // Throwing sends a record without flags down the same logged path as a bad index.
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
  // "   1 250" becomes "1 250". Text made only of spaces becomes empty, because erase then takes
  // the whole string.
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
  // Kinds without members of their own in this class keep their references in rooms_, so those
  // need the same treatment.
  for (Room& r : rooms_) {
    m.Remap(r.panel);
    m.Remap(r.chooser);
    m.Remap(r.preview1);
    m.Remap(r.preview2);
    m.Remap(r.locker1);
    m.Remap(r.locker2);
    m.Remap(r.select1);
    m.Remap(r.select2);
    m.Remap(r.messageRow);
  }
}

// ---- Start-up ----

LobbyUiController::LobbyUiController() : rooms_(shop::Kinds().size()) {}

// kind must be an index into shop::Kinds(), for which the constructor made one room each. The
// result refers to this object's data and must not outlive it.
LobbyUiController::Shop LobbyUiController::ShopOf(std::size_t kind) {
  const shop::Kind& k = shop::Kinds()[kind];
  Room& room = rooms_.at(kind);
  // A kind that names a member of this class gets that member, and otherwise the matching part of
  // its room. It returns a reference, so writing to a Shop's cost changes the real list.
  auto at = [this](auto field, auto& own) -> auto& { return field ? this->*field : own; };
  const shop::Fields& f = k.fields;
  return {k,
          at(f.panel, room.panel),
          at(f.items, room.items),
          at(f.cost, room.cost),
          at(f.chooser, room.chooser),
          at(f.preview1, room.preview1),
          at(f.preview2, room.preview2),
          at(f.locker1, room.locker1),
          at(f.locker2, room.locker2),
          at(f.select1, room.select1),
          at(f.select2, room.select2),
          at(f.messageRow, room.messageRow)};
}

std::vector<savedrecord::ItemKind> LobbyUiController::ItemKinds() {
  std::vector<savedrecord::ItemKind> kinds;
  for (std::size_t i = 0; i < shop::Kinds().size(); ++i) {
    const shop::Kind& k = shop::Kinds()[i];
    // Only kinds with both an owned list and a selected index are reported to the record; the
    // others have nothing to store there.
    if (k.owned && k.selected) kinds.push_back({k.owned, k.selected, static_cast<int>(ShopOf(i).items.size())});
  }
  return kinds;
}

void LobbyUiController::OnCreate() {
  const bool firstRun = MenueMain::EnsureRecord(ItemKinds());
  // The flag is read after EnsureRecord has run and kept until OnFirstFrame can show the notice. A
  // first run shows none.
  showSaveNotice_ = !firstRun && MenueMain::recoveredFromUnreadableSave;
}

void LobbyUiController::OnFirstFrame() {
  if (versionText_t) versionText_t->text = engine::Tr("version: ") + engine::AppVersion();
  for (std::size_t i = 0; i < shop::Kinds().size(); ++i) {
    // Seven items make 7 / 2 = 3 pairs, so the chooser ends at 2 and reaches items 0 to 5. The
    // subtraction is done in float, so an empty list gives -1 and not a huge unsigned number.
    if (shop::Kinds()[i].style != shop::Style::Pages) continue;
    const Shop s = ShopOf(i);
    // The last whole pair: with an odd count the last item is never shown.
    if (s.chooser) s.chooser->SetMaxValue(static_cast<float>(s.items.size() / 2) - 1.0f);
    // The prices have to be in place before a page or a purchase looks one up.
    s.cost = s.kind.prices();
  }

  const auto& data = MenueMain::gameData;
  if (hightScore_t && data) {
    hightScore_t->text = engine::Tr("Best: ") + Trimmed(engine::FormatNumber(data->hightScore, "### ### ##0"));
  }
  if (gold_t && data) gold_t->text = engine::FormatNumber(data->gold, "### ### ### ##0");
  ShowEffectStates();

  if (showSaveNotice_ && saveNotice_o) {
    saveNotice_o->SetActive(true);
    SetLabel(*saveNotice_o, engine::Tr(unreadableSaveNotice));
    // The delayed call holds a handle of its own, and Show tests it, so the notice may be gone by
    // then.
    const ObjectRef notice = saveNotice_o;
    GetEngine().Delays().Schedule(unreadableSaveNoticePeriode, [notice] { Show(notice, false); });
  }
}

std::string LobbyUiController::PrivacyUrl() const {
  // A value set in the session wins over the stored preference.
  const std::string& privacyUrlOverride = SessionOf(GetEngine()).lobbyUiController.privacyUrlOverride;
  if (!privacyUrlOverride.empty()) return privacyUrlOverride;
  return engine::Preferences::GetString(privacyUrlKey, "");
}

void LobbyUiController::OpenPrivacy() { engine::UrlOpener::Open(PrivacyUrl()); }

// ---- Showcases ----

// The chooser's value picks the pair: truncated toward zero, so 1.9 is page 1.
int LobbyUiController::FirstOfPair(const engine::Handle<engine::Slider>& chooser) const {
  const float v = chooser ? chooser->Value() : 0.0f;
  // A float outside int's range must not be cast, so the value is limited first and a NaN or
  // infinity becomes page 0. A value of 2.7 gives page 2 and item 4. A negative value gives a
  // negative index, which At refuses.
  const float page = std::isfinite(v) ? std::clamp(std::trunc(v), -1e6f, 1e6f) : 0.0f;
  return static_cast<int>(page) * 2;
}

// The first kind whose panel is shown wins, so the order of shop::Kinds() decides if two are open.
// Purchases rely on this to know what is being sold.
std::optional<std::size_t> LobbyUiController::OpenKind() const {
  for (std::size_t i = 0; i < shop::Kinds().size(); ++i) {
    const shop::Field<ObjectRef> panel = shop::Kinds()[i].fields.panel;
    if (Shown(panel ? this->*panel : rooms_.at(i).panel)) return i;
  }
  return std::nullopt;
}

void LobbyUiController::OpenShop(std::size_t kind) {
  const Shop s = ShopOf(kind);
  // A shop of switches has no pages or previews, so refreshing the toggles is all it needs.
  if (s.kind.style == shop::Style::Switches) {
    LoadEffectShop();
    ShowEffectStates();
    return;
  }
  // Painted previews start from this hue on each opening, because PaintPreview takes its hue from
  // the member.
  if (s.kind.look.painted) hue = 0.5f;
  // The previews are switched on before ShowPage, which may hide the second again and does not
  // switch on the first.
  Show(s.preview1, true);
  Show(s.preview2, true);
  ShowPage(kind);
}

void LobbyUiController::CloseShop(std::size_t kind) {
  const Shop s = ShopOf(kind);
  if (s.kind.style != shop::Style::Pages) return;
  Show(s.preview1, false);
  Show(s.preview2, false);
}

void LobbyUiController::LoadDesignShop() { OpenShop(shop::kDesigns); }

void LobbyUiController::DeloadDesigneShop() { CloseShop(shop::kDesigns); }

void LobbyUiController::LoadBackgroundShop() { OpenShop(shop::kBackgrounds); }

void LobbyUiController::DeloadBackgroundShop() { CloseShop(shop::kBackgrounds); }

void LobbyUiController::SwitchDesigne() { ShowPage(shop::kDesigns); }

void LobbyUiController::SwitchBackground() { ShowPage(shop::kBackgrounds); }

void LobbyUiController::PaintPreview(engine::SceneObject& preview, const std::shared_ptr<engine::Material>& material,
                                     int index, engine::Color& current) {
  auto* renderer = preview.GetComponent<engine::Renderer>();
  if (!renderer) throw std::runtime_error("preview " + preview.name + " has no renderer");
  // The shared material goes in first. Tiling and colour are then written to what OwnMaterial
  // returns and not to the shop's list entry.
  renderer->SetSharedMaterial(material);
  engine::Material& own = renderer->OwnMaterial();
  // Design 4 has 0.5 in both tables, which gives 2.5 across and 0.5 up.
  own.mainTextureScale = {At(materialTillingx, index) * 5, At(materialTillingy, index)};
  // current is one of the two colour members, so OnFixedStep carries on from what is painted here.
  // Saturation and brightness come from the material, the hue from the member.
  current = material->color;
  current = NewColor(current, hue);
  own.color = current;
}

// Draws the pair the chooser points at. A failure with the first item ends the method before the
// buttons are refreshed; a failure with the second still reaches that refresh.
void LobbyUiController::ShowPage(std::size_t kind) {
  const Shop s = ShopOf(kind);
  if (s.kind.style != shop::Style::Pages) return;
  auto& data = MenueMain::gameData;
  const bool painted = s.kind.look.painted;
  const int first = FirstOfPair(s.chooser);
  const int second = first + 1;

  // The first item of every reachable pair exists; if it does not, the
  // operation stops here like any other failed step.
  try {
    if (!data) throw std::runtime_error("there is no game data");
    const std::shared_ptr<engine::Material>& material = At(s.items, first);
    if (!material) throw std::runtime_error("the first item of a pair has no material");
    if (s.preview1) {
      if (painted) {
        PaintPreview(*s.preview1, material, first, currentType1Color);
      } else if (auto* r = s.preview1->GetComponent<engine::Renderer>()) {
        r->SetSharedMaterial(material);
      }
    }
    // kind.owned is a pointer to a member of the record, so this one line serves each kind. A flag
    // list shorter than the items throws here.
    const bool owned = At(Flags((*data).*s.kind.owned), first) != 0;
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
    // The page before may have hidden the second preview and its button, so both come back before
    // the item is looked up.
    Show(s.preview2, true);
    if (s.select2) s.select2->GetObject().SetActive(true);
    // An index past the list throws and is caught below. An entry that exists but is empty is
    // handled here by hiding the preview and the button.
    const std::shared_ptr<engine::Material>& material = At(s.items, second);
    auto* renderer = s.preview2 ? s.preview2->GetComponent<engine::Renderer>() : nullptr;
    if (renderer) renderer->SetSharedMaterial(material);
    if (!material) {
      Show(s.preview2, false);
      if (s.select2) s.select2->GetObject().SetActive(false);
    } else if (painted && s.preview2) {
      PaintPreview(*s.preview2, material, second, currentType2Color);
    }
    // data needs no new test, since the first block has already returned when it is null.
    if (At(Flags((*data).*s.kind.owned), second) != 0) {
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

  // Type 0 only redraws the two buttons for the new pair and saves nothing.
  SelectItem(kind, 0);
}

void LobbyUiController::SwitchDesigneType(int changeTo_l) { SelectItem(shop::kDesigns, changeTo_l); }

void LobbyUiController::SwitchBackgroundType(int changeTo_l) { SelectItem(shop::kBackgrounds, changeTo_l); }

// Type 0 refreshes the buttons, 1 selects the first item of the pair and 2 the second. Another
// value changes no selection but still saves.
void LobbyUiController::SelectItem(std::size_t kind, int changeTo_l) {
  if (!MenueMain::gameData) return;
  const Shop s = ShopOf(kind);
  if (!s.kind.selected) return;
  // A reference into the record, so assigning to it is the selection itself.
  std::int32_t& selected = (*MenueMain::gameData).*s.kind.selected;
  const int first = FirstOfPair(s.chooser);
  switch (changeTo_l) {
    case 0:
      // The selected item's button is the disabled one. On page 1 with item 3 selected, the first
      // button offers item 2 and the second reads as selected.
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

// Replaces a colour's hue and keeps its saturation and brightness. It also leaves the hue it used
// in the member, so the next page is painted from there and does not jump back.
engine::Color LobbyUiController::NewColor(engine::Color color_l, float hue_l) {
  const engine::Hsv hsv = engine::RgbToHsv(color_l);
  hue = hsv.h;
  // 2 lies outside the hue range and asks for one step on from the colour's own hue, such as 0.5
  // to 0.5125. A full round takes about 80 steps.
  if (hue_l == 2.0f) hue_l = hue + 0.0125f;
  // Tested after the step so that it catches a hue that has just passed 1: 0.995 goes to 1.0075
  // and restarts at 0.
  if (hue_l > 1.0f) hue_l = 0.0f;
  hue = hue_l;
  return engine::HsvToRgb(hue_l, hsv.s, hsv.v);
}

void LobbyUiController::OnFixedStep() {
  // Redrawing the gold on each step is what makes a purchase visible, as Unlock does not write
  // this label.
  if (gold_t && MenueMain::gameData) gold_t->text = engine::FormatNumber(MenueMain::gameData->gold, "### ### ### ##0");

  // The painted previews walk along the hue while the first is shown; hidden, the count stands still.
  for (std::size_t i = 0; i < shop::Kinds().size(); ++i) {
    if (!shop::Kinds()[i].look.painted) continue;
    const Shop s = ShopOf(i);
    if (!Shown(s.preview1)) continue;
    // The counter acts only on reaching exactly 0, so it must be refilled at once; left alone it
    // would run on below zero and the colours would stop.
    if (--CounterToNextColor != 0) continue;
    CounterToNextColor = switchToNewColorCounter;
    auto paint = [](const ObjectRef& preview, engine::Color c) {
      if (auto* r = preview->GetComponent<engine::Renderer>()) r->OwnMaterial().color = c;
    };
    currentType1Color = NewColor(currentType1Color, 2);
    paint(s.preview1, currentType1Color);
    // The second preview steps from its own colour, and only while it is shown.
    if (Shown(s.preview2)) {
      currentType2Color = NewColor(currentType2Color, 2);
      paint(s.preview2, currentType2Color);
    }
  }
}

// ---- Purchases and effects ----

std::int32_t LobbyUiController::PriceInShop(std::size_t kind, int typ_l) {
  const Shop s = ShopOf(kind);
  // typ_l means two things: for switches it is an index into the named prices, for pages 2 is the
  // second item of the pair and any other value the first. With the chooser on 1, type 2 gives the
  // price of item 3.
  if (s.kind.style == shop::Style::Switches) return At(*s.kind.namedPrices, typ_l);
  return At(s.cost, FirstOfPair(s.chooser) + (typ_l == 2 ? 1 : 0));
}

void LobbyUiController::BuyCheckQuestion(int typ_l) {
  // Kept until Unlock reads it when the purchase is confirmed.
  toBuyedTyp = typ_l;
  Show(buyChekPanal_o, true);

  const std::optional<std::size_t> open = OpenKind();
  // On page 1 the second item has index 2 + 1 = 3 and is called number 4 in the question.
  const int offset = typ_l == 2 ? 1 : 0;
  if (open) {
    const Shop s = ShopOf(*open);
    try {
      // Items are numbered from 1 for the player; effects go by their names.
      const std::string rest =
          s.kind.style == shop::Style::Switches
              ? std::string(engine::Tr(At(*s.kind.names, typ_l)))
              : engine::PlainInteger(static_cast<std::int64_t>(FirstOfPair(s.chooser)) + offset + 1);
      if (buyChekPanalQuestion_t) buyChekPanalQuestion_t->text = engine::Fill(engine::Tr(s.kind.question), rest);
      // The text shown after paying takes its price from the same method, so the two agree.
      const std::int32_t price = PriceInShop(*open, typ_l);
      if (buyChekPanalPrice_t)
        buyChekPanalPrice_t->text = engine::Tr("Cost: ") + engine::FormatNumber(price, kQuestionPricePattern);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("buy question: ") + e.what());
    }
  }
  // Called even with no shop open, so the picture and the missing-gold line of an earlier question
  // are hidden.
  DressBuyQuestion(open, offset);
}

void LobbyUiController::DressBuyQuestion(std::optional<std::size_t> kind, int offset) {
  // What is being bought, as its showcase shows it, and how much gold is still missing.
  std::shared_ptr<engine::Material> item;
  // Stays -1 when no price is found, which a gold balance of zero or more always covers, so no
  // missing amount is shown.
  std::int64_t price = -1;
  int index = -1;
  const Assets::GameDatas* data = MenueMain::gameData.get();
  const std::optional<Assets::OwnedFlags>* flags = nullptr;
  // Switches keep the defaults above, which leaves the picture and the missing-gold line hidden.
  if (kind && shop::Kinds()[*kind].style == shop::Style::Pages) {
    const Shop s = ShopOf(*kind);
    index = FirstOfPair(s.chooser) + offset;
    if (index >= 0) {
      const auto i = static_cast<std::size_t>(index);
      // The bounds are tested here and not through At, because a missing entry should only leave
      // its default in place.
      if (i < s.items.size()) item = s.items[i];
      if (i < s.cost.size()) price = s.cost[i];
    }
    if (data) flags = &((*data).*s.kind.owned);
  }
  if (engine::Image* picture = buyPicture_i.Get()) {
    picture->GetObject().SetActive(item != nullptr);
    if (item) {
      picture->texture = item->texture;
      // The picture is drawn opaque whatever alpha the material has.
      picture->color = {item->color.r, item->color.g, item->color.b, 1};
    }
  }
  if (engine::TextLabel* missing = buyMissing_t.Get()) {
    const std::int64_t gold = data ? data->gold : 0;
    // The pointer, the optional and the index are each tested before the flag is read; if one
    // fails, the item counts as not owned.
    const bool owned = flags && *flags && index >= 0 && static_cast<std::size_t>(index) < (*flags)->size() &&
                       (**flags)[static_cast<std::size_t>(index)] != 0;
    // With a price of 1200 and 900 gold the line asks for 300 more. An owned item is never short.
    const bool short_ = price > gold && !owned;
    missing->GetObject().SetActive(short_);
    if (short_) {
      std::string amount = engine::FormatNumber(price - gold, "### ### ##0");
      amount.erase(0, amount.find_first_not_of(' '));
      missing->text = engine::Fill(engine::Tr("You need {0} more gold"), amount);
    }
  }
}

// Buys the pending item of the shop that is open at the moment of confirming. The flag and the
// gold change together in memory, and one save at the end covers both.
void LobbyUiController::Unlock() {
  auto& data = MenueMain::gameData;
  if (!data) return;
  const std::optional<std::size_t> open = OpenKind();
  if (!open || shop::Kinds()[*open].style != shop::Style::Pages) {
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

  const Shop s = ShopOf(*open);
  const int index = FirstOfPair(s.chooser) + (toBuyedTyp == 2 ? 1 : 0);
  try {
    // Both lookups come before any change, so a bad index throws while the flag and the gold are
    // still untouched.
    std::uint8_t& owned = At(Flags((*data).*s.kind.owned), index);
    const std::int32_t price = At(s.cost, index);
    if (owned != 0) {
      // Already the player's: a second purchase would only take the gold again.
    } else if (data->gold < price) {
      // Reached only with less gold than the price: exactly 1200 for a price of 1200 buys the item
      // and leaves 0.
      PLayEventAnimation(0);
    } else {
      owned = 1;
      Show(toBuyedTyp == 1 ? s.locker1 : s.locker2, false);
      data->gold -= price;
      engine::AudioCues::Post("reward");
      // This reads toBuyedTyp to find the price it displays, so the field may be cleared only
      // afterwards.
      PLayEventAnimation(1);
      engine::announce::Say(spoken::Purchase(price, data->gold));
    }
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("purchase: ") + e.what());
    return;
  }
  // With the choice cleared, a second confirmation finds nothing to buy.
  toBuyedTyp = 0;
  MenueMain::SaveData();
}

// Type 0 shows that the gold is too little, type 1 shows the price paid, and other values do
// nothing. The text is a copy of a template placed on the canvas and removed after its period.
void LobbyUiController::PLayEventAnimation(int type_l) {
  if (!canevas) return;
  const std::optional<std::size_t> open = OpenKind();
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
    std::int32_t price = 0;
    try {
      if (open) price = PriceInShop(*open, toBuyedTyp);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("pay text: ") + e.what());
      // Without a price there is nothing to show, and the purchase itself goes on.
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
  // The copy joins the canvas before it is placed, because its anchors are fractions of the
  // canvas's size.
  clone->GetTransform().SetParent(&canevas->GetTransform(), true);
  if (auto* rect = clone->GetComponent<engine::RectTransform>()) {
    // Anchored on the open showcase's message row, clear of its controls; the
    // anchored position stays as given.
    const engine::RectTransform* row = type_l == 0 && open ? ShopOf(*open).messageRow.Get() : nullptr;
    const engine::Canvas* canvas = canevas->GetComponent<engine::Canvas>();
    if (row && canvas) {
      engine::Vec2 centre, size;
      row->CanvasRect(centre, size);
      const engine::Vec2 room = canvas->CurrentSize();
      const engine::Vec3 origin = canevas->GetTransform().Position();
      // A canvas without a size would cause a division by zero, so the template's anchors stay.
      if (room.x > 0 && room.y > 0) {
        // Turns the row's centre into a fraction of the canvas, counted from its middle: 160 to
        // the right on a width of 800 gives 160 / 800 + 0.5 = 0.7. Subtracting the offset first
        // cancels the one applied below.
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
  // A handle shows whether the object still exists when the delay ends, so a text that is already
  // gone is left alone. The task captures the engine and not this controller.
  const engine::Handle<engine::SceneObject> target = temp;
  engine::Engine* engine = &GetEngine();
  engine->Delays().Schedule(duration_l, [target, engine] {
    if (target) engine->Destroy(target.Get());
  });
}

void LobbyUiController::ChangeStatusOfEffect(const std::string& name_l) {
  auto& data = MenueMain::gameData;
  if (!data) return;
  // A record without a list gets an empty one, so the first effect can be added.
  if (!data->activetedEffects) data->activetedEffects.emplace();
  Assets::StringList& effects = *data->activetedEffects;
  // A name is added only when it is absent, so repeated calls switch the effect on and off in
  // turn.
  if (effects.Contains(name_l)) {
    effects.Remove(name_l);
  } else {
    effects.Add(name_l);
  }
  MenueMain::SaveData();
}

// Gives -1 for a name not on the list, which At would refuse as an index.
int LobbyUiController::GetIndexOfEffect(const std::string& name_l) const {
  const auto it = std::find(effectNames.begin(), effectNames.end(), name_l);
  return it == effectNames.end() ? -1 : static_cast<int>(it - effectNames.begin());
}

void LobbyUiController::LoadEffectShop() {}

void LobbyUiController::ShowEffectStates() {
  const auto& data = MenueMain::gameData;
  // Stops at the shorter of the two lists, so a toggle without a name keeps its state.
  for (std::size_t i = 0; i < effectToggles.size() && i < effectNames.size(); ++i) {
    if (!effectToggles[i]) continue;
    const bool on = data && data->activetedEffects && data->activetedEffects->Contains(effectNames[i]);
    // Set without a notification, so drawing the stored state is not reported as a change.
    effectToggles[i]->SetIsOnWithoutNotify(on);
  }
}
