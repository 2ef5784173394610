/*
 * Records the input and timing of a run frame by frame into a compact byte stream, and reads it
 * back to drive an engine through the same frames. A frame is stored as its difference from the
 * one before, so FrameEncoder::Add and ReadFrame must stay mirror images and frames can be read
 * only in order from the first. The stream is wrapped either as a replay file with seed, scene,
 * save and preferences, or as a base64 code holding one round. Decoding reads all frames once
 * before handing them out. RoundTape builds on this: called per frame, it tapes a round or plays
 * back a friend's.
 */
#include "app/Replay.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <random>

#include "app/Dump.h"
#include "engine/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SafeFile.h"
#include "hud/UiController.h"
#include "lobby/Challenge.h"
#include "persistence/MenueMain.h"
#include "round/GameMain.h"
#include "state/RoundState.h"
#include "state/SessionState.h"

namespace app {
namespace {

constexpr std::size_t kMaxVersionBytes = 64;
constexpr std::size_t kMaxSceneBytes = 64;
constexpr int kMaxSide = 1 << 16;

// What a frame's flags byte says.
enum : unsigned {
  // Two kinds of bits: kMouseDown, kPaused and kCursorShown are the value itself, while the others
  // say that a field follows in the stream. A field whose bit is clear keeps its value from the
  // frame before, except nav, which is then empty. A new bit also needs the limit in ReadFrame
  // raised.
  kDt = 1,
  kMouseMoved = 2,
  kMouseDown = 4,
  kTouches = 8,
  kScreen = 16,
  kSafeArea = 32,
  kDevice = 64,
  kPaused = 128,
  kCursorShown = 256,
  kCursorMoved = 512,
  kNav = 1024,
};

// memcpy rather than std::bit_cast, which the page's standard library lacks.
std::uint32_t Bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
float FromBits(std::uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}
// Compares bit patterns, not values: 0.0 and -0.0 count as different and a NaN equals itself, so a
// replayed float is the recorded one to the last bit.
bool Same(float a, float b) { return Bits(a) == Bits(b); }

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}
  // Seven bits a byte, lowest first, with the top bit set while more follow. 300 becomes AC 02:
  // its low seven bits are 2C, plus 80, and 300 >> 7 is 2.
  void U(std::uint64_t v) {
    while (v >= 0x80) {
      out_.push_back(static_cast<char>((v & 0x7F) | 0x80));
      v >>= 7;
    }
    out_.push_back(static_cast<char>(v));
  }
  // Zigzag: the sign moves to the lowest bit so that small negative numbers stay short too. 0, -1,
  // 1, -2 become 0, 1, 2, 3.
  void S(std::int64_t v) { U((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63)); }
  // Exact: the difference of the bit patterns, which is small for nearby values.
  void F(float v, float previous) { S(static_cast<std::int64_t>(Bits(v)) - static_cast<std::int64_t>(Bits(previous))); }
  void Str(std::string_view s) {
    U(s.size());
    out_.append(s);
  }
  // A leading 0 or 1 keeps an absent string apart from an empty one.
  void Blob(const std::optional<std::string>& s) {
    U(s ? 1 : 0);
    if (s) Str(*s);
  }

 private:
  std::string& out_;
};

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  // Returns false when the input ends inside a number or the number needs more than 64 bits. Nine
  // bytes carry 63 bits, so a tenth may add just one, which is why it must be 0 or 1.
  bool U(std::uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at_ >= in_.size()) return false;
      const auto b = static_cast<std::uint8_t>(in_[at_++]);
      if (shift == 63 && b > 1) return false;  // past 64 bits
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  bool S(std::int64_t& v) {
    std::uint64_t u = 0;
    if (!U(u)) return false;
    // Undoes the zigzag of Writer::S: 3 gives 1 ^ -1, which is -2, and 2 gives 1 ^ 0, which is 1.
    v = static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1);
    return true;
  }
  bool F(float& v, float previous) {
    std::int64_t d = 0;
    constexpr std::int64_t kSpan = std::numeric_limits<std::uint32_t>::max();
    // Two 32-bit patterns differ by no more than kSpan either way. Checking this first keeps the
    // sum below from overflowing, and the sum must then itself be a 32-bit pattern.
    if (!S(d) || d < -kSpan || d > kSpan) return false;
    const std::int64_t bits = static_cast<std::int64_t>(Bits(previous)) + d;
    if (bits < 0 || bits > std::numeric_limits<std::uint32_t>::max()) return false;
    v = FromBits(static_cast<std::uint32_t>(bits));
    return true;
  }
  bool Str(std::string& s, std::size_t max) {
    std::uint64_t n = 0;
    // The length is compared with what is left rather than added to at_, since a huge n could wrap
    // the sum. at_ never passes the size, so the subtraction cannot go below zero.
    if (!U(n) || n > max || n > in_.size() - at_) return false;
    s.assign(in_.substr(at_, n));
    at_ += n;
    return true;
  }
  bool Blob(std::optional<std::string>& s, std::size_t max) {
    std::uint64_t present = 0;
    if (!U(present) || present > 1) return false;
    if (!present) {
      s.reset();
      return true;
    }
    s.emplace();
    return Str(*s, max);
  }
  std::size_t Left() const { return in_.size() - at_; }
  std::size_t At() const { return at_; }

 private:
  std::string_view in_;
  std::size_t at_ = 0;
};

