// Teaching the gesture. Until the player has landed a few blocks (counted in
// the preferences, across rounds and runs) a hand drags to the right above the
// tower with one line of text; it steps aside while a block is being drawn. A
// block let go without width earns a short nudge. While a block is in hand,
// the price its drop will charge stands beside it, red when the money cuts
// the block short.
#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/text/Language.h"

namespace engine {
class TextLabel;
class Image;
}  // namespace engine
class GameMain;

class PlayHint : public engine::BehaviourOf<PlayHint> {
 public:
  using ObjectRef = engine::Handle<engine::SceneObject>;

  static constexpr int landingsToLearn = 3;
  static constexpr float nudgeSeconds = 1.6f;
  static constexpr float loopSeconds = 1.8f;
  static constexpr float dragLength = 240;  // canvas units the hand travels
  static inline const std::string landingsKey = "hintLandings";
  static inline const std::string hintText = engine::TrLater("Drag to size a block, release to drop");
  static inline const std::string nudgeText = engine::TrLater("Drag to the right to make a block");
  // Once for good, after the first landing that had an overhang cut off.
  static inline const std::string perfectTipText = engine::TrLater("Land inside the top block for a Perfect");
  static inline const std::string perfectTipKey = "perfectTipShown";
  static constexpr float perfectTipSeconds = 3.0f;

  engine::Handle<GameMain> game;
  ObjectRef hint_o;  // the hand, its trail and the line of text
  ObjectRef hand_o;
  ObjectRef trail_o;  // the block the hand is drawing
  ObjectRef nudge_o;
  ObjectRef tip_o;
  engine::Handle<engine::TextLabel> price_t;

  // Landings counted so far (from the preferences).
  static int Landings();
  bool HintShown() const { return hint_o && hint_o->ActiveSelf(); }
  bool NudgeShown() const { return nudge_o && nudge_o->ActiveSelf(); }
  bool TipShown() const { return tip_o && tip_o->ActiveSelf(); }
  bool PriceShown() const;
  // Hides the hint and the nudge at once (the pause menu opens over them).
  void StepAside();

  void RemapReferences(const engine::ReferenceMap& m) override;

  // The rect of the layer the pieces sit in, as one frame works it out.
  struct Layer;

 protected:
  void OnFrame() override;

 private:
  void CountLandings();
  void Animate(float dt, Layer& layer);
  void PlacePrice(Layer& layer);
  // Where a world point lands on this object's canvas; false without a camera.
  bool CanvasPoint(engine::Vec3 world, engine::Vec2& out) const;

  bool watching_ = false;
  const void* lastTop_ = nullptr;
  int landings_ = 0;
  int lastThrown_ = 0;
  float nudgeLeft_ = 0;
  float tipLeft_ = 0;
  float clock_ = 0;
  engine::Handle<engine::TextLabel> hintLabel_;  // the hint's line, found once
};
