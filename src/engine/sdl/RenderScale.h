// How many pixels the world is drawn with on a high-density screen. A phone's
// screen has two or three device pixels per CSS pixel; drawing the lit world
// at all of them costs the GPU four to nine times a plain screen's worth. The
// world is drawn at `Density()` device pixels per CSS pixel into its own
// target and stretched over the screen, while the canvas (HUD, labels) is
// drawn at the screen's full density so text stays sharp.
#pragma once

#include "engine/sdl/GlApi.h"

namespace engine::sdl {

class RenderScale {
 public:
  // Starts at min(ratio, 1.5): sharp enough at arm's length, a quarter of a
  // three-times screen's pixels. A ratio of 1 or less keeps 1 (no target).
  void Reset(float deviceRatio);
  // One frame's real interval: a run of slow frames, or one with a few that
  // missed the screen's refresh, lowers the density a step (never below 1); a
  // run of quick ones raises it back (never above the start), though not to a
  // density given up as slow until a while has passed: longer each time a
  // step up proves slow at once, so the density does not swing between two
  // steps, each swing costing the player frames.
  // Intervals of a stall (a hidden tab, a pause) are not counted.
  void Frame(double seconds);
  float Density() const { return density_; }
  // The world's share of the screen's pixels along each side (1: full).
  float Fraction() const { return density_ / ratio_; }

  static constexpr int kWindow = 30;                 // frames per judgement
  static constexpr double kSlowSeconds = 1.0 / 50;   // a mean above this lowers
  static constexpr double kQuickSeconds = 1.0 / 58;  // a mean below this raises
  static constexpr float kStep = 0.25f;
  // A frame shown a refresh late at 60 Hz takes twice the interval; a mean
  // hides a few of them, which the player still sees as stutter.
  static constexpr double kLateSeconds = 1.5 / 60;
  static constexpr int kLateFrames = 2;  // in a window: judged as slow as a slow mean
  static constexpr int kFirstHold = 8;   // windows a density given up waits; twice that after each failed step up
  static constexpr int kLongestHold = 256;

 private:
  float ratio_ = 1, cap_ = 1, density_ = 1;
  double sum_ = 0;
  int count_ = 0, late_ = 0;
  long windows_ = 0;    // judged since the reset
  long raisedAt_ = -1;  // the window that last raised the density
  float heldOff_ = 0;   // the density last given up as slow...
  long heldUntil_ = 0;  // ...is not taken again before this window
  int hold_ = kFirstHold;
};

// An offscreen colour and depth target the world is drawn into, then drawn
// over the whole screen as one opaque triangle, filtered or, at a whole
// multiple, with its pixels repeated (a blit could not go to a multisampled
// screen, and costs a software GPU about twice as much). Needs GL 3.3 or ES 3.
class WorldTarget {
 public:
  explicit WorldTarget(const GlApi& gl) : gl_(gl) {}
  ~WorldTarget();
  WorldTarget(const WorldTarget&) = delete;
  WorldTarget& operator=(const WorldTarget&) = delete;
  static bool Supported(const GlApi& gl);
  // Binds a target of this size (made or resized as needed). False: draw directly.
  bool Begin(int w, int h);
  // Back to the screen, with the world stretched over all of it.
  void End(int screenW, int screenH);

 private:
  void Release();
  bool MakeStretch();
  static bool WholeMultiple(int screen, int world);
  const GlApi& gl_;
  GLuint stretch_ = 0, corners_ = 0, cornerOrder_ = 0;
  GLint stretchTexLoc_ = -1, stretchAreaLoc_ = -1, stretchEdgeLoc_ = -1;
  GLint filter_ = GL_LINEAR;  // the target's filtering as last set
  GLuint framebuffer_ = 0, colour_ = 0, depth_ = 0;
  int w_ = 0, h_ = 0;          // the target's size
  int usedW_ = 0, usedH_ = 0;  // this frame's corner of it
  bool broken_ = false;
};

}  // namespace engine::sdl
