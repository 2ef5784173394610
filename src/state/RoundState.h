// A round's state: the fields the round's classes share, under their own
// names, grouped by the class that names them. One lives in each engine, for
// as long as the engine does; each round's set-up puts back what a round
// starts from, and what a round leaves behind (points, money, the base's
// speed) stays for the results and the next round to read.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <string>

#include "engine/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/text/Language.h"

struct RoundState {
  using ObjectRef = engine::Handle<engine::SceneObject>;

  // Why a round ended, by the reason GameOver is given.
  static inline const std::array<std::string, 2> deadMessages = {engine::TrLater("You missed the platform"),
                                                                 engine::TrLater("You're broke")};
  // The heading of a round the player ended from the pause menu.
  static inline const std::string giveUpMessage = engine::TrLater("You gave up");

  struct GameMainFields {
    ObjectRef oldcube_o;
    double lastCost = 0;
    ObjectRef mainCube_o_s;
    float hight = 0;
    bool canCreateNewCube = false;
    float Blockhight = 2.5f;
    float materialTillingMultiplikatorX = 1;
    float materialTillingy = 1;
  } gameMain;

  struct Cube_ScriptFields {
    // The landed blocks that still take part in the simulation, oldest first.
    std::deque<ObjectRef> simulatedLanded_;
  } cubeScript;

  struct GetPointsByHightTextAnimationHelperFields {
    int newValue = 0;
  } getPointsByHightTextAnimationHelper;

  struct BaseControllerFields {
    // Carries over from one round to the next.
    float speed = 2;
  } baseController;

  struct GoldTexControllerFields {
    int x5Sore = 0;
  } goldTexController;

  struct UiControllerFields {
    int HPoints = 0;
    // The round is over exactly while this is not empty.
    std::string deadMessage;
    double Money = 0;
    int pointMultiplikator = 0;
    int perfektCounter = 0;
  } uiController;

  bool RoundOver() const { return !uiController.deadMessage.empty(); }
  // Ends the round for reason `deadReasonIndex` of deadMessages (others do
  // nothing); a later reason replaces the heading but sounds nothing.
  void GameOver(int deadReasonIndex);
  // Ends a running round at the player's wish; the results are a miss's.
  void GiveUp();
};

// The round state of an engine, and so of the behaviours in its scenes.
inline RoundState& RoundOf(engine::Engine& e) { return e.Owned<RoundState>(); }
inline const RoundState& RoundOf(const engine::Engine& e) { return e.Owned<RoundState>(); }
