/*
 * Awards the round's points and streak bonus as gold when the panel is enabled, and builds the
 * animation that counts them up. OnEnable works out the amounts, raises the highscore, rebuilds
 * the clip's curves, saves the record and only then starts playing. The curves drive gold_privat,
 * gold_privatbyBonus and startShowBonus, and OnFrame turns those fields into text and the bonus
 * line. The record therefore holds the full sum before the count starts, and FinishCountUp can
 * skip ahead without touching any gold.
 */
#include "hud/GoldTexController.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/animation/Animation.h"
#include "engine/core/Log.h"
#include "engine/text/Language.h"
#include "engine/text/Text.h"
#include "engine/ui/Ui.h"
#include "persistence/MenueMain.h"
#include "state/RoundState.h"

namespace {

constexpr const char* kGoldPattern = "### ### ##0";

// Sums are made in 64 bits and stick at the limit here instead of wrapping: 2147483000 + 1000
// becomes 2147483647.
std::int32_t SaturateToInt32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void SetText(const engine::Handle<engine::TextLabel>& label, std::string text) {
  if (label) label->text = std::move(text);
}

}  // namespace

// OnEnable binds its curves to these same names, so a field must be renamed in both places.
void GoldTexController::ListFields(engine::FieldTable& table) {
  table.Whole("gold_privat", &gold_privat);
  table.Whole("gold_privatbyBonus", &gold_privatbyBonus);
  table.Truth("startShowBonus", &startShowBonus);
}

void GoldTexController::RemapReferences(const engine::ReferenceMap& m) {
  m.Remap(goldByPoints_t);
  m.Remap(goldText_o);
  m.Remap(animation);
  m.Remap(hihgtscore_o);
  m.Remap(bonusText_o);
  m.Remap(best_t);
}

