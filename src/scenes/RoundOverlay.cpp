#include "scenes/RoundOverlay.h"

#include <string>

#include "engine/Engine.h"
#include "engine/core/Scene.h"
#include "engine/platform/AudioCues.h"
#include "engine/text/Language.h"
#include "engine/ui/Ui.h"
#include "round/GameMain.h"
#include "round/MotionSwitch.h"
#include "round/PauseController.h"
#include "round/PlayHint.h"
#include "round/SoundSwitch.h"
#include "round/Spoken.h"
#include "scenes/LobbyArt.h"

using engine::SceneObject;
using engine::Vec2;
using namespace lobbyart;

namespace {

// Two bars, as on every pause button. Thumb-sized, in the corner the HUD keeps free.
void PauseButton(engine::Scene& scene, SceneObject& safe, PauseController& pause) {
  engine::Button* button = MakeButton(scene, safe, "PauseButton", "", kTopRight, {-58, -54}, {100, 100}, kQuiet, 30);
  // Keys pause through Escape; in a round Space and Return drop blocks, never this.
  button->navigable = false;
  for (float x : {-14.0f, 14.0f}) {
    Panel(scene, button->GetObject(), "PauseBar", kCentre, {x, 0}, {16, 46}, kText, 4, false);
  }
  const engine::Handle<PauseController> p(&pause);
  button->onClick.push_back([p] {
    engine::AudioCues::Post("click");
    if (p) p->Open();
  });
  pause.pauseButton_o = &button->GetObject();
}

// Where the pause box's rows stand: without the motion switch (as built) and
// with it. Four rows fit a short landscape phone with its notch and home bar
// only at the lobby's minimum touch height, still above 44 pt there.
struct PauseRows {
  float box, row, title, resume, sound, giveUp;
};
constexpr PauseRows kThreeRows{540, 110, 200, 85, -45, -175};
constexpr PauseRows kFourRows{552, kMinTouch, 228, 138, 28, -192};
constexpr float kMotionRow = -82;

void PlaceRow(SceneObject& box, const char* name, float y, float height) {
  if (SceneObject* o = box.FindChild(name)) {
    if (auto* rect = o->GetComponent<engine::RectTransform>()) {
      rect->SetAnchoredPosition({0, y});
      if (height > 0) rect->sizeDelta = {rect->sizeDelta.x, height};
    }
  }
}

// The motion switch joins the menu the first time it opens: what a round
// leaves behind that never paused stays exactly what it always was.
class PauseMotionRow : public engine::BehaviourOf<PauseMotionRow> {
 public:
  engine::Handle<SceneObject> box_o;
  void RemapReferences(const engine::ReferenceMap& m) override { m.Remap(box_o); }

