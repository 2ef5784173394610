// Replays: a whole run kept at the engine's frame boundary (the seed, the save
// and preferences it started from, and for every frame its time step and the
// input the engine took), so that playing it again reaches the same state bit
// for bit on the same build.
//
// File: "TOWERRPL", the format number and the game's version (varints and a
// length-prefixed string, uncompressed so that a replay of another version can
// be named), the inflated size, then one zlib stream of the payload: seed,
// start scene, save bytes, preference bytes, frame count and the frames. Each
// frame is a varint of flags saying what changed since the frame before, then only
// the changed values; floats travel as zigzag varints of the difference of
// their bit patterns, so they come back exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Input.h"

namespace engine {
class Engine;
}

namespace app {

// What the engine took in one frame.
struct ReplayFrame {
  float dt = 0;
  engine::DeviceType device = engine::DeviceType::Desktop;
  engine::Vec2 mouse{};
  bool mouseDown = false;
  std::vector<engine::Touch> touches;
  int screenWidth = 0;
  int screenHeight = 0;
  engine::Insets safeArea{};
  bool paused = false;                 // the pause menu was open as the frame began
  std::vector<engine::NavAction> nav;  // menu commands from keys and buttons
  engine::KeyCursor keyCursor{};       // the key cursor as the play field shows it
};

struct Replay {
  std::string version;  // the game's version that recorded it
  std::uint64_t seed = 0;
  std::string scene;                 // the scene the run started in
  std::optional<std::string> save;   // the save file's bytes at the start, if there was one
  std::optional<std::string> prefs;  // the preferences file's bytes at the start, if there were any
  // The frames as a FrameEncoder wrote them, read back one at a time by a
  // FrameReader: a long run never sits in memory as frames.
  std::string frameBytes;
  std::size_t frameCount = 0;
};

inline constexpr std::string_view kReplayMagic = "TOWERRPL";
inline constexpr std::uint64_t kReplayFormat = 2;
// A file is refused above these sizes, before and after inflating; a recording
// that would outgrow the inflated cap stops there (about an hour of play).
inline constexpr std::size_t kMaxReplayFileBytes = 4u << 20;
inline constexpr std::size_t kMaxReplayInflatedBytes = 32u << 20;
inline constexpr int kMaxReplayTouches = 16;
inline constexpr int kMaxReplayNav = 64;  // menu commands in one frame

// The frame as the engine holds it right before Frame(dt).
ReplayFrame CaptureFrame(const engine::Engine& engine, float dt);
// Writes the frame into the engine's input, and opens or closes the pause
// menu as it stood when the frame was recorded.
void ApplyFrame(const ReplayFrame& frame, engine::Engine& engine);

// The payload's encoding of the frames, uncompressed: appended one at a time.
class FrameEncoder {
 public:
  void Add(const ReplayFrame& frame);
  const std::string& Bytes() const { return out_; }
  std::size_t Count() const { return count_; }

 private:
  std::string out_;
  std::size_t count_ = 0;
  ReplayFrame last_;
};

// The frames of a replay, oldest first. Next is false after the last frame,
// or at a frame that does not read (never in a replay DecodeReplay accepted).
class FrameReader {
 public:
  explicit FrameReader(const Replay& replay) : bytes_(replay.frameBytes), left_(replay.frameCount) {}
  bool Next(ReplayFrame& frame);
  bool AtEnd() const { return left_ == 0; }
  std::size_t BytesLeft() const { return bytes_.size() - at_; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  std::size_t left_;
  ReplayFrame last_;
};

// The whole file. Nothing (with a message) when it would be over the caps.
std::optional<std::string> EncodeReplay(const Replay& replay, std::string& error);
// Same, with the frames of a FrameEncoder.
std::optional<std::string> EncodeReplay(const Replay& header, const FrameEncoder& frames, std::string& error);

// Reads a file's bytes; false with a message naming what is wrong: not a
// replay, another version (both named), another format, truncated, corrupt,
// too large.
bool DecodeReplay(std::string_view bytes, const std::string& ourVersion, Replay& out, std::string& error);

// Reads and decodes `path` for this build's version.
bool LoadReplay(const std::string& path, Replay& out, std::string& error);

// A seed for a recorded run that was given none: different every run, like
// an unseeded run's, but known so that it can be kept.
std::uint64_t FreshSeed();

// Records a run: the start is taken when it is made (after the data folder is
// set up), then one frame at a time.
class ReplayRecorder {
 public:
  ReplayRecorder(std::uint64_t seed, const std::string& scene);
  void Capture(const engine::Engine& engine, float dt);
  std::size_t Frames() const { return frames_.Count(); }
  // False (with a message) when it cannot be written; stderr says when the
  // recording stopped at the cap.
  bool Write(const std::string& path, std::string& error) const;