bool SameTouches(const std::vector<engine::Touch>& a, const std::vector<engine::Touch>& b) {
  // A finger set down or lifted changes the size, which alone is enough to have the whole list
  // written again.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].fingerId != b[i].fingerId || a[i].phase != b[i].phase || !Same(a[i].position.x, b[i].position.x) ||
        !Same(a[i].position.y, b[i].position.y))
      return false;
  }
  return true;
}

bool SameInsets(const engine::Insets& a, const engine::Insets& b) {
  return Same(a.left, b.left) && Same(a.top, b.top) && Same(a.right, b.right) && Same(a.bottom, b.bottom);
}

// A touch is coded against the touch at the same place in the frame before.
engine::Vec2 TouchBefore(const std::vector<engine::Touch>& before, std::size_t i) {
  // A touch with no predecessor is coded against the default Vec2. Writer and reader both go
  // through here, so they agree on that starting point.
  return i < before.size() ? before[i].position : engine::Vec2{};
}

// On entry f must hold the frame before, and it is updated in place: unflagged fields stay as they
// are and floats are read as differences from the old value. After a false return f may be half
// changed and must not serve as the base for another frame. The fields come in the order
// FrameEncoder::Add writes them.
bool ReadFrame(Reader& r, ReplayFrame& f) {
  std::uint64_t flags = 0;
  // All eleven bits together make 2047, so anything from 2048 up has a bit that no field belongs
  // to.
  if (!r.U(flags) || flags >= 2048) return false;
  if (flags & kDt && !r.F(f.dt, f.dt)) return false;
  if (flags & kMouseMoved && !(r.F(f.mouse.x, f.mouse.x) && r.F(f.mouse.y, f.mouse.y))) return false;
  f.mouseDown = flags & kMouseDown;
  if (flags & kTouches) {
    std::uint64_t n = 0;
    // The count is checked before the vector is made, so a damaged number cannot ask for a huge
    // allocation.
    if (!r.U(n) || n > kMaxReplayTouches) return false;
    // Read into a list of its own, because the positions are differences from f.touches, which
    // must keep the old frame's touches until the last one is read.
    std::vector<engine::Touch> touches(n);
    for (std::size_t i = 0; i < n; ++i) {
      std::int64_t id = 0;
      std::uint64_t phase = 0;
      const engine::Vec2 before = TouchBefore(f.touches, i);
      // Checked while still 64 bits wide; the cast to int further down would otherwise turn an id
      // out of range into a different one.
      if (!r.S(id) || id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max()) return false;
      if (!r.U(phase) || phase > static_cast<std::uint64_t>(engine::TouchPhase::Cancelled)) return false;
      if (!r.F(touches[i].position.x, before.x) || !r.F(touches[i].position.y, before.y)) return false;
      touches[i].fingerId = static_cast<int>(id);
      touches[i].phase = static_cast<engine::TouchPhase>(phase);
    }
    f.touches = std::move(touches);
  }
  if (flags & kScreen) {
    std::uint64_t w = 0, h = 0;
    if (!r.U(w) || !r.U(h) || w > kMaxSide || h > kMaxSide) return false;
    f.screenWidth = static_cast<int>(w);
    f.screenHeight = static_cast<int>(h);
  }
  if (flags & kSafeArea) {
    engine::Insets& s = f.safeArea;
    if (!r.F(s.left, s.left) || !r.F(s.top, s.top) || !r.F(s.right, s.right) || !r.F(s.bottom, s.bottom)) return false;
  }
  if (flags & kDevice) {
    std::uint64_t d = 0;
    if (!r.U(d) || d > static_cast<std::uint64_t>(engine::DeviceType::Other)) return false;
    f.device = static_cast<engine::DeviceType>(d);
  }
  f.paused = flags & kPaused;
  f.keyCursor.shown = flags & kCursorShown;
  if (flags & kCursorMoved && !(r.F(f.keyCursor.at.x, f.keyCursor.at.x) && r.F(f.keyCursor.at.y, f.keyCursor.at.y)))
    return false;
  // Menu actions belong to a single frame and are not carried over as the other fields are;
  // without this an action would repeat on each later frame.
  f.nav.clear();
  if (flags & kNav) {
    std::uint64_t n = 0;
    // The encoder sets kNav only for a non-empty list, so a count of zero marks damaged data.
    if (!r.U(n) || n == 0 || n > kMaxReplayNav) return false;
    for (std::uint64_t i = 0; i < n; ++i) {
      std::uint64_t a = 0;
      if (!r.U(a) || a > static_cast<std::uint64_t>(engine::NavAction::Back)) return false;
      f.nav.push_back(static_cast<engine::NavAction>(a));
    }
  }
  return true;
}

// The first part of a replay's packed payload. DecodeReplay reads these fields back in the same
// order, and the frame bytes follow directly after the count.
std::string PayloadStart(const Replay& header, std::size_t frameCount) {
  std::string out;
  Writer w(out);
  w.U(header.seed);
  w.Str(header.scene);
  w.Blob(header.save);
  w.Blob(header.prefs);
  w.U(frameCount);
  return out;
}

