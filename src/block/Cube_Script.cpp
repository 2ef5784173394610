/*
 * Runs a block from its fall to its place in the tower, along with the pieces cut from it. The
 * first contact fixes the block to the base, checks for a miss and hands over to SetToUnderScale,
 * which either celebrates a perfect landing or cuts the overhang into falling waste. A perfect
 * streak can pay a delayed reward that ends in the block growing wider. Blocks work together
 * through the round state: the tower's height, the block on top, the streak, the multiplier and
 * the flag that lets the next block be made.
 */
#include "block/Cube_Script.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "base_camera/CameraAnimtionHelper.h"
#include "engine/Engine.h"
#include "engine/animation/Animation.h"
#include "engine/physics/Physics.h"
#include "engine/platform/AudioCues.h"
#include "engine/render/Motion.h"
#include "engine/render/Render.h"
#include "engine/text/Language.h"
#include "engine/text/Text.h"
#include "engine/ui/Ui.h"
#include "state/RoundState.h"

using engine::SceneObject;
using engine::Vec3;

namespace {

// Counters never wrap: a very long round just stops counting.
int SatAdd(int a, int b) {
  // The sum is made in 64 bits, where two ints cannot overflow, and only then held to the int
  // range: INT_MAX plus 1 stays INT_MAX.
  const long long s = static_cast<long long>(a) + b;
  if (s > INT_MAX) return INT_MAX;
  if (s < INT_MIN) return INT_MIN;
  return static_cast<int>(s);
}

// Truncation towards zero that stays defined for any double.
std::int64_t TruncToInt64(double v) {
  // Only NaN differs from itself. The limits lie just inside the 64-bit range, so the cast at the
  // end never sees a value it cannot hold.
  if (!(v == v)) return 0;
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return static_cast<std::int64_t>(v);
}

int ClampToInt(std::int64_t v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// P and S are the centre and width of the landing block, Q and T those of the block below. Flush
// edges count as perfect, and so does a narrower block lying off centre: width 2 at 0.5 over width
// 3 at 0 reaches exactly to 1.5.
bool IsPerfect(float P, float S, float Q, float T) {
  return P - S * 0.5f >= Q - T * 0.5f && P + S * 0.5f <= Q + T * 0.5f;
}

// What a landing would keep of the block, computed the way the trim does it:
// the whole width when perfect, else the width less both overhangs.
float KeptWidth(float P, float S, float Q, float T) {
  if (IsPerfect(P, S, Q, T)) return S;
  // Width 2 at 0.5 over width 2 at 0: wA is -0.5 and counts as 0, wB is 0.5, so 1.5 is kept. At 2
  // the whole width overhangs and 0 is kept; further out the result goes negative, which the
  // caller also takes as a miss.
  const float wA = (S * 0.5f + (Q - P)) - T * 0.5f;
  const float wB = (S * 0.5f + (P - Q)) - T * 0.5f;
  const float a = wA < 0 ? 0.0f : wA;
  const float b = wB < 0 ? 0.0f : wB;
  return S - (a + b);
}

}  // namespace

// These names must match the ones MakeSelfBigger gives its curves, since the growth clip drives
// both flags by name.
void Cube_Script::ListFields(engine::FieldTable& t) {
  t.Truth("taskScaleMaterial", &taskScaleMaterial);
  t.Truth("taskToDisableAnimator", &taskToDisableAnimator);
}

void Cube_Script::RemapReferences(const engine::ReferenceMap& m) {
  m.Remap(self_o);
  m.Remap(base_o);
  m.Remap(textEventPerfekt_o);
  m.Remap(textEventPlus_o);
  m.Remap(textGetPointMultiplikator_o);
  m.Remap(textLostPointMultiplikator_o);
  m.Remap(getPointsForHightText_o);
  m.Remap(animation);
  m.Remap(Canvas);
  m.Remap(perfectWord_o);
  m.Remap(textRoom);
}

// False as well when either object is gone, so callers that pass this test may use self_o and
// base_o without checking them again.
bool Cube_Script::OnBase() const {
  SceneObject* self = self_o.Get();
  SceneObject* base = base_o.Get();
  return self && base && self->GetTransform().IsChildOf(&base->GetTransform());
}

void Cube_Script::SetOwnTiling(SceneObject& o) const {
  RoundState& round = RoundOf(GetEngine());
  if (auto* r = o.GetComponent<engine::Renderer>()) {
    // The horizontal repeat follows the world width, so a cut or grown block shows less or more of
    // the texture instead of squeezing or stretching it.
    r->OwnMaterial().mainTextureScale = {o.GetTransform().WorldScale().x * round.gameMain.materialTillingMultiplikatorX,
                                         round.gameMain.materialTillingy};
  }
}

void Cube_Script::OnCreate() { alreadyUsed = false; }

void Cube_Script::OnFirstFrame() {
  // The clip is this block's own; whatever the template held is not for it.
  if (engine::Animation* a = animation.Get(); a && a->clip) a->clip->ClearCurves();
}

void Cube_Script::OnFrame() {
  RoundState& round = RoundOf(GetEngine());
  if (round.RoundOver()) return;
  SceneObject* self = self_o.Get();
  if (!self) return;
  // The growth clip raises this flag at its very end; it is lowered here so that the animator is
  // switched off once per growth.
  if (taskToDisableAnimator) {
    if (auto* animator = self->GetComponent<engine::Animator>()) animator->SetEnabled(false);
    taskToDisableAnimator = false;
  }
  // Waste lives for a number of frames, not seconds, and the count stands still once the round is
  // over. The return below also keeps a falling piece away from the miss check, which could
  // otherwise end the round.
  if (self->tag == "Waste") {
    CounterToDestroy = SatAdd(CounterToDestroy, 1);
    // Fades out over its short life rather than blinking out.
    if (auto* r = self->GetComponent<engine::Renderer>(); r && CounterToDestroy > 0) {
      const float left = 1.0f - static_cast<float>(CounterToDestroy) / static_cast<float>(wasteLifeFrames);
      r->OwnMaterial().color.a = left < 0 ? 0.0f : left;
    }
    if (CounterToDestroy == wasteLifeFrames) GetEngine().Destroy(self);
    return;
  }
  if (flashLeft_ > 0) Glow();
  const auto* body = self->GetComponent<engine::RigidBody>();
  // A landing puts the block's centre 0.5 above the present height. At height 3 that is 3.5, so a
  // block still falling below 3.38 has passed the tower without touching it.
  if (static_cast<double>(self->GetTransform().Position().y) < static_cast<double>(round.gameMain.Blockhight) + 0.38 &&
      !alreadyUsed && body && body->UseGravity() && !body->IsKinematic()) {
    round.GameOver(0);
  }
  // A landed block that is not growing has nothing left to do each frame;
  // MakeSelfBigger wakes it when it grows.
  const engine::Animation* anim = animation.Get();
  // A running flash also keeps the block awake: idle too early, it would stay stuck between white
  // and its own colour.
  if (alreadyUsed && !taskScaleMaterial && !taskToDisableAnimator && !(anim && anim->IsPlaying()) && flashLeft_ <= 0) {
    SetIdle(true);
  }
}

void Cube_Script::OnFixedStep() {
  if (RoundOf(GetEngine()).RoundOver() || !taskScaleMaterial) return;
  // The width changes on every step of the growth, so the tiling is fitted again for as long as
  // the clip holds taskScaleMaterial up.
  if (!OnBase()) return;
  SetOwnTiling(*self_o.Get());
}

void Cube_Script::OnFirstContact(SceneObject& /*other*/) {
  RoundState& round = RoundOf(GetEngine());
  SceneObject* self = self_o.Get();
  if (!self) return;
  // Only a block still in play can land. Level objects, waste and blocks that have landed before
  // get contacts too, and none of those may raise the tower or score.
  if (self->tag == "Level" || alreadyUsed || self->tag == "Waste" || self->name == "Used") return;

  if (engine::Animation* a = animation.Get()) a->SetEnabled(true);
  engine::Transform& t = self->GetTransform();
  // The block joins the base before anything else, because SetToUnderScale and the event texts do
  // nothing for a block that is not on it.
  if (SceneObject* base = base_o.Get()) t.SetParent(&base->GetTransform(), true);
  alreadyUsed = true;
  round.gameMain.Blockhight += 0.5f;

  // The height has already been raised for this block. Going from 3 to 3.5, a centre at 3.3 is
  // below 3.35 and ends the round, while one at 3.4 is close enough to be set straight.
  if (static_cast<double>(round.gameMain.Blockhight) + -0.15 > static_cast<double>(t.Position().y)) {
    round.GameOver(0);
    return;
  }
  // Touching only the side of the block below (or missing it at the edge)
  // would leave nothing to keep: that is a miss, not a block without width.
  if (SceneObject* top = round.gameMain.oldcube_o.Get()) {
    const engine::Transform& q = top->GetTransform();
    if (KeptWidth(t.Position().x, t.WorldScale().x, q.Position().x, q.WorldScale().x) <= 0.0f) {
      round.GameOver(0);
      return;
    }
  }

  // Contact leaves the block slightly off, so it is put exactly at the tower's height and then
  // taken out of the physics' hands. MakeSelfBigger later compares this height for equality.
  t.SetPosition({t.Position().x, round.gameMain.Blockhight, 0});
  if (auto* body = self->GetComponent<engine::RigidBody>()) body->SetKinematic(true);

  if (engine::Camera* cam = engine::Camera::Main(self->GetScene())) {
    if (auto* rise = cam->GetObject().GetComponent<CameraAnimtionHelper>()) rise->MoveUp();
  }

  // Height 15 gives 12.5, shown as 25 metres, and every 25 blocks bring the next milestone. Steps
  // of 0.5 add up exactly in a float, so the remainder can be tested against 0. The second
  // condition keeps out height 2.5, where the remainder is 0 as well.
  const float h = round.gameMain.Blockhight - 2.5f;
  if (std::fmod(static_cast<double>(h), 12.5) == 0.0 && round.gameMain.Blockhight > 3.0f) {
    engine::AudioCues::Post("milestone");
    PLayEventAnimation(EventText::HeightMilestone, static_cast<double>(h * 2.0f));
  }

  // This has to run while oldcube_o is still the block below; afterwards this block would be
  // measured against itself. It also comes before the scoring, so a trimmed landing has lost its
  // multiplier by then and earns a single point.
  SetToUnderScale();
  round.gameMain.oldcube_o = self;
  round.uiController.HPoints = SatAdd(round.uiController.HPoints, round.uiController.pointMultiplikator);
  KeepBodyNearTheTop(*self);
}

void Cube_Script::KeepBodyNearTheTop(SceneObject& landed) {
  RoundState& round = RoundOf(GetEngine());
  // Falling blocks and pieces only ever reach the top few blocks; the rest of
  // the tower leaves the simulation so a tall tower costs no more per step.
  // Blocks of an earlier round died with their scene.
  std::erase_if(round.cubeScript.simulatedLanded_, [](const ObjectRef& h) { return !h; });
  round.cubeScript.simulatedLanded_.push_back(&landed);
  // New blocks join at the back, so the front is the lowest one still simulated and the first to
  // leave.
  while (round.cubeScript.simulatedLanded_.size() > kSimulatedLandedBlocks) {
    if (SceneObject* old = round.cubeScript.simulatedLanded_.front().Get()) {
      if (auto* body = old->GetComponent<engine::RigidBody>()) body->SetSimulated(false);
    }
    round.cubeScript.simulatedLanded_.pop_front();
  }
}

// Expects the block on the base and oldcube_o still naming the one below. Both ways through,
// perfect or trimmed, end by allowing the next block.
void Cube_Script::SetToUnderScale() {
  RoundState& round = RoundOf(GetEngine());
  if (!OnBase()) return;
  SceneObject* self = self_o.Get();
  SceneObject* base = base_o.Get();
  SceneObject* top = round.gameMain.oldcube_o.Get();
  if (!top) return;
  engine::Transform& t = self->GetTransform();
  const engine::Transform& q = top->GetTransform();

  if (IsPerfect(t.Position().x, t.WorldScale().x, q.Position().x, q.WorldScale().x)) {
    round.uiController.perfektCounter = SatAdd(round.uiController.perfektCounter, 1);
    // The sound climbs with the streak: 1.06 for the first perfect landing, 1.3 for the fifth, and
    // 1.9 from the fifteenth on, where it stops rising.
    const float pitch =
        1.0f +
        0.06f * static_cast<float>(round.uiController.perfektCounter < 15 ? round.uiController.perfektCounter : 15);
    engine::AudioCues::Post("perfect", pitch);
    // The word is placed before the streak's count, which looks up the word's row to stand beside
    // it.
    CelebratePerfect(*self);
    const StreakReward reward = RewardForStreak(round.uiController.perfektCounter);
    if (reward.pays) ScheduleStreakReward(reward);
    PLayEventAnimation(EventText::Streak, round.uiController.perfektCounter);
    round.gameMain.canCreateNewCube = true;
    return;
  }

  // Shown before the reset, so the text names the multiplier that was lost, and while the block is
  // still on the base, without which no text appears. A multiplier of 1 is no loss.
  if (round.uiController.pointMultiplikator > 1)
    PLayEventAnimation(EventText::MultiplierLost, round.uiController.pointMultiplikator);
  round.uiController.perfektCounter = 0;
  round.uiController.pointMultiplikator = 1;
  engine::AudioCues::Post("trim");
  // The dust spans the block's width, so it is thrown before the cut makes the block narrower.
  ShowTrim(*self);

  engine::Engine& eng = GetEngine();
  SceneObject* holder = round.gameMain.mainCube_o_s.Get();
  engine::Transform* holderT = holder ? &holder->GetTransform() : nullptr;

  SceneObject* left = eng.Instantiate(*self, t.Position(), engine::Quat::Identity(), holderT);
  left->tag = "Waste";
  left->GetTransform().SetParent(nullptr, true);
  // Without a parent, local scale equals world scale, so the widths worked out below from world
  // values can be set directly on the block and both pieces.
  t.SetParent(nullptr, true);

  const float P = t.Position().x;
  const float S = t.WorldScale().x;
  const float Q = q.Position().x;
  const float T = q.WorldScale().x;
  const float y = t.Position().y;

  engine::Transform& lt = left->GetTransform();
  // Width 2 at -0.3 over width 2 at 0 sticks out by 0.3 on the left. The piece is centred at -1.15
  // and covers -1.3 to -1, exactly the part beyond the lower block's edge.
  const float wA = (S * 0.5f + (Q - P)) - T * 0.5f;
  lt.SetLocalScale({wA, 0.5f, 2});
  const float xA = (Q - T * 0.5f) - wA * 0.5f;
  lt.SetPosition({xA, y, 0});
  // A negative width means no overhang on this side. Zero makes it count for nothing in the cut
  // below and has the piece destroyed in the loop.
  if (lt.LocalScale().x < 0) lt.SetLocalScale({0, 0, 0});

  SceneObject* right = eng.Instantiate(*self, t.Position(), engine::Quat::Identity(), holderT);
  right->tag = "Waste";
  right->GetTransform().SetParent(nullptr, true);
  engine::Transform& rt = right->GetTransform();
  const float wB = (S * 0.5f + (P - Q)) - T * 0.5f;
  rt.SetLocalScale({wB, 0.5f, 2});
  // The copy starts at the uncut block's centre and moves right until their right edges meet.
  // Width 2 at 0.3 gives a piece 0.3 wide, moved by 0.85 to 1.15, covering 1 to 1.3.
  const float dB = (S - rt.LocalScale().x) * 0.5f;
  rt.Translate({dB, 0, 0});
  if (rt.LocalScale().x < 0) rt.SetLocalScale({0, 0, 0});

  const float a = lt.LocalScale().x;
  const float b = rt.LocalScale().x;
  // The block loses both overhangs and shifts by half their difference, so the edges that did not
  // overhang stay put. With 0 on the left and 0.3 on the right, a block of width 2 at 0.3 becomes
  // 1.7 wide at 0.15 and ends flush at 1.
  Vec3 kept = t.LocalScale();
  kept.x -= a + b;
  t.SetLocalScale(kept);
  t.Translate({a * 0.5f - b * 0.5f, 0, 0});

  for (SceneObject* piece : {left, right}) {
    if (piece->GetTransform().LocalScale().x <= 0) {
      eng.Destroy(piece);
      continue;
    }
    auto* body = piece->GetComponent<engine::RigidBody>();
    // The block turned kinematic when it landed, so its pieces are released here to fall. The
    // constraints set at the end leave them free to turn about the z axis only.
    if (body) {
      body->SetConstraints(engine::ConstraintsNone);
      body->SetKinematic(false);
    }
    if (base) piece->GetTransform().SetParent(&base->GetTransform(), true);
    SetOwnTiling(*piece);
    if (body) body->SetConstraints(engine::FreezeRotationX | engine::FreezeRotationY);
  }

  alreadyUsed = true;
  self->name = "Used";
  // Back onto the base, so that the kept part rides along again and passes the OnBase test for a
  // later growth.
  if (base) t.SetParent(&base->GetTransform(), true);
  SetOwnTiling(*self);
  round.gameMain.canCreateNewCube = true;
}

namespace {

// Particles along the block's top (side +1) or bottom (side -1) edge, just in
// front of its face, over the block's whole width.
void BurstAlongEdge(engine::Engine& engine, const SceneObject& block, float side, engine::BurstShape shape,
                    engine::Color colour) {
  const engine::Transform& t = block.GetTransform();
  const Vec3 p = t.Position();
  const Vec3 s = t.WorldScale();
  shape.halfWidth = s.x * 0.5f;
  engine.Particles().Burst({p.x, p.y + side * s.y * 0.5f, p.z - s.z * 0.5f - 0.05f}, shape, colour);
}

}  // namespace

void Cube_Script::CelebratePerfect(SceneObject& self) {
  engine::BurstShape sparks;
  sparks.count = 36;
  sparks.size = 0.3f;
  sparks.speed = 5;
  sparks.life = 0.8f;
  BurstAlongEdge(GetEngine(), self, +1, sparks, {1.0f, 0.9f, 0.45f, 1});
  // A wide burst reaching well past both ends of the block: seen on any phone.
  engine::BurstShape wide;
  wide.count = 48;
  wide.size = 0.42f;
  wide.speed = 6;
  wide.spread = 7;
  wide.life = 0.9f;
  wide.gravity = -6;
  const engine::Transform& t = self.GetTransform();
  wide.halfWidth = t.WorldScale().x * 0.5f + 1.5f;
  GetEngine().Particles().Burst({t.Position().x, t.Position().y, t.Position().z - t.WorldScale().z * 0.5f - 0.1f}, wide,
                                {1.0f, 1.0f, 0.85f, 1});
  ShowPerfectWord();
  if (auto* r = self.GetComponent<engine::Renderer>(); r && !engine::motion::Reduced()) {
    // A flash that starts during another keeps the first one's base colour; reading the material
    // then would take a half-white colour for the block's own.
    if (flashLeft_ <= 0) flashBase_ = r->OwnMaterial().color;
    flashLeft_ = perfectFlashSeconds;
    Glow();
  }
}

void Cube_Script::ShowPerfectWord() {
  SceneObject* templ = perfectWord_o.Get();
  engine::Canvas* canvas = Canvas.Get();
  if (!templ || !canvas) return;
  engine::Engine& eng = GetEngine();
  SceneObject* word = eng.Instantiate(*templ);
  if (engine::TextLabel* label = engine::FindTextLabel(*word)) label->text = engine::Tr(perfectWord);
  word->GetTransform().SetParent(&canvas->GetTransform(), true);
  // The copy is placed while still hidden, so it never shows at the template's position.
  PlaceText(*word, kPerfectWordPlace);
  word->SetActive(true);
  // The delay holds a handle rather than a pointer, since the word may be gone with its scene
  // before the time is up.
  eng.Delays().Schedule(perfectWordShowPeriode,
                        [&eng, w = engine::Handle<SceneObject>(word)] { eng.Destroy(w.Get()); });
}

// Puts a text above the tower's top in a row of its own lane. The kind is either kPerfectWordPlace
// or an EventText value. Without a canvas, a main camera or a usable point for the tower's top,
// the text gets a fixed position instead.
void Cube_Script::PlaceText(SceneObject& text, int kind) {
  auto* rect = text.GetComponent<engine::RectTransform>();
  engine::Canvas* canvas = Canvas.Get();
  SceneObject* self = self_o.Get();
  engine::Camera* cam = self ? engine::Camera::Main(self->GetScene()) : nullptr;
  const engine::Vec2 anchored{-20, -370};
  if (!rect) return;
  if (!canvas) {
    rect->SetAnchoredPosition(anchored);
    return;
  }
  engine::Vec2 top;
  const engine::Transform& t = self ? self->GetTransform() : text.GetTransform();
  if (!cam || !eventtext::TowerTop(*cam, *canvas, textRoom.Get(),
                                   {t.Position().x, t.Position().y + t.WorldScale().y * 0.5f, t.Position().z}, top)) {
    rect->SetAnchoredPosition(anchored);
    return;
  }
  // The lanes sit on the canvas, not on a block, so texts started by different blocks share them.
  // The first text to need them adds them.
  eventtext::Lanes* lanes = canvas->GetObject().GetComponent<eventtext::Lanes>();
  if (!lanes) lanes = canvas->GetObject().AddComponent<eventtext::Lanes>();
  float x = 0;
  int row = 0;
  if (kind == kPerfectWordPlace) {
    row = lanes->centre.Claim(&text, 0);
    lanes->lastWord = &text;
  } else {
    switch (static_cast<EventText>(kind)) {
      case EventText::Streak: {  // the count beside the word it belongs to
        x = eventtext::kSideColumn;
        const int wordRow = lanes->centre.RowOf(lanes->lastWord.Get());
        // RowOf gives a negative number when the word holds no row; the count then asks for the
        // first one.
        row = lanes->streak.Claim(&text, wordRow < 0 ? 0 : wordRow);
        break;
      }
      case EventText::MultiplierGained:
      case EventText::MultiplierLost:
        x = -eventtext::kSideColumn;
        row = lanes->multiplier.Claim(&text, 0);
        break;
      default:
        // Money asks for row 1 and the height milestone for row 2, since the perfect word asks for
        // row 0 in this same lane.
        row = lanes->centre.Claim(&text, static_cast<EventText>(kind) == EventText::MoneyBack ? 1 : 2);
    }
  }
  const engine::Vec2 at{top.x + x, top.y + eventtext::kFirstRow + eventtext::kRowHeight * static_cast<float>(row)};
  eventtext::AnchorAt(*rect, *canvas, at, anchored);
}

void Cube_Script::ShowTrim(SceneObject& self) {
  // A puff of dust where the overhang breaks off.
  engine::BurstShape dust;
  dust.count = 10;
  dust.speed = 1.5f;
  dust.spread = 1.5f;
  dust.size = 0.2f;
  dust.life = 0.4f;
  dust.gravity = -3;
  BurstAlongEdge(GetEngine(), self, -1, dust, {0.85f, 0.82f, 0.76f, 0.8f});
}

void Cube_Script::Glow() {
  auto* r = self_o ? self_o->GetComponent<engine::Renderer>() : nullptr;
  // With nothing to colour the flash ends at once, which also lets the block go idle.
  if (!r) {
    flashLeft_ = 0;
    return;
  }
  flashLeft_ -= GetEngine().GetTime().deltaTime;
  // The weight falls from 1 to 0 and blends from white to the base colour: halfway through, a
  // channel of 0.4 stands at 0.7. The last call has weight 0 and so restores the base colour
  // exactly. Alpha is not blended.
  const float w = flashLeft_ > 0 ? flashLeft_ / perfectFlashSeconds : 0.0f;
  engine::Color& c = r->OwnMaterial().color;
  c = {flashBase_.r + (1 - flashBase_.r) * w, flashBase_.g + (1 - flashBase_.g) * w,
       flashBase_.b + (1 - flashBase_.b) * w, flashBase_.a};
}

// Copies the hidden template for this kind of event, fills in the text, places it and has it
// removed after its duration. A height milestone also earns its points here.
void Cube_Script::PLayEventAnimation(EventText typ_l, double value_l) {
  RoundState& round = RoundOf(GetEngine());
  if (!OnBase()) return;
  engine::Animation* anim = animation.Get();
  if (anim && anim->clip) anim->clip->legacy = true;
  // The first perfect landing has its word already; a count is shown from the second one on.
  if (typ_l == EventText::Streak && value_l == 1) return;

  SceneObject* templ = nullptr;
  std::string text;
  int duration = 0;
  switch (typ_l) {
    case EventText::Streak:
      templ = textEventPerfekt_o.Get();
      text = engine::PlainInteger(TruncToInt64(value_l)) + "x";
      // Streaks of 5, 10, 15 and so on have a duration of their own.
      duration = std::fmod(value_l, 5.0) == 0.0 ? PSCReachShowPeriode : PSCShowPeriode;
      break;
    case EventText::MoneyBack:
      templ = textEventPlus_o.Get();
      text = "+" + engine::FormatNumber(value_l, value_l < 1000 ? "$0.00" : "$0 000.00");
      duration = getMoneyShowPeriode;
      break;
    case EventText::MultiplierGained:
      templ = textGetPointMultiplikator_o.Get();
      text = "x" + engine::FormatNumber(value_l, "0");
      duration = getPointMultiplikatorShowPeriode;
      break;
    case EventText::MultiplierLost:
      templ = textLostPointMultiplikator_o.Get();
      text = "x" + engine::FormatNumber(value_l, "0");
      duration = lostPointMultiplikatorShowPeriode;
      break;
    case EventText::HeightMilestone:
      templ = getPointsForHightText_o.Get();
      text = engine::FormatNumber(value_l, "### ### ###") + " " + engine::Tr("Meter");
      duration = getPointsByHightShowPeriode;
      break;
    default:
      return;
  }
  // This return comes before the milestone's points, so they are paid only when there is a
  // template to show them with.
  if (!templ) return;

  engine::Engine& eng = GetEngine();
  SceneObject* clone = eng.Instantiate(*templ);
  if (engine::TextLabel* label = engine::FindTextLabel(*clone)) {
    label->text = text;
    if (typ_l == EventText::Streak) label->color = streakColor;
  }
  if (typ_l == EventText::HeightMilestone) {
    // The points grow with the whole height, not with the last stretch alone: 25 metres pay
    // PointsForEach25Meter once, 50 metres twice. The multiplier plays no part.
    const std::int64_t points = (TruncToInt64(value_l) / 25) *
                                static_cast<std::int64_t>(PointsForEach25Meter);  // |value| / 25 * 4 cannot overflow
    round.getPointsByHightTextAnimationHelper.newValue = ClampToInt(points);
    round.uiController.HPoints = SatAdd(round.uiController.HPoints, round.getPointsByHightTextAnimationHelper.newValue);
  }
  if (engine::Canvas* canvas = Canvas.Get()) clone->GetTransform().SetParent(&canvas->GetTransform(), true);
  PlaceText(*clone, static_cast<int>(typ_l));
  // Templates are kept hidden; showing the copy starts its own pop-in.
  clone->SetActive(true);

  RemoveTextEvent(clone, duration);
}

void Cube_Script::RemoveTextEvent(SceneObject* temp, int duration_l) { Remove(temp, duration_l); }

void Cube_Script::Remove(SceneObject* temp, int duration_l) {
  engine::Engine& eng = GetEngine();
  // A block that has left the base takes its text away at once instead of leaving it up for the
  // duration.
  if (!OnBase()) {
    eng.Destroy(temp);
    return;
  }
  eng.Delays().Schedule(duration_l, [&eng, text = engine::Handle<SceneObject>(temp)] { eng.Destroy(text.Get()); });
}

void Cube_Script::ScheduleStreakReward(const StreakReward& reward) {
  // The reward is copied into the call, while the block is held by handle so that the wait does
  // not rely on it staying alive.
  GetEngine().Delays().Schedule(streakRewardDelay, [block = engine::Handle<Cube_Script>(this), reward] {
    Cube_Script* self = block.Get();
    // The block went with its scene (left or restarted): its reward must not
    // reach the round that follows.
    if (!self || self->IsDestroyed()) return;
    self->PayStreakReward(reward);
  });
}

void Cube_Script::PayStreakReward(const StreakReward& reward) {
  RoundState& round = RoundOf(GetEngine());
  engine::Engine& eng = GetEngine();
  round.goldTexController.x5Sore = SatAdd(round.goldTexController.x5Sore, 1);
  // Raised before the text is made, so the text shows the new multiplier. The landing that earned
  // it was scored earlier, with the old one.
  round.uiController.pointMultiplikator = SatAdd(round.uiController.pointMultiplikator, reward.multiplierGain);
  PLayEventAnimation(EventText::MultiplierGained, round.uiController.pointMultiplikator);
  engine::AudioCues::Post("multiplier");

  // The cost of the last drop as it is now: a drop since the landing counts.
  PLayEventAnimation(EventText::MoneyBack, round.gameMain.lastCost * reward.moneyBackFaktor);
  round.uiController.Money += round.gameMain.lastCost * reward.moneyBackFaktor;
  engine::AudioCues::Post("reward");
  if (SceneObject* o = self_o.Get()) {
    const Vec3 p = o->GetTransform().Position();
    engine::BurstShape coins;
    coins.count = 16;
    coins.halfWidth = o->GetTransform().WorldScale().x * 0.4f;
    coins.speed = 5;
    coins.size = 0.26f;
    eng.Particles().Burst({p.x, p.y + 0.25f, p.z - 1.05f}, coins, {1.0f, 0.78f, 0.2f, 1});
  }
  if (SceneObject* o = self_o.Get()) {
    MakeSelfBigger(reward.GrowthFaktor(o->GetTransform().WorldScale().x), reward.rescaleExtraValue);
  }
}

// Widens the block over half a second through its own clip. Nothing happens unless the block is on
// the base with its animation enabled and is still the top of the tower.
void Cube_Script::MakeSelfBigger(float faktor_l, float value_l) {
  RoundState& round = RoundOf(GetEngine());
  engine::Animation* anim = animation.Get();
  if (!anim || !anim->Enabled() || !OnBase()) return;
  SceneObject* top = round.gameMain.oldcube_o.Get();
  if (!top) return;
  engine::Transform& t = self_o.Get()->GetTransform();
  // Another landing during the reward's delay raises the height, so this exact comparison fails
  // and a block that is now covered does not grow.
  if (!(t.Position().y == round.gameMain.Blockhight)) return;
  if (!(t.Position() == top->GetTransform().Position())) return;
  if (!anim->clip) return;

  engine::AnimationClip& clip = *anim->clip;
  clip.legacy = true;
  const Vec3 l = t.LocalScale();
  // Width 2 with a factor of 1.1 and an extra of 0.1 gives 2.3, unless maxGrownWidth is less.
  float e = l.x * faktor_l + value_l;
  if (e > maxGrownWidth) e = maxGrownWidth;

  using engine::AnimationCurve;
  AnimationCurve width = AnimationCurve::Linear(0, l.x, 0.5f, e);
  AnimationCurve height = AnimationCurve::Linear(0, l.y, 0.5f, l.y);
  AnimationCurve depth = AnimationCurve::Linear(0, l.z, 0.5f, l.z);
  AnimationCurve tiling = AnimationCurve::Linear(0, 1, 0.5f, 0);
  // Stays 0 until the last hundredth of a second, so OnFrame switches the animator off only as the
  // growth ends.
  AnimationCurve animatorOff = AnimationCurve::Linear(0.49f, 0, 0.5f, 1);

  // The clip is used again for each growth of this block, so the curves of the last one have to go
  // first.
  clip.ClearCurves();
  clip.frameRate = 60;
  using Target = engine::CurveBinding::Target;
  clip.SetBehaviourCurve<Cube_Script>("", "taskScaleMaterial", tiling);
  clip.SetCurve("", Target::Transform, "localScale.x", width);
  clip.SetCurve("", Target::Transform, "localScale.y", height);
  clip.SetCurve("", Target::Transform, "localScale.z", depth);
  clip.SetBehaviourCurve<Cube_Script>("", "taskToDisableAnimator", animatorOff);
  anim->Play();
  // The landed block has probably gone idle by now, and OnFrame must run again to act on the flag
  // the clip raises at its end.
  SetIdle(false);
}