 private:
  Replay header_;
  FrameEncoder frames_;
  bool full_ = false;
};

}  // namespace app

namespace app {

// A challenge: one round of a player, to be watched and then played on the
// same seed by a friend. It starts with the frame that built the round's
// scene and ends with the frame in which the round ended; the save and the
// preferences stay at home.
//
// Code: "TWRC", the format number and the game's version (as a replay's
// head), the inflated size, then one zlib stream of seed, points, step
// phase, base speed (its bits), frame count and the frames; all of it in URL-safe base64 without padding.
struct Challenge {
  std::string version;
  std::uint64_t seed = 0;
  std::int64_t points = 0;
  // Microseconds towards the next fixed step as the round began: the watched
  // round starts at the same point of the physics beat.
  std::uint32_t stepPhaseUs = 0;
  // The base's speed as the round began: it carries over from round to round.
  float baseSpeed = 2;
  std::string frameBytes;  // as a FrameEncoder wrote them
  std::size_t frameCount = 0;
};

inline constexpr std::string_view kChallengeMagic = "TWRC";
inline constexpr std::uint64_t kChallengeFormat = 1;
// Longer codes are refused before anything is decoded; a link must stay
// something a chat or a mail carries whole.
inline constexpr std::size_t kMaxChallengeCodeChars = 64u << 10;
inline constexpr std::size_t kMaxChallengeInflatedBytes = 4u << 20;

// What a refused code did wrong, for the player's message.
enum class CodeProblem { None, Empty, TooLong, Damaged, OtherVersion };

std::string Base64UrlEncode(std::string_view bytes);
// Accepts the unpadded form and correct "=" padding; anything else (a
// character outside the alphabet, a length no encoding has, stray bits in
// the last character) is nothing.
std::optional<std::string> Base64UrlDecode(std::string_view text);

// Nothing (with a message) when the code would be over the caps.
std::optional<std::string> EncodeChallenge(const Challenge& challenge, std::string& error);
// Takes a bare code or a whole link (whatever follows "#c="), spaces around it
// allowed. False with the problem and a message naming it (both versions for
// another version's code, whose version is then left in out.version).
bool DecodeChallenge(std::string_view text, const std::string& ourVersion, Challenge& out, CodeProblem& problem,
                     std::string& error);

}  // namespace app

namespace app {

// The rounds of this run as challenges: records each round from the frame
// that builds it to the frame in which it ends, keeps the last one, and plays
// a friend's round back at double speed.
class RoundTape {
 public:
  // Right before engine.Frame(dt). While watching, runs one recorded frame
  // itself and leaves the next one to the caller's Frame, with its dt.
  void AtFrame(engine::Engine& engine, float& dt);

  // A round of this run that ended (or the one that is ending this frame).
  bool HasRound() const { return (recording_ || finished_) && !watch_; }
  // The round that ended last; nothing before one has, or when it was too long to keep.
  std::optional<Challenge> LastRound() const;
  // Plays `challenge` back: loads "Game" itself, after one lobby frame timed
  // so that the round starts at the recorded point of the physics beat.
  void Watch(const Challenge& challenge);
  bool Watching() const { return watch_.has_value(); }

  // A round longer than this is not kept: its code would be far over the limit.
  static constexpr std::size_t kMaxRoundBytes = kMaxChallengeInflatedBytes;

 private:
  void StopWatching(engine::Engine& engine);

  FrameEncoder frames_;
  bool recording_ = false;
  bool finished_ = false;
  bool tooLong_ = false;
  std::uint64_t seed_ = 0;
  std::int64_t points_ = 0;
  float baseSpeed_ = 2;

  std::optional<Replay> watch_;  // the friend's frames, as a replay's
  std::optional<FrameReader> reader_;
  bool playing_ = false;
  std::uint32_t watchPhaseUs_ = 0;
  std::uint32_t phaseUs_ = 0;
  engine::DeviceType ownDevice_ = engine::DeviceType::Desktop;
  bool blockedWrites_ = false;
};

}  // namespace app