// Packs a followed by b as one zlib stream, without first joining them into one string.
bool Deflate(std::string_view a, std::string_view b, std::string& out) {
  z_stream z{};
  if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK) return false;
  // The output is sized for the worst case up front, so one deflate call per part is enough and
  // there is no loop to refill the buffer.
  out.resize(deflateBound(&z, static_cast<uLong>(a.size() + b.size())) + 64);
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  bool ok = true;
  for (const std::string_view* part : {&a, &b}) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part->data()));
    z.avail_in = static_cast<uInt>(part->size());
    // The comparison is by address: the second part, even when empty, gets Z_FINISH, which must
    // then report the end of the stream. The first part must leave the stream open, hence Z_OK.
    const int flush = part == &b ? Z_FINISH : Z_NO_FLUSH;
    const int rc = deflate(&z, flush);
    if (flush == Z_FINISH ? rc != Z_STREAM_END : rc != Z_OK) ok = false;
  }
  out.resize(z.total_out);
  deflateEnd(&z);
  return ok;
}

// Inflates exactly `size` bytes from `in`, which must hold one whole zlib
// stream and nothing after it; never more than `size` bytes of memory.
bool Inflate(std::string_view in, std::size_t size, std::string& out, std::string& error) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    error = "it cannot be unpacked (out of memory)";
    return false;
  }
  // The caller must have checked size against its limit, because the whole amount is allocated
  // here before a byte is unpacked.
  out.resize(size);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = inflate(&z, Z_FINISH);
  if (rc == Z_BUF_ERROR && z.avail_out == 0) {
    // Full, but the stream goes on: one byte more tells a longer stream from a
    // stream that ends exactly here.
    unsigned char extra = 0;
    z.next_out = &extra;
    z.avail_out = 1;
    rc = inflate(&z, Z_FINISH);
    // Z_NEED_DICT serves here as a marker for a stream that is too long, so that the messages
    // below can tell it from a truncated one.
    if (z.avail_out == 0) rc = Z_NEED_DICT;  // more than it said
  }
  // Three conditions: the stream reached its end, it gave exactly the promised number of bytes,
  // and no input is left behind it.
  const bool whole = rc == Z_STREAM_END && z.total_out == size && z.avail_in == 0;
  if (!whole) {
    if (rc == Z_NEED_DICT)
      error = "it unpacks to more than it says";
    else if (rc == Z_STREAM_END && z.avail_in != 0)
      error = "it has bytes after its end";
    else if (rc == Z_STREAM_END)
      error = "it unpacks to less than it says";
    else if (rc == Z_DATA_ERROR)
      error = "it is corrupt";
    else
      error = "it is truncated";
  }
  inflateEnd(&z);
  return whole;
}

}  // namespace

ReplayFrame CaptureFrame(const engine::Engine& engine, float dt) {
  // GetInput is not const, hence the cast; the input is only read here.
  const engine::Input& in = const_cast<engine::Engine&>(engine).GetInput();
  ReplayFrame f;
  f.dt = dt;
  f.device = in.deviceType;
  f.mouse = in.MousePosition();
  f.mouseDown = in.MouseButton(0);
  f.touches = in.RawTouches();
  f.screenWidth = in.screenWidth;
  f.screenHeight = in.screenHeight;
  f.safeArea = in.safeArea;
  f.paused = engine.Paused();
  f.nav = in.NavActions();
  f.keyCursor = in.keyCursor;
  return f;
}

void ApplyFrame(const ReplayFrame& f, engine::Engine& engine) {
  engine::Input& in = engine.GetInput();
  in.deviceType = f.device;
  in.SetMouse(f.mouse, f.mouseDown);
  in.SetTouches(f.touches);
  in.screenWidth = f.screenWidth;
  in.screenHeight = f.screenHeight;
  in.safeArea = f.safeArea;
  // Cleared first, so that actions left from live input or from the frame before do not mix with
  // the recorded ones.
  in.ClearNav();
  for (engine::NavAction a : f.nav) in.PushNav(a);
  in.keyCursor = f.keyCursor;
  // The recording's own frames open and close the menu through its controls;
  // this only repeats what a key or a lost focus did between frames.
  if (engine.Paused() != f.paused) engine.RequestPause(f.paused);
}

