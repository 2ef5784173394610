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

struct Clock {
  std::int64_t nowUs;
  std::int64_t dtUs;
  std::int64_t fixedUs;
  float dt;
  // Fixed steps run by the end of the frame `i` frames ahead (0: the coming one).
  std::int64_t StepsAfter(int i) const { return (nowUs + (static_cast<std::int64_t>(i) + 1) * dtUs) / fixedUs; }
};

// Frame (counted from the coming one) whose fixed steps bring the contact, for
// a release in frame j and n steps of fall.
int ContactFrame(const Clock& c, int j, int n) {
  const std::int64_t target = c.StepsAfter(j) + n;
  for (int i = j + 1; i < j + 4000; ++i) {
    if (c.StepsAfter(i) >= target) return i;
  }
  return j + 4000;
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

void AutoPlayer::BeforeFrame(engine::Engine& engine) {
  State& s = *state_;
  engine::Input& in = engine.GetInput();
  const engine::Time& time = engine.GetTime();
  const std::int64_t now = time.nowUs;
  Clock clock{now, time.deltaTime > 0 ? Micros(time.deltaTime) : Micros(1.0 / 60.0),
              std::max<std::int64_t>(1, Micros(time.fixedDeltaTime)), time.deltaTime > 0 ? time.deltaTime : 1.0f / 60};
  const std::int64_t stepsNow = now / clock.fixedUs;

  const auto finishFrame = [&] { s.lastSteps = stepsNow; };

  if (!engine.PendingSceneLoad().empty()) {
    s.loadPending = true;
    s.clickDown = false;
    SetPointer(in, in.MousePosition(), false);
    return finishFrame();
  }
  engine::Scene& scene = engine.CurrentScene();
  if (s.loadPending) {
    s.loadPending = false;
    s.sceneEnteredUs = now;
    s.game = nullptr;
    s.phase = State::Phase::Idle;
  }

  // A click under way: release it where it was pressed.
  if (s.clickDown) {
    SetPointer(in, s.clickPos, false);
    s.clickDown = false;
    s.nextClickUs = now + kUs / 2;
    return finishFrame();
  }
  const auto click = [&](const char* name) -> bool {
    if (now < s.nextClickUs) return false;
    engine::SceneObject* button = scene.Find(name);
    Vec2 pos{};
    if (!button || !button->ActiveInHierarchy() ||
        !engine.Ui().ScreenCentre(*button, pos, in.screenWidth, in.screenHeight)) {
      return false;
    }
    SetPointer(in, pos, true);
    s.clickDown = true;
    s.clickPos = pos;
    return true;
  };

  if (scene.Name() == "Menue") {
    SetPointer(in, in.MousePosition(), false);
    if (now - s.sceneEnteredUs < kUs / 2) return finishFrame();
    if (!click("StartButton") && now - s.sceneEnteredUs > 20 * kUs) {
      engine::Log::Warning("built-in player: no start button in the lobby; loading the round directly");
      engine.LoadScene("Game");
      s.sceneEnteredUs = now;
    }
    return finishFrame();
  }
  if (scene.Name() != "Game") return finishFrame();

  if (!s.game) s.game = FindComponent<GameMain>(scene);
  GameMain* gm = s.game.Get();
  if (!gm || !gm->HasStarted()) return finishFrame();

  if (!s.inRound) {
    if (RoundOf(engine).RoundOver()) return finishFrame();
    s.inRound = true;
    s.over = false;
    s.countUpSeen = false;
    s.report = RoundReport{};
    s.report.highestMultiplier = std::max(1, RoundOf(engine).uiController.pointMultiplikator);
    s.lastBlockhight = RoundOf(engine).gameMain.Blockhight;
    s.lastPerfect = RoundOf(engine).uiController.perfektCounter;
    s.phase = State::Phase::Idle;
    s.readyAtUs = now + kUs / 4;
    s.justReleased = false;
  }

  // What the round did in the frame that just ran.
  RoundReport& r = s.report;
  bool landed = false;
  if (RoundOf(engine).gameMain.Blockhight != s.lastBlockhight) {
    if (!RoundOf(engine).RoundOver() && RoundOf(engine).gameMain.Blockhight > s.lastBlockhight) {
      landed = true;
      r.blocksLanded += 1;
    }
    s.lastBlockhight = RoundOf(engine).gameMain.Blockhight;
  }
  if (RoundOf(engine).uiController.perfektCounter > s.lastPerfect)
    r.perfectPlacements += RoundOf(engine).uiController.perfektCounter - s.lastPerfect;
  s.lastPerfect = RoundOf(engine).uiController.perfektCounter;
  r.highestMultiplier = std::max(r.highestMultiplier, RoundOf(engine).uiController.pointMultiplikator);
  r.points = RoundOf(engine).uiController.HPoints;
  r.money = RoundOf(engine).uiController.Money;
  r.deadMessage = RoundOf(engine).uiController.deadMessage;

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
    const int run = RoundOf(engine).uiController.perfektCounter;
    // A run of five pays 700 ms later and then grows the top block: let it.
    s.readyAtUs = now + (run > 0 && run % 5 == 0 ? 1400 * 1000 : 120 * 1000);
  }

  if (RoundOf(engine).RoundOver()) {
    if (!s.over) {
      s.over = true;
      s.overSinceUs = now;
      s.phase = State::Phase::Idle;
      SetPointer(in, in.MousePosition(), false);
      return finishFrame();
    }
    SetPointer(in, in.MousePosition(), false);
    // Wait for the results count-up, then leave by the popup's buttons.
    bool countUpDone = false;
    const std::int64_t since = now - s.overSinceUs;
    if (GoldTexController* gold = FindComponent<GoldTexController>(scene)) {
      const auto* anim = gold->GetObject().GetComponent<engine::Animation>();
      const bool playing = anim && anim->IsPlaying();
      if (playing) s.countUpSeen = true;
      countUpDone = !playing && (s.countUpSeen || since > 5 * kUs);
    }
    if (since < kUs || (!countUpDone && since < 60 * kUs)) return finishFrame();
    const char* button = s.againNext ? "AgainButton" : "MenueButton";
    if (click(button)) {
      reports_.push_back(r);
      s.inRound = false;
      s.againNext = !s.againNext;
    } else if (since > 90 * kUs) {
      engine::Log::Warning(std::string("built-in player: no \"") + button + "\" to press; reloading the round");
      reports_.push_back(r);
      s.inRound = false;
      engine.LoadScene("Game");
    }
    return finishFrame();
  }

  // Playing.
  engine::SceneObject* top = RoundOf(engine).gameMain.oldcube_o.Get();
  engine::SceneObject* base = gm->base_o.Get();
  engine::Camera* cam = engine::Camera::Main(scene);
  if (!top || !base || !cam) {
    SetPointer(in, in.MousePosition(), false);
    return finishFrame();
  }
  const float topX = top->GetTransform().Position().x;
  const float topWidth = top->GetTransform().WorldScale().x;
  const float baseX = base->GetTransform().Position().x;
  const float stack = RoundOf(engine).gameMain.Blockhight;
  const auto predictTop = [&](int frames) {
    return topX + BaseShift(baseX, RoundOf(engine).baseController.speed, stack, clock.dt, frames);
  };
  // Landing error of a release in frame j (0: the coming one), for the likeliest fall.
  const auto landingError = [&](int j) {
    const int n = (s.nLo + s.nHi) / 2;
    return std::fabs((s.blockCentre - s.aimOffset) - predictTop(ContactFrame(clock, j, n)));
  };
  const auto toScreen = [&](float worldX) {
    const Vec3 p = cam->WorldToScreenPoint(Vec3{worldX, RoundOf(engine).gameMain.hight, 0});
    return p.x;
  };

  switch (s.phase) {
    case State::Phase::Idle: {
      SetPointer(in, in.MousePosition(), false);
      if (now < s.readyAtUs || !RoundOf(engine).gameMain.canCreateNewCube || gm->startPosition != -2000.0f ||
          RoundOf(engine).uiController.Money <= 0) {
        break;
      }
      if (s.nHi == 0) {
        // First guess from free fall over one block of height, steps of the fixed rate.
        const double g = std::fabs(static_cast<double>(engine.Physics().Gravity().y));
        const double h = static_cast<double>(time.fixedDeltaTime);
        const double drop =
            static_cast<double>(RoundOf(engine).gameMain.hight) - RoundOf(engine).gameMain.Blockhight - 0.5;
        int n = 1;
        while (n < 400 && g * h * h * n * (n + 1) / 2 < drop - 0.02) ++n;
        s.nLo = std::max(1, n - 1);
        s.nHi = n + 1;
      }
      const engine::SceneObject* holder = RoundOf(engine).gameMain.mainCube_o_s.Get();
      float holderScale = holder ? holder->GetTransform().WorldScale().x : 1.0f;
      if (!(holderScale > 0)) holderScale = 1;

      const int landed = r.blocksLanded;
      s.missing = mode_ == AutoMode::Miss ? landed >= 2 : landed >= (mode_ == AutoMode::Perfect ? 30 : 60);
      float width = topWidth;
      s.aimOffset = 0;
      s.tolerance = 0.005f + 0.6f * std::fabs(RoundOf(engine).baseController.speed) * clock.dt;
      if (s.missing) {
        s.tolerance = 1e9f;
      } else if (mode_ == AutoMode::Perfect) {
        // Room for the release-frame rounding, and for the fall lengths still thought possible.
        const float frameMove = std::fabs(RoundOf(engine).baseController.speed) * clock.dt;
        const float spread = std::fabs(predictTop(ContactFrame(clock, kDragFrames + 1, s.nHi)) -
                                       predictTop(ContactFrame(clock, kDragFrames + 1, s.nLo)));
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
      width = std::min(width, static_cast<float>((RoundOf(engine).uiController.Money - 1) / GameMain::costProMeter));
      width = std::max(width, 0.1f);
      float local = std::floor(width / holderScale * 100.0f) / 100.0f;
      if (local < 0.01f) local = 0.01f;

      const int releaseFrame = kDragFrames + 1;
      const int nMid = (s.nLo + s.nHi) / 2;
      float centre = predictTop(ContactFrame(clock, releaseFrame, nMid)) + s.aimOffset;
      if (s.missing) {
        const float gap = topWidth * 0.5f + local * holderScale * 0.5f + 1.0f;
        s.aimOffset = centre > 0 ? -gap : gap;
        centre += s.aimOffset;
      }
      s.blockCentre = centre;
      const float start = centre - local;
      const float end = start + 2 * local + 0.004f;
      const float y = static_cast<float>(in.screenHeight) * (s.pressFailures % 2 == 0 ? 0.55f : 0.35f);
      s.pressScreen = {toScreen(start), y};
      s.endScreen = {toScreen(end), y};
      SetPointer(in, s.pressScreen, true);
      s.dragFrame = 0;
      s.holdFrames = 0;
      s.phase = State::Phase::Drawing;
      break;
    }
    case State::Phase::Drawing: {
      if (!gm->currentCube_o.Alive()) {
        // The press did not start a block (a control took it): try elsewhere.
        s.pressFailures += 1;
        SetPointer(in, s.pressScreen, false);
        s.phase = State::Phase::Idle;
        s.readyAtUs = now + kUs / 5;
        break;
      }
      s.dragFrame += 1;
      const float f = static_cast<float>(s.dragFrame) / kDragFrames;
      SetPointer(in, {s.pressScreen.x + (s.endScreen.x - s.pressScreen.x) * std::min(1.0f, f), s.endScreen.y}, true);
      if (s.dragFrame >= kDragFrames) s.phase = State::Phase::Holding;
      break;
    }
    case State::Phase::Holding: {
      if (!gm->currentCube_o.Alive()) {
        SetPointer(in, s.endScreen, false);
        s.phase = State::Phase::Idle;
        break;
      }
      s.holdFrames += 1;
      const float now0 = landingError(0);
      const bool release =
          s.missing || (now0 <= s.tolerance && now0 <= landingError(1)) || s.holdFrames > 60 * 20;
      SetPointer(in, s.endScreen, !release);
      if (release) {
        s.phase = State::Phase::Falling;
        s.justReleased = true;
        s.fallStartUs = now;
      }
      break;
    }
    case State::Phase::Falling:
      SetPointer(in, s.endScreen, false);
      // A landing always raises the stack; this only guards against a block that never comes down.
      if (now - s.fallStartUs > 10 * kUs && RoundOf(engine).gameMain.canCreateNewCube) s.phase = State::Phase::Idle;
      break;
  }
  finishFrame();
}
