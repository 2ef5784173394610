#include "scenes/ResultsPanel.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/animation/Animation.h"
#include "engine/core/Scene.h"
#include "engine/platform/AudioCues.h"
#include "engine/text/Language.h"
#include "engine/ui/Ui.h"
#include "hud/GoldTexController.h"
#include "lobby/Challenge.h"
#include "round/GameMain.h"
#include "scenes/LobbyArt.h"
#include "state/SessionState.h"

using namespace lobbyart;

namespace {

// Under the popup: the Challenge button with what became of the link, or the
// friend's score beside the player's; made as the popup shows.
void AddChallengeResults(engine::SceneObject& lostPopup, engine::SceneObject& panel, engine::Button& again) {
  auto* results = lostPopup.AddComponent<ChallengeResults>();
  results->panel_o = &panel;
  results->againCaption_t = engine::FindTextLabel(again.GetObject());
  results->build = [](ChallengeResults& r) {
    engine::SceneObject& popup = r.GetObject();
    engine::Scene& scene = popup.GetScene();
    engine::Button* share = MakeButton(scene, popup, "ChallengeButton", engine::Tr("Challenge"), kCentre, {0, -284},
                                       {300, kMinTouch}, kPlay, 30);
    r.challenge_B = share;
    r.challengeStatus_t = Label(scene, popup, "ChallengeStatus", "", kCentre, {0, -348}, {600, 36}, kMinFont, kSoftText,
                                engine::TextAlign::Centre, true);
    share->onClick.push_back([h = engine::Handle<ChallengeResults>(&r)] {
      engine::AudioCues::Post("click");
      if (h) h->Share();
    });
    engine::SceneObject* duel = Panel(scene, popup, "ScoreDuel", kCentre, {0, -284}, {600, 72}, kBar, 24, false);
    r.duel_o = duel;
    r.you_t =
        Label(scene, *duel, "YouScore", "", kCentre, {-150, 0}, {280, 56}, 32, kGold, engine::TextAlign::Centre, true);
    r.friend_t = Label(scene, *duel, "FriendScore", "", kCentre, {150, 0}, {280, 56}, 32, kText,
                       engine::TextAlign::Centre, true);
  };
  if (!SessionOf(lostPopup.GetEngine()).challengeRound.Watching()) return;
  // Nothing of a watched round is awarded: the gold panel stays away.
  panel.SetActive(false);
  // Said over the round, which the player's taps do not steer.
  if (engine::Transform* hud = lostPopup.GetTransform().Parent()) {
    engine::TextLabel* banner =
        Label(lostPopup.GetScene(), hud->GetObject(), "WatchBanner", engine::Tr("Friend's round, at double speed"),
              kTop, {0, -250}, {640, 44}, kMinFont, kGold, engine::TextAlign::Centre, true);
    banner->outline = kTextOutline;
    results->watchBanner_o = &banner->GetObject();
  }
}

}  // namespace

void BuildResultsPanel(engine::Scene& scene, engine::SceneObject& lostPopup, GameMain& game) {
  engine::SceneObject* panel =
      Panel(scene, lostPopup, "ResultsPanel", kCentre, {0, 18}, {540, 220}, {kBar.r, kBar.g, kBar.b, 1}, 28);
  auto* animation = panel->AddComponent<engine::Animation>();
  animation->clip = std::make_shared<engine::AnimationClip>();
  animation->clip->name = "GoldCountUp";
  animation->AddClip(animation->clip, animation->clip->name);
  auto* results = panel->AddComponent<GoldTexController>();
  // A tap on the panel shows the counted gold at once.
  auto* skip = panel->AddComponent<engine::Button>();
  skip->pressedColor = {0.92f, 0.92f, 0.92f, 1};
  skip->onClick.push_back([r = engine::Handle<GoldTexController>(results)] {
    if (r) r->FinishCountUp();
  });

  results->goldByPoints_t = Label(scene, *panel, "PointsLine", engine::Tr("Points: ") + std::string("0*1= 0"), kCentre,
                                  {-80, 38}, {360, 42}, 30, kSoftText, engine::TextAlign::Left);
  Panel(scene, *panel, "GoldCoin", kCentre, {-120, -14}, {42, 42}, kGold, 21, false);
  results->goldText_o =
      Label(scene, *panel, "GoldText", "0", kCentre, {70, -14}, {320, 54}, 44, kGold, engine::TextAlign::Right, true);

  engine::TextLabel* bonus = Label(scene, *panel, "BonusLine", engine::Tr("Bonus: ") + std::string("0*5= 0"), kCentre,
                                   {0, -70}, {500, 40}, 30, kText);
  bonus->GetObject().SetActive(false);
  results->bonusText_o = &bonus->GetObject();

  // The badge and the best sit on the panel's top row, clear of the points
  // line however long that grows, the badge wide enough for its words at the smallest font.
  engine::SceneObject* badge = Panel(scene, *panel, "NewHighscore", kCentre, {140, 82}, {210, 40}, kPlay, 20, false);
  Label(scene, *badge, "NewHighscoreLabel", engine::Tr("NEW BEST!"), kCentre, {0, 0}, {210, 40}, kMinFont, kInk,
        engine::TextAlign::Centre, true);
  badge->SetActive(false);
  results->hihgtscore_o = badge;
  // The best after this round, on the same edge, left of where the badge shows.
  results->best_t = Label(scene, *panel, "BestLine", "Best: 0", kCentre, {-130, 82}, {250, 40}, kMinFont, kGold,
                          engine::TextAlign::Centre, true);

  const engine::Handle<GameMain> round = &game;
  engine::Button* again = MakeButton(scene, lostPopup, "AgainButton", engine::Tr("Play again"), kCentre, {-130, -164},
                                     {220, kMinTouch}, kGo, 30);
  again->onClick.push_back([round] {
    engine::AudioCues::Post("click");
    // After a friend's round: the same start, for real, with nothing of the watched one saved.
    if (round && SessionOf(round->GetEngine()).challengeRound.Watching())
      ChallengeRound::BeatIt(round->GetEngine());
    else if (round)
      round->Again();
  });
  engine::Button* menue = MakeButton(scene, lostPopup, "MenueButton", engine::Tr("Lobby"), kCentre, {130, -164},
                                     {220, kMinTouch}, kDesigns, 30);
  menue->back = true;
  menue->onClick.push_back([round] {
    engine::AudioCues::Post("click");
    if (round && SessionOf(round->GetEngine()).challengeRound.Watching()) {
      SessionOf(round->GetEngine()).challengeRound.Leave();
      round->GetEngine().LoadScene("Menue");
    } else if (round) {
      round->ToMenue();
    }
  });
  AddChallengeResults(lostPopup, *panel, *again);
}