// Writes one frame as its difference from last_, then makes the frame the new last_. The flags are
// worked out first because they precede the fields. A frame equal to the one before, with no
// button, pause, cursor or nav, costs a single 0 byte.
void FrameEncoder::Add(const ReplayFrame& f) {
  Writer w(out_);
  const ReplayFrame& p = last_;
  unsigned flags = 0;
  if (!Same(f.dt, p.dt)) flags |= kDt;
  if (!Same(f.mouse.x, p.mouse.x) || !Same(f.mouse.y, p.mouse.y)) flags |= kMouseMoved;
  if (f.mouseDown) flags |= kMouseDown;
  if (!SameTouches(f.touches, p.touches)) flags |= kTouches;
  if (f.screenWidth != p.screenWidth || f.screenHeight != p.screenHeight) flags |= kScreen;
  if (!SameInsets(f.safeArea, p.safeArea)) flags |= kSafeArea;
  if (f.device != p.device) flags |= kDevice;
  if (f.paused) flags |= kPaused;
  if (f.keyCursor.shown) flags |= kCursorShown;
  if (!Same(f.keyCursor.at.x, p.keyCursor.at.x) || !Same(f.keyCursor.at.y, p.keyCursor.at.y)) flags |= kCursorMoved;
  if (!f.nav.empty()) flags |= kNav;
  w.U(flags);
  if (flags & kDt) w.F(f.dt, p.dt);
  if (flags & kMouseMoved) {
    w.F(f.mouse.x, p.mouse.x);
    w.F(f.mouse.y, p.mouse.y);
  }
  if (flags & kTouches) {
    // Touches beyond the limit are dropped, since ReadFrame refuses a frame with more.
    const std::size_t n = std::min<std::size_t>(f.touches.size(), kMaxReplayTouches);
    w.U(n);
    for (std::size_t i = 0; i < n; ++i) {
      const engine::Touch& t = f.touches[i];
      const engine::Vec2 before = TouchBefore(p.touches, i);
      w.S(t.fingerId);
      w.U(static_cast<std::uint64_t>(t.phase));
      w.F(t.position.x, before.x);
      w.F(t.position.y, before.y);
    }
  }
  if (flags & kScreen) {
    // Sizes are written whole, not as differences, so clamping one here does not shift the values
    // of later frames.
    w.U(static_cast<std::uint64_t>(std::clamp(f.screenWidth, 0, kMaxSide)));
    w.U(static_cast<std::uint64_t>(std::clamp(f.screenHeight, 0, kMaxSide)));
  }
  if (flags & kSafeArea) {
    w.F(f.safeArea.left, p.safeArea.left);
    w.F(f.safeArea.top, p.safeArea.top);
    w.F(f.safeArea.right, p.safeArea.right);
    w.F(f.safeArea.bottom, p.safeArea.bottom);
  }
  if (flags & kDevice) w.U(static_cast<std::uint64_t>(f.device));
  if (flags & kCursorMoved) {
    w.F(f.keyCursor.at.x, p.keyCursor.at.x);
    w.F(f.keyCursor.at.y, p.keyCursor.at.y);
  }
  if (flags & kNav) {
    const std::size_t n = std::min<std::size_t>(f.nav.size(), kMaxReplayNav);
    w.U(n);
    for (std::size_t i = 0; i < n; ++i) w.U(static_cast<std::uint64_t>(f.nav[i]));
  }
  last_ = f;
  // The reader knows only the touches that were written, so the base for the next frame is cut to
  // the same list.
  if (last_.touches.size() > kMaxReplayTouches) last_.touches.resize(kMaxReplayTouches);
  ++count_;
}