void GoldTexController::OnEnable() {
  auto& data = MenueMain::gameData;
  if (!data) {
    // Only a round started without passing through the lobby gets here.
    engine::Log::Error("round results: there is no game data to award the gold to");
    return;
  }
  const std::int64_t points = RoundOf(GetEngine()).uiController.HPoints;
  // A copy of the gold before the award; the count starts from it and the final sum is built on
  // it.
  const std::int32_t gold = data->gold;
  const std::int64_t streaks = RoundOf(GetEngine()).goldTexController.x5Sore;
  const std::int64_t bonus = streaks * bonusGoldForPS;

  SetText(goldText_o, engine::FormatNumber(static_cast<std::int64_t>(gold), kGoldPattern));

  // Equalling the best is not a new best. The label is written after this step, so it shows the
  // raised value.
  if (points > data->hightScore) {
    data->hightScore = SaturateToInt32(points);
    if (hihgtscore_o) hihgtscore_o->SetActive(true);
  }
  SetText(best_t, engine::Tr("Best: ") + engine::PlainInteger(data->hightScore));

  animation = GetObject().GetComponent<engine::Animation>();
  // Without a component or a clip the award is still made and saved; only the count-up is left
  // out.
  engine::AnimationClip* clip = animation ? animation->clip.get() : nullptr;
  if (clip) {
    clip->legacy = true;
    clip->frameRate = 30;
  }

  // points also stands as the product after the equals sign, which holds because the factor is 1.
  SetText(goldByPoints_t, engine::Tr("Points: ") + engine::PlainInteger(points) + "*" +
                              engine::PlainInteger(goldForEachPointsAmount) + "=" +
                              engine::FormatNumber(points, "### ##0"));

  // OnFrame draws from this field, so it must hold the old gold until the curve takes over.
  gold_privat = gold;

  // Times in clip seconds: hold the old gold, count the points up, switch the
  // bonus line on, pause, count the bonus up, then one pulse of the panel.
  const float g = static_cast<float>(gold);
  const float p = static_cast<float>(points);
  const float b = static_cast<float>(bonus);
  // With 100 gold and 20 points the line runs from 100 at 0.5 s to 120 at 2.5 s, 0.1 s a point.
  // The key at 0 gives the half second before it, and t1 is 2.5.
  engine::AnimationCurve goldCurve = engine::AnimationCurve::Linear(0.5f, g, p * timeForEachValue + 0.5f, g + p);
  goldCurve.AddKey(0, g);
  const float t1 = goldCurve.LastKeyTime();

  engine::AnimationCurve bonusSwitch;
  bonusSwitch.AddKey(t1, 0);
  bonusSwitch.AddKey(t1 + timeForEachValue, 1);
  const float t2 = bonusSwitch.LastKeyTime();

  // Continuing with t2 at 2.6 and a bonus of 15, the count runs from 3.7 s to 5.2 s. A bonus of 0
  // puts both keys at 3.7.
  engine::AnimationCurve bonusCurve;
  bonusCurve.AddKey(t2 + 1.1f, 0);
  bonusCurve.AddKey(t2 + 1.1f + b * timeForEachValue, b);
  const float t3 = bonusCurve.LastKeyTime();

  engine::AnimationCurve pulse;
  pulse.AddKey(t3, 1);
  pulse.AddKey(t3 + hightlightLenght / 2, hightlightMaxSize);
  pulse.AddKey(t3 + hightlightLenght, 1);
  // The extra key at the resting size carries the curve one second beyond the pulse.
  pulse.AddKey(t3 + hightlightLenght + 1, 1);

  if (clip) {
    using Target = engine::CurveBinding::Target;
    // The key times depend on this round's points and bonus, so the old curves are dropped before
    // the new ones are set.
    clip->ClearCurves();
    clip->SetBehaviourCurve<GoldTexController>("", "gold_privat", goldCurve);
    clip->SetBehaviourCurve<GoldTexController>("", "startShowBonus", bonusSwitch);
    clip->SetBehaviourCurve<GoldTexController>("", "gold_privatbyBonus", bonusCurve);
    clip->SetCurve("", Target::RectTransform, "localScale.x", pulse);
    clip->SetCurve("", Target::RectTransform, "localScale.y", pulse);
  }

  if (bonusText_o) {
    if (engine::TextLabel* label = engine::FindTextLabel(*bonusText_o)) {
      label->text = engine::Tr("Bonus: ") + engine::PlainInteger(streaks) + "*" + engine::PlainInteger(bonusGoldForPS) +
                    "=" + engine::FormatNumber(bonus, kGoldPattern);
    }
  }

  // This must come before SaveData, which writes the new gold and the highscore together.
  data->gold = SaturateToInt32(static_cast<std::int64_t>(gold) + points + bonus);

  // A failed save leaves the label at the old gold: the count-up never shows an unsaved award.
  if (!MenueMain::SaveData()) return;

  if (clip) animation->Play(clip->name);
}

void GoldTexController::OnFirstFrame() {
  if (MenueMain::gameData) {
    SetText(goldText_o, engine::FormatNumber(static_cast<std::int64_t>(MenueMain::gameData->gold), kGoldPattern));
  }
}

void GoldTexController::OnFrame() {
  // The line is only switched on here; a false flag does not hide it again.
  if (startShowBonus && bonusText_o) bonusText_o->SetActive(true);
  // The two counts run one after the other, so their sum ends at the awarded total: 120 + 15 =
  // 135.
  SetText(goldText_o, engine::FormatNumber(static_cast<std::int64_t>(gold_privat) + gold_privatbyBonus, kGoldPattern));
}

bool GoldTexController::CountingUp() const { return animation && animation->IsPlaying(); }

// Does nothing when the clip is not playing, as after a failed save. At 3 s of a 7 s clip it
// advances 5 s, to one second past the end.
void GoldTexController::FinishCountUp() {
  engine::Animation* a = animation.Get();
  if (!a || !a->IsPlaying() || !a->clip) return;
  // Past the end: the player writes the end values and stops, as on the last frame.
  a->Advance(a->clip->Length() - a->PlayTime() + 1.0f);
  // The labels are redrawn at once from the end values rather than on the next frame.
  OnFrame();
}
