// The behaviour of every block of the tower: the starting block, each dropped
// block and each cut-off piece ("Waste"). Tag and name tell which one it is.
// It lands blocks, trims overhangs, counts perfect runs, pays their rewards,
// grows the top block and cleans up the pieces.
#pragma once

#include <deque>
#include <string>

#include "block/EventTextPlacement.h"
#include "engine/core/SceneObject.h"
#include "engine/text/Language.h"

namespace engine {
class Animation;
class Canvas;
class RectTransform;
}  // namespace engine

class Cube_Script : public engine::BehaviourOf<Cube_Script> {
 public:
  using ObjectRef = engine::Handle<engine::SceneObject>;

  // Rewards of a perfect run, by its length (5, 10, 15 and on).
  static constexpr double PSC_5_MoneyBackFaktor = 6;
  static constexpr double PSC_10_MoneyBackFaktor = 7;
  static constexpr double PSC_15AndMore_MoneyBackFaktor = 7.5;
  static constexpr float PSC_5_RescaleFaktor = 1.1f;
  static constexpr float PSC_5_RescaleFaktorBig = 1.2f;
  static constexpr float PSC_10_RescaleFaktor = 1.2f;
  static constexpr float PSC_10_RescaleFaktorBig = 1.3f;
  static constexpr float PSC_15AndMore_RescaleFaktor = 1.3f;
  static constexpr float PSC_15AndMore_RescaleFaktorBig = 1.4f;
  static constexpr float PSC_5_RescaleExtraValue = 0.09f;
  static constexpr float PSC_10_RescaleExtraValue = 0.11f;
  static constexpr float PSC_15_RescaleExtraValue = 0.17f;
  static constexpr float maxScaleForBigRescale = 3;
  static constexpr int PointsForEach25Meter = 4;
  // How long after the landing a rewarding run is paid (ms).
  static constexpr int streakRewardDelay = 700;
  // How long each event text stays (ms); the rewarding streak text until its reward comes.
  static constexpr int PSCShowPeriode = 575;
  static constexpr int PSCReachShowPeriode = streakRewardDelay;
  static constexpr int getMoneyShowPeriode = 625;
  static constexpr int getPointMultiplikatorShowPeriode = 625;
  static constexpr int lostPointMultiplikatorShowPeriode = 725;
  static constexpr int getPointsByHightShowPeriode = 1000;

  // The event texts a landing shows, numbered as the round has always numbered them.
  enum class EventText : int {
    Streak = 0,
    MoneyBack = 1,
    MultiplierGained = 2,
    MultiplierLost = 3,
    HeightMilestone = 4
  };

  // What a perfect run pays once it reaches `perfektCounter`: every fifth
  // placement in a row earns one more multiplier, money back as a multiple of
  // the last block's cost and a growth of the top block. Both the cost and the
  // width are read when it is paid, not at the landing.
  struct StreakReward {
    bool pays = false;
    int multiplierGain = 0;
    double moneyBackFaktor = 0;
    float rescaleFaktor = 0;     // blocks wider than maxScaleForBigRescale
    float rescaleFaktorBig = 0;  // the narrower ones
    float rescaleExtraValue = 0;
    float GrowthFaktor(float width) const { return width > maxScaleForBigRescale ? rescaleFaktor : rescaleFaktorBig; }
    bool operator==(const StreakReward&) const = default;
  };
  static constexpr StreakReward RewardForStreak(int perfektCounter) {
    if (perfektCounter <= 0 || perfektCounter % 5 != 0) return {};
    if (perfektCounter == 5) {
      return {true, 1, PSC_5_MoneyBackFaktor, PSC_5_RescaleFaktor, PSC_5_RescaleFaktorBig, PSC_5_RescaleExtraValue};
    }
    if (perfektCounter == 10) {
      return {true, 1, PSC_10_MoneyBackFaktor, PSC_10_RescaleFaktor, PSC_10_RescaleFaktorBig, PSC_10_RescaleExtraValue};
    }
    return {true,
            1,
            PSC_15AndMore_MoneyBackFaktor,
            PSC_15AndMore_RescaleFaktor,
            PSC_15AndMore_RescaleFaktorBig,
            PSC_15_RescaleExtraValue};
  }