namespace {

std::optional<std::string> Encode(const Replay& header, std::string_view frames, std::size_t count,
                                  std::string& error) {
  const std::string start = PayloadStart(header, count);
  const std::size_t inflated = start.size() + frames.size();
  // The same limit that DecodeReplay applies, so a replay that could not be read back is refused
  // at writing.
  if (inflated > kMaxReplayInflatedBytes) {
    error = "the replay would unpack to " + std::to_string(inflated) + " bytes, over the limit of " +
            std::to_string(kMaxReplayInflatedBytes);
    return std::nullopt;
  }
  std::string out(kReplayMagic);
  Writer w(out);
  // Magic, format, version and unpacked size stay outside the packed part, so that a reader can
  // refuse a file before unpacking anything.
  w.U(kReplayFormat);
  w.Str(header.version.substr(0, kMaxVersionBytes));
  w.U(inflated);
  std::string packed;
  if (!Deflate(start, frames, packed)) {
    error = "the replay could not be packed";
    return std::nullopt;
  }
  out += packed;
  if (out.size() > kMaxReplayFileBytes) {
    error = "the replay would take " + std::to_string(out.size()) + " bytes, over the limit of " +
            std::to_string(kMaxReplayFileBytes);
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<std::string> EncodeReplay(const Replay& header, const FrameEncoder& frames, std::string& error) {
  return Encode(header, frames.Bytes(), frames.Count(), error);
}

std::optional<std::string> EncodeReplay(const Replay& replay, std::string& error) {
  return Encode(replay, replay.frameBytes, replay.frameCount, error);
}

bool FrameReader::Next(ReplayFrame& frame) {
  if (left_ == 0) return false;
  // Starts at the first unread byte. at_ moves on only after a whole frame has been read, by as
  // many bytes as that frame took.
  Reader r(bytes_.substr(at_));
  if (!ReadFrame(r, last_)) {
    // A bad frame ends the reading for good: last_ may be half updated, and later frames build on
    // it.
    left_ = 0;
    return false;
  }
  at_ += r.At();
  --left_;
  frame = last_;
  return true;
}

// Checks run from cheap to costly: size, magic, header, then unpacking and a pass over all frames.
// out is assigned only at the very end, so a refused replay leaves it as it was.
bool DecodeReplay(std::string_view bytes, const std::string& ourVersion, Replay& out, std::string& error) {
  if (bytes.size() > kMaxReplayFileBytes) {
    error = "it is larger than a replay can be (" + std::to_string(bytes.size()) + " bytes, the limit is " +
            std::to_string(kMaxReplayFileBytes) + ")";
    return false;
  }
  if (bytes.substr(0, kReplayMagic.size()) != kReplayMagic) {
    error = "it is not a replay of this game";
    return false;
  }
  Reader r(bytes.substr(kReplayMagic.size()));
  std::uint64_t format = 0, inflated = 0;
  std::string version;
  if (!r.U(format) || !r.Str(version, kMaxVersionBytes) || !r.U(inflated)) {
    error = "it is truncated or corrupt";
    return false;
  }
  // Compared before the format, so that a replay from another version is named as such even when
  // its format differs too.
  if (version != ourVersion) {
    error = "it was recorded by tower " + version + " and this is tower " + ourVersion +
            "; a replay plays back only on the version that recorded it";
    return false;
  }
  if (format != kReplayFormat) {
    error = "it has replay format " + std::to_string(format) + ", which this game (format " +
            std::to_string(kReplayFormat) + ") cannot read";
    return false;
  }
  if (inflated > kMaxReplayInflatedBytes) {
    error = "it says it unpacks to " + std::to_string(inflated) + " bytes, over the limit of " +
            std::to_string(kMaxReplayInflatedBytes);
    return false;
  }
  std::string payload;
  if (!Inflate(bytes.substr(kReplayMagic.size() + r.At()), static_cast<std::size_t>(inflated), payload, error))
    return false;

  Replay rp;
  rp.version = version;
  Reader p(payload);
  std::uint64_t count = 0;
  // The count is bounded by the bytes left: with 100 bytes remaining, more than 100 frames cannot
  // be there. This also bounds the loop below.
  if (!p.U(rp.seed) || !p.Str(rp.scene, kMaxSceneBytes) || rp.scene.empty() ||
      !p.Blob(rp.save, MenueMain::kMaxSaveBytes) || !p.Blob(rp.prefs, MenueMain::kMaxSaveBytes) || !p.U(count) ||
      count > p.Left()) {  // each frame takes at least its flags byte
    error = "its start is corrupt";
    return false;
  }
  // What remains after the start is the frame bytes alone, which is what FrameReader expects.
  payload.erase(0, p.At());
  rp.frameBytes = std::move(payload);
  rp.frameCount = static_cast<std::size_t>(count);
  // Every frame is read once here, so that playing back never meets a bad one.
  FrameReader frames(rp);
  ReplayFrame f;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!frames.Next(f)) {
      error = "frame " + std::to_string(i + 1) + " of " + std::to_string(count) + " is corrupt";
      return false;
    }
  }
  // Leftover bytes mean that the count and the stream disagree, even though each frame counted was
  // readable.
  if (frames.BytesLeft() != 0) {
    error = "it has bytes after its last frame";
    return false;
  }
  out = std::move(rp);
  return true;
}

bool LoadReplay(const std::string& path, Replay& out, std::string& error) {
  // One byte over the limit is enough to see that a file is too large. The refusal goes by
  // fileSize, the size reported for the file.
  const engine::FileRead file = engine::ReadRegularFile(path, kMaxReplayFileBytes + 1);
  if (!file.error.empty()) {
    error = "cannot read " + path + ": " + file.error;
    return false;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
  if (file.fileSize > kMaxReplayFileBytes) {
    error = path + " is not played: it is larger than a replay can be (" + std::to_string(file.fileSize) +
            " bytes, the limit is " + std::to_string(kMaxReplayFileBytes) + ")";
    return false;
  }
  if (!DecodeReplay(bytes, engine::AppVersion(), out, error)) {
    error = path + " is not played: " + error;
    return false;
  }
  return true;
}

std::uint64_t FreshSeed() {
  std::random_device rd;
  // Two draws of random_device, one for the upper half of the seed and one for the lower.
  return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
}

namespace {

std::optional<std::string> ReadDataFile(const std::string& path) {
  const engine::FileRead file = engine::ReadRegularFile(path, MenueMain::kMaxSaveBytes + 1);
  // An unreadable or oversized file counts as absent, and the replay then says that there was
  // none.
  if (!file.error.empty() || file.fileSize > MenueMain::kMaxSaveBytes) return std::nullopt;
  return std::string(file.bytes.begin(), file.bytes.end());
}

}  // namespace

ReplayRecorder::ReplayRecorder(std::uint64_t seed, const std::string& scene) {
  header_.version = engine::AppVersion();
  header_.seed = seed;
  header_.scene = scene;
  const std::string dir = engine::DataDirectory::Path();
  // Both files are read when the recorder is made, so it has to be made before the run changes
  // them; a replay starts from this state.
  header_.save = ReadDataFile(MenueMain::SavePath());
  header_.prefs = ReadDataFile(dir + "/prefs.txt");
}

void ReplayRecorder::Capture(const engine::Engine& engine, float dt) {
  if (full_) return;
  // Room for the start and for one frame at its largest.
  const std::size_t start =
      64 + (header_.save ? header_.save->size() : 0) + (header_.prefs ? header_.prefs->size() : 0);
  // Reserves for the worst frame before adding it. A touch takes at most 16 bytes: five each for
  // id, x and y and one for the phase, so 32 leaves room. Stopping here keeps what is recorded so
  // far within the limit Encode checks.
  if (start + frames_.Bytes().size() + 64 + kMaxReplayTouches * 32 + kMaxReplayNav * 2 > kMaxReplayInflatedBytes) {
    full_ = true;
    std::cerr << "tower: --record: the replay is full after " << frames_.Count()
              << " frames; the rest of this run is not recorded\n";
    return;
  }
  frames_.Add(CaptureFrame(engine, dt));
}

bool ReplayRecorder::Write(const std::string& path, std::string& error) const {
  std::string why;
  const std::optional<std::string> bytes = EncodeReplay(header_, frames_, why);
  // When encoding fails nothing is written, so a file already at path is left alone.
  if (!bytes) {
    error = "--record: " + why;
    return false;
  }
  return WriteTextFile(path, *bytes, error);
}

namespace {

constexpr char kBase64Url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The inverse of kBase64Url, with -1 for a character outside it. '+' and '/' of ordinary base64
// are refused as well.
int Base64UrlValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

// An exclusive upper limit in microseconds: the phase in a challenge must be below one second.
constexpr std::uint64_t kMaxStepPhaseUs = 1000000;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string Base64UrlEncode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16 | static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                            static_cast<std::uint8_t>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(kBase64Url[(v >> shift) & 63]);
  }
  // One byte left over gives two characters and two bytes give three, with no '=' added. The
  // single byte FF becomes "_w": 111111 is 63, and 11 filled up with zeros is 110000, or 48.
  const std::size_t rest = bytes.size() - i;
  if (rest) {
    std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    out.push_back(kBase64Url[(v >> 18) & 63]);
    out.push_back(kBase64Url[(v >> 12) & 63]);
    if (rest == 2) out.push_back(kBase64Url[(v >> 6) & 63]);
  }
  return out;
}

std::optional<std::string> Base64UrlDecode(std::string_view text) {
  if (text.size() % 4 == 0 && !text.empty()) {
    // Padding only as the encoding writes it: one or two "=" that fill the last quad.
    std::size_t pad = 0;
    while (pad < 2 && text[text.size() - 1 - pad] == '=') ++pad;
    // At most two are taken off. A third '=' stays in the text and is refused below as an unknown
    // character.
    text.remove_suffix(pad);
  }
  // A single character beyond full quads carries six bits, too few for a byte, so no encoder ends
  // that way.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    const int v = Base64UrlValue(c);
    if (v < 0) return std::nullopt;
    // At most 12 bits are waiting at any time, so the mask drops only bits already written out.
    acc = (acc << 6 | static_cast<std::uint32_t>(v)) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  // The bits left over must be the zeros an encoder writes; anything else is
  // a second spelling of the same bytes, or a damaged last character.
  if (bits && (acc & ((1u << bits) - 1))) return std::nullopt;
  return out;
}

std::optional<std::string> EncodeChallenge(const Challenge& c, std::string& error) {
  std::string start;
  Writer p(start);
  p.U(c.seed);
  p.S(c.points);
  p.U(c.stepPhaseUs);
  // The speed goes in as its raw bit pattern, so the round is played at exactly the same value.
  // DecodeChallenge reads these five fields in this order.
  p.U(Bits(c.baseSpeed));
  p.U(c.frameCount);
  const std::size_t inflated = start.size() + c.frameBytes.size();
  if (inflated > kMaxChallengeInflatedBytes) {
    error = "the round is too long to send";
    return std::nullopt;
  }
  std::string bytes(kChallengeMagic);
  Writer w(bytes);
  w.U(kChallengeFormat);
  w.Str(c.version.substr(0, kMaxVersionBytes));
  w.U(inflated);
  std::string packed;
  if (!Deflate(start, c.frameBytes, packed)) {
    error = "the round could not be packed";
    return std::nullopt;
  }
  bytes += packed;
  std::string code = Base64UrlEncode(bytes);
  // The limit is on the finished text, which is about a third longer than the packed bytes.
  if (code.size() > kMaxChallengeCodeChars) {
    error = "the round is too long to send (" + std::to_string(code.size()) + " characters, the limit is " +
            std::to_string(kMaxChallengeCodeChars) + ")";
    return std::nullopt;
  }
  return code;
}

// Follows the steps of DecodeReplay, with a CodeProblem beside the message so the caller can tell
// the cases apart. out gets the whole challenge only on success.
bool DecodeChallenge(std::string_view text, const std::string& ourVersion, Challenge& out, CodeProblem& problem,
                     std::string& error) {
  auto refuse = [&](CodeProblem p, std::string why) {
    problem = p;
    error = std::move(why);
    return false;
  };
  // A whole link may be pasted: everything up to and including the first "#c=" is dropped. Text
  // without it is taken as the bare code.
  if (const std::size_t at = text.find("#c="); at != std::string_view::npos) text.remove_prefix(at + 3);
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  if (text.empty()) return refuse(CodeProblem::Empty, "there is no code");
  if (text.size() > kMaxChallengeCodeChars)
    return refuse(CodeProblem::TooLong, "the code is " + std::to_string(text.size()) +
                                            " characters long, over the limit of " +
                                            std::to_string(kMaxChallengeCodeChars));
  const std::optional<std::string> bytes = Base64UrlDecode(text);
  if (!bytes) return refuse(CodeProblem::Damaged, "the code is not URL-safe base64");
  if (std::string_view(*bytes).substr(0, kChallengeMagic.size()) != kChallengeMagic)
    return refuse(CodeProblem::Damaged, "the code is not a challenge of this game");
  Reader r(std::string_view(*bytes).substr(kChallengeMagic.size()));
  std::uint64_t format = 0, inflated = 0;
  std::string version;
  if (!r.U(format) || !r.Str(version, kMaxVersionBytes) || !r.U(inflated))
    return refuse(CodeProblem::Damaged, "the code is truncated");
  if (version != ourVersion) {
    // The one field set on a refusal, so that the caller can name the version the challenge came
    // from.
    out.version = version;
    return refuse(CodeProblem::OtherVersion, "the challenge was made with tower " + version + " and this is tower " +
                                                 ourVersion + "; it plays only on the version that made it");
  }
  if (format != kChallengeFormat)
    return refuse(CodeProblem::OtherVersion, "the challenge has format " + std::to_string(format) +
                                                 ", which this game (format " + std::to_string(kChallengeFormat) +
                                                 ") cannot read");
  if (inflated > kMaxChallengeInflatedBytes)
    return refuse(CodeProblem::Damaged, "the code says it unpacks to " + std::to_string(inflated) + " bytes");
  std::string payload;
  std::string why;
  if (!Inflate(std::string_view(*bytes).substr(kChallengeMagic.size() + r.At()), static_cast<std::size_t>(inflated),
               payload, why))
    return refuse(CodeProblem::Damaged, "the code's round: " + why);
  Challenge c;
  c.version = version;
  Reader p(payload);
  std::uint64_t count = 0, phase = 0, speed = 0;
  // The speed is read as 64 bits, so it must fit 32 before the cast, and an infinity or NaN is
  // refused. Negative points and a round with no frames are refused too.
  if (!p.U(c.seed) || !p.S(c.points) || c.points < 0 || !p.U(phase) || phase >= kMaxStepPhaseUs || !p.U(speed) ||
      speed > std::numeric_limits<std::uint32_t>::max() ||
      !std::isfinite(FromBits(static_cast<std::uint32_t>(speed))) || !p.U(count) || count == 0 || count > p.Left())
    return refuse(CodeProblem::Damaged, "the code's round has a corrupt start");
  payload.erase(0, p.At());
  c.stepPhaseUs = static_cast<std::uint32_t>(phase);
  c.baseSpeed = FromBits(static_cast<std::uint32_t>(speed));
  c.frameBytes = std::move(payload);
  c.frameCount = static_cast<std::size_t>(count);
  // Read through once, so that watching never meets a bad frame.
  Replay frames;
  // FrameReader works on a Replay, so the frames are put into a temporary one for this pass.
  frames.frameBytes = c.frameBytes;
  frames.frameCount = c.frameCount;
  FrameReader reader(frames);
  ReplayFrame f;
  for (std::uint64_t i = 0; i < count; ++i)
    if (!reader.Next(f))
      return refuse(CodeProblem::Damaged, "frame " + std::to_string(i + 1) + " of the round is corrupt");
  if (reader.BytesLeft() != 0) return refuse(CodeProblem::Damaged, "the code has bytes after its round");
  out = std::move(c);
  problem = CodeProblem::None;
  return true;
}

}  // namespace app

