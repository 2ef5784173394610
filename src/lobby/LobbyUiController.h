// The lobby: makes sure the player's record exists, shows the showcases of the
// kinds it sells (lobby/ShopKinds: designs and backgrounds, two items a page),
// sells items after a question, and switches effects on and off. Every change
// to the record is saved at once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/text/Language.h"
#include "lobby/Catalogue.h"
#include "persistence/RecordMembers.h"

namespace engine {
class Button;
class Image;
class Material;
class RectTransform;
class Slider;
class TextLabel;
class Toggle;
}  // namespace engine

namespace shop {
struct Kind;
}

class LobbyUiController : public engine::BehaviourOf<LobbyUiController>, public LobbyUiControllerTables {
 public:
  using ObjectRef = engine::Handle<engine::SceneObject>;
  using MaterialList = std::vector<std::shared_ptr<engine::Material>>;

  // Class constants.
  static constexpr int toLessMoneyShowPeriode = 625;
  static constexpr int payGoldShowPeriode = 625;
  static constexpr int switchToNewColorCounter = 10;

  // Where the privacy button leads: the --privacy-url flag (the session's
  // lobbyUiController.privacyUrlOverride), else the
  // preference below; with neither, it shows the game's own statement.
  static constexpr const char* privacyUrlKey = "privacyUrl";
  // Shown when the save file could not be read and a fresh record was started.
  static constexpr const char* unreadableSaveNotice =
      engine::TrLater("Your saved progress could not be read, so a new game was started.");
  static constexpr int unreadableSaveNoticePeriode = 6000;

  // Scene references and state, in declaration order.
  ObjectRef type1BigCube;
  ObjectRef type2BigCube;
  ObjectRef backgroundLocker1;
  ObjectRef backgroundLocker2;
  ObjectRef type1Cube;
  ObjectRef type2Cube;
  MaterialList materials;    // design i is materials[i]; an empty entry only as the second of a pair
  MaterialList backgrounds;  // background i is backgrounds[i]
  engine::Handle<engine::Slider> designeSelection_SL;
  engine::Handle<engine::Slider> backgroundSelection_Sl;
  engine::Handle<engine::Button> type1_B;
  engine::Handle<engine::Button> type2_B;
  engine::Handle<engine::Button> backgroundType1_B;
  engine::Handle<engine::Button> backgroundType2_B;
  engine::Handle<engine::TextLabel> gold_t;
  engine::Color currentType1Color{};
  engine::Color currentType2Color{};
  ObjectRef Locker1;
  ObjectRef Locker2;
  std::vector<std::int32_t> desingCost;
  std::vector<std::int32_t> backgroundCost;
  int CounterToNextColor = switchToNewColorCounter;
  engine::Handle<engine::TextLabel> versionText_t;
  float hue = 0.5f;
  ObjectRef buyChekPanal_o;
  engine::Handle<engine::TextLabel> buyChekPanalQuestion_t;
  engine::Handle<engine::TextLabel> buyChekPanalPrice_t;
  ObjectRef designShop_o;
  ObjectRef effectShop_o;
  ObjectRef backgroundShop_o;
  ObjectRef toLessGoldTextEvent;
  ObjectRef payGoldTextEvent;
  ObjectRef canevas;
  int toBuyedTyp = 0;

  // The lobby's own additions: best score, the unreadable-save notice, and
  // one toggle per entry of effectNames (absent entries are skipped).
  engine::Handle<engine::TextLabel> hightScore_t;
  ObjectRef saveNotice_o;
  std::vector<engine::Handle<engine::Toggle>> effectToggles;
  // The confirm panel's picture of the item and its line on gold still missing;
  // each showcase's free row, where its too-little-gold text shows.
  engine::Handle<engine::Image> buyPicture_i;
  engine::Handle<engine::TextLabel> buyMissing_t;
  engine::Handle<engine::RectTransform> designMessageRow;
  engine::Handle<engine::RectTransform> backgroundMessageRow;

  LobbyUiController();

  // Start-up and the plain buttons.
  void OpenPrivacy();
  std::string PrivacyUrl() const;

  // One kind's scene references, list and price table (`kind` is its row of
  // shop::Kinds()): the fields above where the row names them, else the
  // controller's own room for the kind.
  struct Shop {
    const shop::Kind& kind;
    ObjectRef& panel;
    MaterialList& items;
    std::vector<std::int32_t>& cost;
    engine::Handle<engine::Slider>& chooser;
    ObjectRef& preview1;
    ObjectRef& preview2;
    ObjectRef& locker1;
    ObjectRef& locker2;
    engine::Handle<engine::Button>& select1;
    engine::Handle<engine::Button>& select2;
    engine::Handle<engine::RectTransform>& messageRow;
  };
  Shop ShopOf(std::size_t kind);
  // The kinds as the record keeps them, counted by the lists of this lobby.
  std::vector<savedrecord::ItemKind> ItemKinds();

  // Every shop, by its row: what the scene's controls are bound to.
  void OpenShop(std::size_t kind);
  void CloseShop(std::size_t kind);
  void ShowPage(std::size_t kind);
  void SelectItem(std::size_t kind, int changeTo_l);
  // The shop whose panel is shown (the first row's, should there be more).
  std::optional<std::size_t> OpenKind() const;

  // Showcases.
  void LoadDesignShop();
  void DeloadDesigneShop();
  void LoadBackgroundShop();
  void DeloadBackgroundShop();
  void SwitchDesigne();
  void SwitchBackground();
  void SwitchDesigneType(int changeTo_l);
  void SwitchBackgroundType(int changeTo_l);
  engine::Color NewColor(engine::Color color_l, float hue_l);

  // Purchases and effects.
  void BuyCheckQuestion(int typ_l);
  void Unlock();
  void PLayEventAnimation(int type_l);
  void RemoveTextEvent(engine::SceneObject* temp, int duration_l);
  void Remove(engine::SceneObject* temp, int duration_l);
  void ChangeStatusOfEffect(const std::string& name_l);
  int GetIndexOfEffect(const std::string& name_l) const;
  void LoadEffectShop();
  // Sets every effect toggle to the record's state without switching anything.
  void ShowEffectStates();

  void RemapReferences(const engine::ReferenceMap& m) override;

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFixedStep() override;

 private:
  // Where a kind lives whose row names no fields of the controller.
  struct Room {
    ObjectRef panel;
    MaterialList items;
    std::vector<std::int32_t> cost;
    engine::Handle<engine::Slider> chooser;
    ObjectRef preview1, preview2, locker1, locker2;
    engine::Handle<engine::Button> select1, select2;
    engine::Handle<engine::RectTransform> messageRow;
  };

  void PaintPreview(engine::SceneObject& preview, const std::shared_ptr<engine::Material>& material, int index,
                    engine::Color& current);
  // Index of the first item of the pair that the chooser shows.
  int FirstOfPair(const engine::Handle<engine::Slider>& chooser) const;
  // The price of the item `typ_l` names in a shop (1 or 2 for a page, an effect's index), as the question and
  // the pay text show it.
  std::int32_t PriceInShop(std::size_t kind, int typ_l);
  void DressBuyQuestion(std::optional<std::size_t> kind, int offset);
  static bool Shown(const ObjectRef& o);

  std::vector<Room> rooms_;  // one per row of shop::Kinds()
  bool showSaveNotice_ = false;
};
