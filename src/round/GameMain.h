// The round controller: round set-up, the colour walk, the light dressing,
// the end of a round, and the per-frame loop that draws, sizes, drops and
// pays for blocks. The round's shared fields live in the engine's RoundState
// (RoundOf(GetEngine()).gameMain), put back by each round's set-up.
#pragma once
#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Input.h"
#include "engine/text/Language.h"
#include "persistence/RecordMembers.h"
#include "state/RoundState.h"

namespace Assets {
class GameDatas;
}

namespace engine {
class Light;
class Camera;
class Material;
class Renderer;
}  // namespace engine

class GameMain : public engine::BehaviourOf<GameMain> {
 public:
  using ObjectRef = engine::Handle<engine::SceneObject>;

  // Class constants.
  static constexpr int startMoney = 1000;
  static constexpr double extraCost = 25;
  static constexpr int payMoneyShowPeriode = 650;
  static constexpr int costProMeter = 10;
  static constexpr float divider = 2;

  static constexpr const std::array<std::string, 2>& deadMessages = RoundState::deadMessages;
  static constexpr const std::string& giveUpMessage = RoundState::giveUpMessage;

  // Scene references and run state, in declaration order.
  ObjectRef mainCube_o;
  ObjectRef currentCube_o;
  ObjectRef originalWood_o;
  ObjectRef canvas_o;
  ObjectRef hightscore_o;
  engine::Handle<engine::Light> mainLight;
  engine::Touch touch{};
  float startPosition = -2000;
  float endPosition = -2000;
  engine::Handle<engine::Camera> mainCamera;
  ObjectRef base_o;
  ObjectRef textEventMinus_o;
  engine::Color currentCubeColor{};
  std::vector<std::shared_ptr<engine::Material>> materials;
  std::vector<std::shared_ptr<engine::Material>> backgrounds;
  bool plusOnColor = false;
  engine::Handle<engine::Renderer> background_rend;
  ObjectRef MeterText;
  engine::Random random;

  // Presentation reads these; the rules never do.
  int thrownAway = 0;        // blocks let go without width (a tap, a drag to the left)
  bool moneyCapped = false;  // the block in hand was cut to what the money pays for

  GameMain();
  GameMain(const GameMain&) = default;

  void SetStandard();
  void NewColor(bool randHueValue_l);
  void ActivateEffectsForGame();

  void PlayPayEventAnimation();
  void RemoveTextEvent(engine::SceneObject* temp, int duration_l);
  void Remove(engine::SceneObject* temp, int duration_l);
  void startDeadCounter();
  void DeadCounter();

  // Bound to the lost popup's two buttons.
  void Again();
  void ToMenue();

  void RemapReferences(const engine::ReferenceMap& m) override;

  // The record a round plays with: MenueMain::gameData, or, when the round
  // starts without the lobby, the stored record or a fresh first-run one
  // with these kinds.
  static Assets::GameDatas& RoundRecord(std::span<const savedrecord::ItemKind> kinds);

  // Design and background in use: the record's indices, or 0 when they lie
  // outside this scene's lists.
  int DesignIndex() const;
  int BackgroundIndex() const;

 protected:
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  void AdvanceMeterSign();
  float WorldX(engine::Vec2 screenPoint) const;
  void MakeBlock(engine::Vec2 pointer);
  void SizeBlock(engine::Vec2 pointer);
  void DropBlock();
  void CancelBlock();
  int CostRow(engine::SceneObject& text);

  // Hue 0 and hue 1 are the same red, so the colour alone cannot tell on which
  // side of the wheel the walk stands; this remembers the hue last written.
  float lastHue = -1;
  // The meter sign's text as last read back into a number, and that number.
  std::string meterText_, meterUnit_;
  double meterShown_ = 0;
  bool missShown = false;
  // A press that began on a control stays the control's until it is let go,
  // also in its last frame, when the control has already taken the release.
  bool pressOnControl_ = false;
  // Cost texts still showing, by their row under the money: quick drops stack them.
  std::vector<ObjectRef> costRows_;
};