namespace app {
namespace {

std::int64_t FixedStepUs(const engine::Engine& engine) {
  // Rounded, not cut off: a step of 0.02f times a million is slightly below 20000, and truncation
  // would give 19999.
  return std::llround(static_cast<double>(const_cast<engine::Engine&>(engine).GetTime().fixedDeltaTime) * 1e6);
}

// The accumulator's whole microseconds, read back exactly from its fraction of a step.
std::int64_t PhaseUs(const engine::Engine& engine) {
  // With a step of 20000 and a fraction of 0.25 the phase is 5000.
  return std::llround(static_cast<double>(engine.StepFraction()) * static_cast<double>(FixedStepUs(engine)));
}

}  // namespace

// Called ahead of a frame. While watching, it replaces the live input and dt by recorded ones;
// otherwise it tapes the round. The phase of the fixed-step accumulator is kept with a round
// because it decides in which frames the fixed steps fall.
void RoundTape::AtFrame(engine::Engine& engine, float& dt) {
  const std::string& pending = engine.PendingSceneLoad();
  if (watch_) {
    if (!playing_) {
      // One lobby frame, long enough to bring the fixed-step accumulator to
      // where the friend's round found it, then the round's scene.
      const std::int64_t now = PhaseUs(engine);
      const std::int64_t step = FixedStepUs(engine);
      // The remainder can be negative, hence the added step. With a step of 20000, now at 15000
      // and 5000 wanted: -10000 + 20000 gives a wait of 10000.
      std::int64_t wait = step > 0 ? ((watchPhaseUs_ - now) % step + step) % step : 0;
      // A further whole step lengthens a very short wait without changing the phase it ends on.
      if (wait < 1000) wait += step;
      engine.Frame(static_cast<float>(static_cast<double>(wait) / 1e6));
      engine.LoadScene("Game");
      playing_ = true;
      // Remembered before ApplyFrame overwrites it with the friend's device; StopWatching puts it
      // back.
      ownDevice_ = engine.GetInput().deviceType;
      // Nothing of a watched round may reach the player's files.
      if (!engine::DataWrites::Blocked()) {
        // blockedWrites_ is set only when the block was made here, so a block that was already in
        // place is not lifted later.
        engine::DataWrites::Block(engine::TrLater("a friend's round is playing"));
        blockedWrites_ = true;
      }
    } else if (!pending.empty() || engine.CurrentScene().Name() != "Game") {
      StopWatching(engine);
      return;
    }
    ReplayFrame f;
    // Running out of frames is the normal end of a watched round.
    if (!reader_->Next(f)) {
      StopWatching(engine);
      return;
    }
    ApplyFrame(f, engine);
    dt = f.dt;
    ReplayFrame g;
    // Two recorded frames are played per call: the first is run here, the second is left in the
    // input and dt for the caller to run. With an odd count the last call leaves the single frame
    // f.
    if (reader_->Next(g)) {
      engine.Frame(f.dt);
      ApplyFrame(g, engine);
      dt = g.dt;
    }
    return;
  }
  // The block outlasts StopWatching: writes are allowed again only once the session too no longer
  // counts the round as watched.
  if (blockedWrites_ && !SessionOf(engine).challengeRound.Watching()) {
    engine::DataWrites::Allow();
    blockedWrites_ = false;
  }
  if (pending == "Game") {
    frames_ = FrameEncoder();
    // Taken before the frame that loads the round, which is also the first one taped. Playback
    // brings the accumulator to this phase before it asks for the scene.
    phaseUs_ = static_cast<std::uint32_t>(PhaseUs(engine));
    recording_ = true;
    finished_ = false;
    tooLong_ = false;
    frames_.Add(CaptureFrame(engine, dt));
    return;
  }
  if (!recording_) return;
  if (!pending.empty()) {
    recording_ = false;  // left before the end: nothing to send
    return;
  }
  if (RoundOf(engine).RoundOver()) {
    recording_ = false;
    finished_ = true;
    // Result, seed and speed are read once the round is over, and the frame that is about to run
    // is no longer taped.
    seed_ = SessionOf(engine).challengeRound.roundSeed;
    baseSpeed_ = SessionOf(engine).challengeRound.roundBaseSpeed;
    points_ = RoundOf(engine).uiController.HPoints;
    return;
  }
  if (frames_.Bytes().size() + 64 + kMaxReplayTouches * 32 > kMaxRoundBytes) {
    recording_ = false;
    // The tape is given up as a whole, since a round cut short could not be played to its end.
    tooLong_ = true;
    return;
  }
  frames_.Add(CaptureFrame(engine, dt));
}

std::optional<Challenge> RoundTape::LastRound() const {
  // Loading a new round clears finished_, so the previous round can be had only until then.
  if (!finished_ || tooLong_ || frames_.Count() == 0) return std::nullopt;
  Challenge c;
  c.version = engine::AppVersion();
  c.seed = seed_;
  c.points = points_;
  c.stepPhaseUs = phaseUs_;
  c.baseSpeed = baseSpeed_;
  c.frameBytes = frames_.Bytes();
  c.frameCount = frames_.Count();
  return c;
}

void RoundTape::Watch(const Challenge& challenge) {
  // The frames are copied into watch_ and the reader is built on that copy, so the caller's
  // challenge need not outlive the call. The engine is not touched until the next AtFrame, which
  // sees playing_ false and sets the round up.
  watch_.emplace();
  watch_->version = challenge.version;
  watch_->scene = "Game";
  watch_->frameBytes = challenge.frameBytes;
  watch_->frameCount = challenge.frameCount;
  reader_.emplace(*watch_);
  watchPhaseUs_ = challenge.stepPhaseUs;
  playing_ = false;
  recording_ = false;
}

void RoundTape::StopWatching(engine::Engine& engine) {
  // The reader goes before the replay it was built on.
  reader_.reset();
  watch_.reset();
  playing_ = false;
  engine::Input& in = engine.GetInput();
  in.deviceType = ownDevice_;
  // Releases the button and touches of the last recorded frame, which would otherwise still be
  // held down when the player takes over.
  in.SetMouse(in.MousePosition(), false);
  in.SetTouches({});
  if (engine.Paused()) engine.RequestPause(false);
  // A round that does not end where the friend's did (it should not happen) ends here.
  if (engine.CurrentScene().Name() == "Game" && engine.PendingSceneLoad().empty()) RoundOf(engine).GiveUp();
}

}  // namespace app