 protected:
  void OnEnable() override {
    SceneObject* box = box_o.Get();
    if (!box || box->FindChild("MotionSwitch")) return;
    if (auto* rect = box->GetComponent<engine::RectTransform>()) rect->sizeDelta = {520, kFourRows.box};
    PlaceRow(*box, "PauseTitle", kFourRows.title, 0);
    PlaceRow(*box, "ResumeButton", kFourRows.resume, kFourRows.row);
    PlaceRow(*box, "SoundSwitch", kFourRows.sound, kFourRows.row);
    PlaceRow(*box, "GiveUpButton", kFourRows.giveUp, kFourRows.row);
    BuildMotionSwitch(GetObject().GetScene(), *box, kCentre, {0, kMotionRow}, {400, kFourRows.row}, 32);
  }
};

void PauseMenu(engine::Scene& scene, SceneObject& canvas, PauseController& pause) {
  SceneObject* menu = Layer(scene, canvas, "PauseMenu");
  // The dim layer blocks the pointer for everything under the menu.
  auto* dim = menu->AddComponent<engine::Image>();
  dim->color = {0.03f, 0.03f, 0.08f, 0.6f};
  SceneObject* safe = SafeLayer(scene, *menu, "PauseMenuSafe");
  // Buttons 110 high stay a thumb's width (44 pt) on the smallest screens;
  // the box fits a short landscape phone and a portrait one's width.
  SceneObject* box =
      Panel(scene, *safe, "PauseBox", kCentre, {0, 0}, {520, kThreeRows.box}, {0.13f, 0.15f, 0.32f, 1}, 36);
  Label(scene, *box, "PauseTitle", engine::Tr("Paused"), kCentre, {0, kThreeRows.title}, {480, 70}, 52, kText,
        engine::TextAlign::Centre, true);

  const engine::Handle<PauseController> p(&pause);
  engine::Button* resume = MakeButton(scene, *box, "ResumeButton", engine::Tr("Resume"), kCentre,
                                      {0, kThreeRows.resume}, {400, kThreeRows.row}, kGo, 40);
  resume->back = true;
  resume->onClick.push_back([p] {
    engine::AudioCues::Post("click");
    if (p) p->Resume();
  });
  BuildSoundSwitch(scene, *box, kCentre, {0, kThreeRows.sound}, {400, kThreeRows.row}, 38);
  engine::Button* giveUp = MakeButton(scene, *box, "GiveUpButton", engine::Tr("Give up"), kCentre,
                                      {0, kThreeRows.giveUp}, {400, kThreeRows.row}, kStop, 38);
  giveUp->onClick.push_back([p] {
    engine::AudioCues::Post("click");
    if (p) p->GiveUp();
  });
  pause.menu_o = menu;
  menu->SetActive(false);
  menu->AddComponent<PauseMotionRow>()->box_o = box;
}

void Hint(engine::Scene& scene, SceneObject& safe, PlayHint& hint) {
  SceneObject* group = scene.CreateObject("PlayHint", &safe);
  Place(*group, kCentre, {0, 0}, {560, 200});
  // A fingertip, a white disc with a soft ring, and the block it draws trailing
  // behind it (a child, so the two move and are laid out as one picture).
  SceneObject* hand = Panel(scene, *group, "HintHand", kCentre, {-120, -18}, {64, 64}, {1, 1, 1, 0.95f}, 32, false);
  Panel(scene, *hand, "HintHandCore", kCentre, {0, 0}, {30, 30}, {0.95f, 0.55f, 0.2f, 1}, 15, false);
  SceneObject* trail = Panel(scene, *hand, "HintTrail", kCentre, {-32, 0}, {1, 36}, {1, 1, 1, 0.45f}, 6, false);
  engine::TextLabel* line = Label(scene, *group, "HintText", engine::Tr(PlayHint::hintText), kCentre, {0, 76},
                                  {800, 60}, 34, kText, engine::TextAlign::Centre, true);
  line->outline = {0, 0, 0, 0.7f};
  hint.hint_o = group;
  hint.hand_o = hand;
  hint.trail_o = trail;
  group->SetActive(false);

  engine::TextLabel* nudge = Label(scene, safe, "HintNudge", engine::Tr(PlayHint::nudgeText), kCentre, {0, 150},
                                   {760, 64}, 36, {1.0f, 0.85f, 0.35f, 1}, engine::TextAlign::Centre, true);
  nudge->outline = {0, 0, 0, 0.75f};
  hint.nudge_o = &nudge->GetObject();
  nudge->GetObject().SetActive(false);

  engine::TextLabel* tip = Label(scene, safe, "HintPerfect", engine::Tr(PlayHint::perfectTipText), kCentre, {0, 150},
                                 {760, 64}, 30, {0.55f, 0.95f, 1.0f, 1}, engine::TextAlign::Centre, true);
  tip->outline = {0, 0, 0, 0.75f};
  hint.tip_o = &tip->GetObject();
  tip->GetObject().SetActive(false);

  engine::TextLabel* price =
      Label(scene, safe, "BlockPrice", "$0.00", kCentre, {0, 0}, {200, 52}, 36, kText, engine::TextAlign::Centre, true);
  price->outline = {0, 0, 0, 0.8f};
  hint.price_t = price;
  price->GetObject().SetActive(false);
}

}  // namespace