  // Widest a block may grow to.
  static constexpr float maxGrownWidth = 10;
  // Frames a cut-off piece lives while the round runs.
  static constexpr int wasteLifeFrames = 20;
  // Seconds a perfect placement glows.
  static constexpr float perfectFlashSeconds = 0.45f;
  // The word a perfect placement shows at the block, and for how long (ms).
  static inline const std::string perfectWord = engine::TrLater("Perfect!");
  static constexpr int perfectWordShowPeriode = 700;
  // The streak text's colour: light on the dark outline every event text has.
  static constexpr engine::Color streakColor{1.0f, 0.9f, 0.3f, 1};

  // Fields, in declaration order.
  ObjectRef self_o;
  ObjectRef base_o;
  int CounterToDestroy = 0;
  bool alreadyUsed = false;
  ObjectRef textEventPerfekt_o;
  ObjectRef textEventPlus_o;
  ObjectRef textGetPointMultiplikator_o;
  ObjectRef textLostPointMultiplikator_o;
  ObjectRef getPointsForHightText_o;
  bool taskScaleMaterial = false;
  bool taskToDisableAnimator = false;
  engine::Handle<engine::Animation> animation;
  engine::Handle<engine::Canvas> Canvas;
  // Presentation only: the template of the word, and the part of the canvas
  // (clear of notches) that the texts stay inside.
  ObjectRef perfectWord_o;
  engine::Handle<engine::RectTransform> textRoom;

  Cube_Script() = default;
  Cube_Script(const Cube_Script&) = default;

  // Trims the overhang against the top block, or counts a perfect placement;
  // then the next block may be drawn.
  void SetToUnderScale();
  // Shows event text typ_l and starts its timed removal. It only shows: what
  // a landing earns is paid by the rules, never by a text.
  void PLayEventAnimation(EventText typ_l, double value_l);
  void RemoveTextEvent(engine::SceneObject* temp, int duration_l);
  void Remove(engine::SceneObject* temp, int duration_l);
  // Widens the top block to lx * faktor_l + value_l (at most 10) over half a second.
  void MakeSelfBigger(float faktor_l, float value_l);
  // The word of a perfect placement above this block, for a moment.
  void ShowPerfectWord();

  // The landing rule. Public so a prepared block can be landed directly.
  void OnFirstContact(engine::SceneObject& other) override;

  void ListFields(engine::FieldTable& t) override;
  void RemapReferences(const engine::ReferenceMap& m) override;

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnFixedStep() override;

 private:
  bool OnBase() const;
  // Keeps the last kSimulatedLandedBlocks landed blocks (the round state's
  // cubeScript.simulatedLanded_) in the simulation.
  void KeepBodyNearTheTop(engine::SceneObject& landed);
  static constexpr std::size_t kSimulatedLandedBlocks = 8;
  void SetOwnTiling(engine::SceneObject& o) const;
  // Pays `reward` streakRewardDelay after the landing, unless the block is gone by then.
  void ScheduleStreakReward(const StreakReward& reward);
  void PayStreakReward(const StreakReward& reward);
  // What is seen and heard of a landing; none of it touches the round.
  void CelebratePerfect(engine::SceneObject& self);
  void ShowTrim(engine::SceneObject& self);
  void Glow();
  // Puts a shown text in its lane above the tower top; `kind` is an EventText's
  // number, or kPerfectWordPlace for the word.
  static constexpr int kPerfectWordPlace = 5;
  void PlaceText(engine::SceneObject& text, int kind);
  float flashLeft_ = 0;
  engine::Color flashBase_{};
};
