#include "app/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base_camera/BaseController.h"
#include "engine/Engine.h"
#include "engine/animation/Animation.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "hud/GoldTexController.h"
#include "hud/UiController.h"
#include "round/GameMain.h"
#include "state/RoundState.h"

using engine::Vec2;
using engine::Vec3;

namespace {

constexpr int kDragFrames = 6;
constexpr std::int64_t kUs = 1000000;

template <class T>
T* FindComponent(const engine::Scene& scene) {
  for (const auto& o : scene.Objects()) {
    if (o->IsDestroyed()) continue;
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

std::int64_t Micros(double seconds) { return std::llround(seconds * 1e6); }

}  // namespace

struct AutoPlayer::State {
  explicit State(std::uint64_t seed) : random(seed) {}
  engine::Random random;
  // The round state of the engine being played, as of the frame in hand.
  const RoundState* round = nullptr;

  // Scenes.
  bool loadPending = true;
  std::int64_t sceneEnteredUs = 0;
  engine::Handle<GameMain> game;

  // A click on a canvas button: pressed in one frame, released in the next.
  bool clickDown = false;
  Vec2 clickPos{};
  std::int64_t nextClickUs = 0;

  // The round being played.
  bool inRound = false;
  RoundReport report;
  float lastBlockhight = 0;
  int lastPerfect = 0;
  bool over = false;
  std::int64_t overSinceUs = 0;
  bool countUpSeen = false;
  bool againNext = true;

  // The block in hand.
  enum class Phase { Idle, Drawing, Holding, Falling };
  Phase phase = Phase::Idle;
  std::int64_t readyAtUs = 0;
  float blockCentre = 0;  // world x of the block being drawn
  float aimOffset = 0;    // wanted landing x relative to the top block's centre
  float tolerance = 0;
  bool missing = false;
  Vec2 pressScreen{};
  Vec2 endScreen{};
  int dragFrame = 0;
  int holdFrames = 0;
  int pressFailures = 0;
  std::int64_t fallStartUs = 0;

  // Fixed steps from a release to the first contact: learnt from each landing.
  int nLo = 0;
  int nHi = 0;
  bool justReleased = false;
  std::int64_t releaseSteps = 0;
  std::int64_t lastSteps = 0;
};

AutoPlayer::AutoPlayer(AutoMode mode, std::uint64_t seed)
    : mode_(mode), seed_(seed), state_(std::make_unique<State>(seed)) {}

AutoPlayer::~AutoPlayer() = default;

namespace {

void SetPointer(engine::Input& in, Vec2 pos, bool down) {
  if (in.deviceType == engine::DeviceType::Desktop) {
    in.SetMouse(pos, down);
    in.SetTouches({});
    return;
  }
  in.SetMouse(pos, false);
  if (down) {
    in.SetTouches({engine::Touch{0, pos, engine::TouchPhase::Moved}});
  } else {
    in.SetTouches({});
  }
}

// How far the base moves over the next `frames` frames, by its own rule.
float BaseShift(float baseX, float speed, float stack, float dt, int frames) {
  float x = baseX;
  for (int i = 0; i < frames; ++i) {
    x = x + speed * dt;
    if (x <= BaseController::leftTurn) speed = BaseController::SpeedForHeight(stack);
    if (x >= BaseController::rightTurn) speed = -BaseController::SpeedForHeight(stack);
  }
  return x - baseX;
}

}  // namespace

struct AutoPlayer::Clock {
  std::int64_t nowUs;
  std::int64_t dtUs;
  std::int64_t fixedUs;
  float dt;
  static Clock Of(const engine::Time& time) {
    return Clock{time.nowUs, time.deltaTime > 0 ? Micros(time.deltaTime) : Micros(1.0 / 60.0),
                 std::max<std::int64_t>(1, Micros(time.fixedDeltaTime)),
                 time.deltaTime > 0 ? time.deltaTime : 1.0f / 60};
  }
  // Fixed steps run by the start of the coming frame.
  std::int64_t StepsNow() const { return nowUs / fixedUs; }
  // Fixed steps run by the end of the frame `i` frames ahead (0: the coming one).
  std::int64_t StepsAfter(int i) const { return (nowUs + (static_cast<std::int64_t>(i) + 1) * dtUs) / fixedUs; }
  // Frame (counted from the coming one) whose fixed steps bring the contact, for
  // a release in frame j and n steps of fall.
  int ContactFrame(int j, int n) const {
    const std::int64_t target = StepsAfter(j) + n;
    for (int i = j + 1; i < j + 4000; ++i) {
      if (StepsAfter(i) >= target) return i;
    }
    return j + 4000;
  }
};

// The play field as the frame found it: the top block, the base, the camera.
struct AutoPlayer::Field {
  const Clock& clock;
  engine::Camera* cam;
  float topX;
  float topWidth;
  float baseX;
  float stack;
  const RoundState& round;
  float PredictTop(int frames) const {
    return topX + BaseShift(baseX, round.baseController.speed, stack, clock.dt, frames);
  }
  float ToScreen(float worldX) const {
    const Vec3 p = cam->WorldToScreenPoint(Vec3{worldX, round.gameMain.hight, 0});
    return p.x;
  }
};

void AutoPlayer::BeforeFrame(engine::Engine& engine) {
  const Clock clock = Clock::Of(engine.GetTime());
  state_->round = &RoundOf(engine);
  PlayFrame(engine, clock);
  state_->lastSteps = clock.StepsNow();
}

void AutoPlayer::PlayFrame(engine::Engine& engine, const Clock& clock) {
  State& s = *state_;
  engine::Input& in = engine.GetInput();
  const std::int64_t now = clock.nowUs;

  if (!engine.PendingSceneLoad().empty()) return HoldStillWhileLoading(in);
  engine::Scene& scene = engine.CurrentScene();
  if (s.loadPending) EnterScene(now);
  if (s.clickDown) return ReleaseClick(in, now);

  if (scene.Name() == "Menue") return StartFromLobby(engine);
  if (scene.Name() != "Game") return;

  if (!s.game) s.game = FindComponent<GameMain>(scene);
  GameMain* gm = s.game.Get();
  if (!gm || !gm->HasStarted()) return;

  if (!s.inRound) {
    if (RoundOf(engine).RoundOver()) return;
    StartRound(now);
  }
  LearnFallSteps(ReadRound(), clock);
  if (RoundOf(engine).RoundOver()) return LeaveFinishedRound(engine);
  PlayBlock(engine, *gm, clock);
}

void AutoPlayer::HoldStillWhileLoading(engine::Input& in) {
  State& s = *state_;
  s.loadPending = true;
  s.clickDown = false;
  SetPointer(in, in.MousePosition(), false);
}

void AutoPlayer::EnterScene(std::int64_t now) {
  State& s = *state_;
  s.loadPending = false;
  s.sceneEnteredUs = now;
  s.game = nullptr;
  s.phase = State::Phase::Idle;
}

// A click under way: release it where it was pressed.
void AutoPlayer::ReleaseClick(engine::Input& in, std::int64_t now) {
  State& s = *state_;
  SetPointer(in, s.clickPos, false);
  s.clickDown = false;
  s.nextClickUs = now + kUs / 2;
}

// Presses a canvas button by its object's name; ReleaseClick lets go next frame.
bool AutoPlayer::PressButton(engine::Engine& engine, const char* name) {
  State& s = *state_;
  engine::Input& in = engine.GetInput();
  if (engine.GetTime().nowUs < s.nextClickUs) return false;
  engine::SceneObject* button = engine.CurrentScene().Find(name);
  Vec2 pos{};
  if (!button || !button->ActiveInHierarchy() ||
      !engine.Ui().ScreenCentre(*button, pos, in.screenWidth, in.screenHeight)) {
    return false;
  }
  SetPointer(in, pos, true);
  s.clickDown = true;
  s.clickPos = pos;
  return true;
}

void AutoPlayer::StartFromLobby(engine::Engine& engine) {
  State& s = *state_;
  engine::Input& in = engine.GetInput();
  const std::int64_t now = engine.GetTime().nowUs;
  SetPointer(in, in.MousePosition(), false);
  if (now - s.sceneEnteredUs < kUs / 2) return;
  if (!PressButton(engine, "StartButton") && now - s.sceneEnteredUs > 20 * kUs) {
    engine::Log::Warning("built-in player: no start button in the lobby; loading the round directly");
    engine.LoadScene("Game");
    s.sceneEnteredUs = now;
  }
}

void AutoPlayer::StartRound(std::int64_t now) {
  State& s = *state_;
  s.inRound = true;
  s.over = false;
  s.countUpSeen = false;
  s.report = RoundReport{};
  s.report.highestMultiplier = std::max(1, s.round->uiController.pointMultiplikator);
  s.lastBlockhight = s.round->gameMain.Blockhight;
  s.lastPerfect = s.round->uiController.perfektCounter;
  s.phase = State::Phase::Idle;
  s.readyAtUs = now + kUs / 4;
  s.justReleased = false;
}

// What the round did in the frame that just ran, into the report.
bool AutoPlayer::ReadRound() {
  State& s = *state_;
  RoundReport& r = s.report;
  bool landed = false;
  if (s.round->gameMain.Blockhight != s.lastBlockhight) {
    if (!s.round->RoundOver() && s.round->gameMain.Blockhight > s.lastBlockhight) {
      landed = true;
      r.blocksLanded += 1;
    }
    s.lastBlockhight = s.round->gameMain.Blockhight;
  }
  if (s.round->uiController.perfektCounter > s.lastPerfect)
    r.perfectPlacements += s.round->uiController.perfektCounter - s.lastPerfect;
  s.lastPerfect = s.round->uiController.perfektCounter;
  r.highestMultiplier = std::max(r.highestMultiplier, s.round->uiController.pointMultiplikator);
  r.points = s.round->uiController.HPoints;
  r.money = s.round->uiController.Money;
  r.deadMessage = s.round->uiController.deadMessage;
  return landed;
}

// Narrows the fixed steps a fall takes from the frames of a release and its landing.
void AutoPlayer::LearnFallSteps(bool landed, const Clock& clock) {
  State& s = *state_;
  const std::int64_t now = clock.nowUs;
  const std::int64_t stepsNow = clock.StepsNow();
  if (s.justReleased) {
    s.releaseSteps = stepsNow;  // steps done by the end of the release frame
    s.justReleased = false;
  }
  if (landed && s.phase == State::Phase::Falling) {
    // The contact came in one of this frame's steps.
    const int lo = static_cast<int>(s.lastSteps - s.releaseSteps + 1);
    const int hi = static_cast<int>(stepsNow - s.releaseSteps);
    const int nLo = std::max(s.nLo, lo);
    const int nHi = std::min(s.nHi, hi);
    if (nLo <= nHi) {
      s.nLo = nLo;
      s.nHi = nHi;
    } else {
      s.nLo = lo;
      s.nHi = std::max(lo, hi);
    }
    s.phase = State::Phase::Idle;
    const int run = s.round->uiController.perfektCounter;
    // A run of five pays 700 ms later and then grows the top block: let it.
    s.readyAtUs = now + (run > 0 && run % 5 == 0 ? 1400 * 1000 : 120 * 1000);
  }
}

// Once the round is over: waits for the results count-up, then leaves by the
// popup's buttons, again and to the lobby in turn.
void AutoPlayer::LeaveFinishedRound(engine::Engine& engine) {
  State& s = *state_;
  engine::Input& in = engine.GetInput();
  const std::int64_t now = engine.GetTime().nowUs;
  if (!s.over) {
    s.over = true;
    s.overSinceUs = now;
    s.phase = State::Phase::Idle;
    SetPointer(in, in.MousePosition(), false);
    return;
  }
  SetPointer(in, in.MousePosition(), false);
  const std::int64_t since = now - s.overSinceUs;
  const bool countUpDone = CountUpDone(engine.CurrentScene(), since);
  if (since < kUs || (!countUpDone && since < 60 * kUs)) return;
  const char* button = s.againNext ? "AgainButton" : "MenueButton";
  if (PressButton(engine, button)) {
    reports_.push_back(s.report);
    s.inRound = false;
    s.againNext = !s.againNext;
  } else if (since > 90 * kUs) {
    engine::Log::Warning(std::string("built-in player: no \"") + button + "\" to press; reloading the round");
    reports_.push_back(s.report);
    s.inRound = false;
    engine.LoadScene("Game");
  }
}

bool AutoPlayer::CountUpDone(engine::Scene& scene, std::int64_t since) {
  State& s = *state_;
  bool countUpDone = false;
  if (GoldTexController* gold = FindComponent<GoldTexController>(scene)) {
    const auto* anim = gold->GetObject().GetComponent<engine::Animation>();
    const bool playing = anim && anim->IsPlaying();
    if (playing) s.countUpSeen = true;
    countUpDone = !playing && (s.countUpSeen || since > 5 * kUs);
  }
  return countUpDone;
}

void AutoPlayer::PlayBlock(engine::Engine& engine, GameMain& gm, const Clock& clock) {
  State& s = *state_;
  engine::Input& in = engine.GetInput();
  engine::SceneObject* top = RoundOf(engine).gameMain.oldcube_o.Get();
  engine::SceneObject* base = gm.base_o.Get();
  engine::Camera* cam = engine::Camera::Main(engine.CurrentScene());
  if (!top || !base || !cam) {
    SetPointer(in, in.MousePosition(), false);
    return;
  }
  const Field field{clock,
                    cam,
                    top->GetTransform().Position().x,
                    top->GetTransform().WorldScale().x,
                    base->GetTransform().Position().x,
                    RoundOf(engine).gameMain.Blockhight,
                    RoundOf(engine)};
  switch (s.phase) {
    case State::Phase::Idle:
      StartBlock(engine, gm, field);
      break;
    case State::Phase::Drawing:
      DrawBlock(in, gm, clock.nowUs);
      break;
    case State::Phase::Holding:
      HoldBlock(in, gm, field, clock.nowUs);
      break;
    case State::Phase::Falling:
      FollowFall(in, clock.nowUs);
      break;
  }
}

// Idle: once the round lets it, picks where the block should land and presses
// at the start of its drawing.
void AutoPlayer::StartBlock(engine::Engine& engine, const GameMain& gm, const Field& field) {
  State& s = *state_;
  engine::Input& in = engine.GetInput();
  const std::int64_t now = field.clock.nowUs;
  SetPointer(in, in.MousePosition(), false);
  if (now < s.readyAtUs || !RoundOf(engine).gameMain.canCreateNewCube || gm.startPosition != -2000.0f ||
      RoundOf(engine).uiController.Money <= 0) {
    return;
  }
  if (s.nHi == 0) GuessFallSteps(engine);
  const engine::SceneObject* holder = RoundOf(engine).gameMain.mainCube_o_s.Get();
  float holderScale = holder ? holder->GetTransform().WorldScale().x : 1.0f;
  if (!(holderScale > 0)) holderScale = 1;

  const float local = ChooseAimAndLength(field, holderScale);
  PressToDraw(in, field, local, holderScale);
}

// First guess from free fall over one block of height, steps of the fixed rate.
void AutoPlayer::GuessFallSteps(engine::Engine& engine) {
  State& s = *state_;
  const double g = std::fabs(static_cast<double>(engine.Physics().Gravity().y));
  const double h = static_cast<double>(engine.GetTime().fixedDeltaTime);
  const double drop = static_cast<double>(RoundOf(engine).gameMain.hight) - RoundOf(engine).gameMain.Blockhight - 0.5;
  int n = 1;
  while (n < 400 && g * h * h * n * (n + 1) / 2 < drop - 0.02) ++n;
  s.nLo = std::max(1, n - 1);
  s.nHi = n + 1;
}

// By the mode: whether to miss, the landing offset and the release tolerance.
// Returns the length to draw, in the holder's scale.
float AutoPlayer::ChooseAimAndLength(const Field& field, float holderScale) {
  State& s = *state_;
  const Clock& clock = field.clock;
  const float topWidth = field.topWidth;
  const int landed = s.report.blocksLanded;
  s.missing = mode_ == AutoMode::Miss ? landed >= 2 : landed >= (mode_ == AutoMode::Perfect ? 30 : 60);
  float width = topWidth;
  s.aimOffset = 0;
  s.tolerance = 0.005f + 0.6f * std::fabs(s.round->baseController.speed) * clock.dt;
  if (s.missing) {
    s.tolerance = 1e9f;
  } else if (mode_ == AutoMode::Perfect) {
    // Room for the release-frame rounding, and for the fall lengths still thought possible.
    const float frameMove = std::fabs(s.round->baseController.speed) * clock.dt;
    const float spread = std::fabs(field.PredictTop(clock.ContactFrame(kDragFrames + 1, s.nHi)) -
                                   field.PredictTop(clock.ContactFrame(kDragFrames + 1, s.nLo)));
    const float margin = 0.01f + 0.6f * frameMove + spread;
    width = topWidth - 2 * margin;
  } else if (mode_ == AutoMode::Poor) {
    const float side = s.random.Bool() ? 1.0f : -1.0f;
    s.aimOffset = side * topWidth * (0.25f + 0.2f * s.random.Value());
    width = std::max(topWidth, 0.1f);
  } else {  // Good, and the first blocks of a miss round
    s.aimOffset = (s.random.Value() * 2 - 1) * 0.1f;
    width = topWidth - 0.04f;
  }
  width = std::min(width, static_cast<float>((s.round->uiController.Money - 1) / GameMain::costProMeter));
  width = std::max(width, 0.1f);
  float local = std::floor(width / holderScale * 100.0f) / 100.0f;
  if (local < 0.01f) local = 0.01f;
  return local;
}

// Presses where a drag of `local` across the predicted landing place starts.
void AutoPlayer::PressToDraw(engine::Input& in, const Field& field, float local, float holderScale) {
  State& s = *state_;
  const int releaseFrame = kDragFrames + 1;
  const int nMid = (s.nLo + s.nHi) / 2;
  float centre = field.PredictTop(field.clock.ContactFrame(releaseFrame, nMid)) + s.aimOffset;
  if (s.missing) {
    const float gap = field.topWidth * 0.5f + local * holderScale * 0.5f + 1.0f;
    s.aimOffset = centre > 0 ? -gap : gap;
    centre += s.aimOffset;
  }
  s.blockCentre = centre;
  const float start = centre - local;
  const float end = start + 2 * local + 0.004f;
  const float y = static_cast<float>(in.screenHeight) * (s.pressFailures % 2 == 0 ? 0.55f : 0.35f);
  s.pressScreen = {field.ToScreen(start), y};
  s.endScreen = {field.ToScreen(end), y};
  SetPointer(in, s.pressScreen, true);
  s.dragFrame = 0;
  s.holdFrames = 0;
  s.phase = State::Phase::Drawing;
}

// Drawing: the drag to the block's end, over kDragFrames frames.
void AutoPlayer::DrawBlock(engine::Input& in, const GameMain& gm, std::int64_t now) {
  State& s = *state_;
  if (!gm.currentCube_o.Alive()) {
    // The press did not start a block (a control took it): try elsewhere.
    s.pressFailures += 1;
    SetPointer(in, s.pressScreen, false);
    s.phase = State::Phase::Idle;
    s.readyAtUs = now + kUs / 5;
    return;
  }
  s.dragFrame += 1;
  const float f = static_cast<float>(s.dragFrame) / kDragFrames;
  SetPointer(in, {s.pressScreen.x + (s.endScreen.x - s.pressScreen.x) * std::min(1.0f, f), s.endScreen.y}, true);
  if (s.dragFrame >= kDragFrames) s.phase = State::Phase::Holding;
}

// Holding: lets go in the frame whose release lands closest to the aim.
void AutoPlayer::HoldBlock(engine::Input& in, const GameMain& gm, const Field& field, std::int64_t now) {
  State& s = *state_;
  if (!gm.currentCube_o.Alive()) {
    SetPointer(in, s.endScreen, false);
    s.phase = State::Phase::Idle;
    return;
  }
  s.holdFrames += 1;
  const float now0 = LandingError(field, 0);
  const bool release = s.missing || (now0 <= s.tolerance && now0 <= LandingError(field, 1)) || s.holdFrames > 60 * 20;
  SetPointer(in, s.endScreen, !release);
  if (release) {
    s.phase = State::Phase::Falling;
    s.justReleased = true;
    s.fallStartUs = now;
  }
}

void AutoPlayer::FollowFall(engine::Input& in, std::int64_t now) {
  State& s = *state_;
  SetPointer(in, s.endScreen, false);
  // A landing always raises the stack; this only guards against a block that never comes down.
  if (now - s.fallStartUs > 10 * kUs && s.round->gameMain.canCreateNewCube) s.phase = State::Phase::Idle;
}

// Landing error of a release in frame j (0: the coming one), for the likeliest fall.
float AutoPlayer::LandingError(const Field& field, int j) const {
  const State& s = *state_;
  const int n = (s.nLo + s.nHi) / 2;
  return std::fabs((s.blockCentre - s.aimOffset) - field.PredictTop(field.clock.ContactFrame(j, n)));
}