void BuildRoundOverlay(engine::Scene& round, GameMain& game) {
  engine::Scene& overlay = round.GetEngine().Overlay();
  SceneObject* canvas = overlay.CreateObject("RoundOverlay");
  auto* c = canvas->AddComponent<engine::Canvas>();
  // The HUD's canvas rules, so the corner it keeps free is this button's size.
  c->referenceResolution = {1100, 720};
  c->screenMatch = engine::ScreenMatch::TurnAndFit;
  c->sortingOrder = 10;

  SceneObject* controller = Layer(overlay, *canvas, "RoundOverlayControls");
  auto* hint = controller->AddComponent<PlayHint>();
  hint->game = &game;
  auto* pause = controller->AddComponent<PauseController>();
  controller->AddComponent<RoundEndAnnouncer>();
  pause->hint = hint;
  SceneObject* safe = SafeLayer(overlay, *controller, "RoundOverlaySafe");
  Hint(overlay, *safe, *hint);
  PauseButton(overlay, *safe, *pause);
  PauseMenu(overlay, *controller, *pause);
}

engine::Button* BuildSoundSwitch(engine::Scene& scene, SceneObject& parent, Vec2 anchor, Vec2 position, Vec2 size,
                                 float fontSize) {
  engine::Button* button =
      MakeButton(scene, parent, "SoundSwitch", engine::Tr("Sound: On"), anchor, position, size, kDesigns, fontSize);
  auto* sound = button->GetObject().AddComponent<SoundSwitch>();
  sound->caption_t = engine::FindTextLabel(button->GetObject());
  sound->Refresh();
  const engine::Handle<SoundSwitch> s(sound);
  button->onClick.push_back([s] {
    if (s) s->Toggle();
  });
  return button;
}

engine::Button* BuildCornerSoundSwitch(engine::Scene& scene, SceneObject& parent, Vec2 anchor, Vec2 position) {
  engine::Button* button =
      MakeButton(scene, parent, "SoundSwitch", "", anchor, position, {100, 100}, kDesigns, kMinFont);
  SceneObject& o = button->GetObject();
  // The speaker: a box and the cone opening out of it, a triangle of the font's.
  Panel(scene, o, "SpeakerBox", kCentre, {-41, 0}, {8, 18}, kText, 2, false);
  Label(scene, o, "SpeakerCone", "\u25C0", kCentre, {-22, 0}, {30, 44}, kMinFont, kText, engine::TextAlign::Centre,
        true);
  engine::TextLabel* caption = engine::FindTextLabel(o);
  Place(caption->GetObject(), kCentre, {20, 0}, {52, 40});
  auto* sound = o.AddComponent<SoundSwitch>();
  sound->caption_t = caption;
  sound->shortCaption = true;
  sound->Refresh();
  const engine::Handle<SoundSwitch> s(sound);
  button->onClick.push_back([s] {
    if (s) s->Toggle();
  });
  return button;
}

engine::Button* BuildMotionSwitch(engine::Scene& scene, SceneObject& parent, Vec2 anchor, Vec2 position, Vec2 size,
                                  float fontSize) {
  engine::Button* button = MakeButton(scene, parent, "MotionSwitch", engine::Tr(MotionSwitch::offText), anchor,
                                      position, size, kDesigns, fontSize);
  auto* motion = button->GetObject().AddComponent<MotionSwitch>();
  motion->caption_t = engine::FindTextLabel(button->GetObject());
  motion->Refresh();
  const engine::Handle<MotionSwitch> m(motion);
  button->onClick.push_back([m] {
    if (m) m->Toggle();
  });
  return button;
}
