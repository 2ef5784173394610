#include <gtest/gtest.h>
#include <zlib.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "app/MemoryProbe.h"
#include "app/Replay.h"
#include "engine/Engine.h"

namespace {

constexpr const char* kVersion = "1.4.2";

std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

void SetFrames(app::Replay& r, const std::vector<app::ReplayFrame>& frames) {
  app::FrameEncoder encoder;
  for (const app::ReplayFrame& f : frames) encoder.Add(f);
  r.frameBytes = encoder.Bytes();
  r.frameCount = encoder.Count();
}

std::vector<app::ReplayFrame> FramesOf(const app::Replay& r) {
  std::vector<app::ReplayFrame> out;
  app::FrameReader reader(r);
  for (app::ReplayFrame f; reader.Next(f);) out.push_back(f);
  EXPECT_TRUE(reader.AtEnd());
  return out;
}

// A run that uses every part of the format: touches coming and going, a
// screen turned, a safe area, the device changing, the pause menu, odd floats.
std::vector<app::ReplayFrame> SampleFrames() {
  std::vector<app::ReplayFrame> frames;
  app::ReplayFrame f;
  f.dt = 1.0f / 60;
  f.screenWidth = 1080;
  f.screenHeight = 2340;
  for (int i = 0; i < 40; ++i) {
    f.mouse = {100.25f + i * 3.5f, 700.0f - i * 0.125f};
    f.mouseDown = i % 7 < 3;
    if (i == 10) f.dt = 0.0213f;
    if (i == 12) f.device = engine::DeviceType::Handheld;
    if (i >= 12 && i < 20)
      f.touches = {{7, {-5.5f + i, 1e9f}, i == 12 ? engine::TouchPhase::Began : engine::TouchPhase::Moved},
                   {-3, {std::numeric_limits<float>::denorm_min(), -0.0f}, engine::TouchPhase::Stationary}};
    if (i == 20) f.touches = {{7, {3, 4}, engine::TouchPhase::Cancelled}};
    if (i == 21) f.touches.clear();
    if (i == 25) {
      f.screenWidth = 2560;
      f.screenHeight = 800;
      f.safeArea = {44, 0, 44, 21.5f};
    }
    if (i == 30) f.mouse.x = std::numeric_limits<float>::quiet_NaN();
    f.paused = i >= 33 && i < 36;
    // Keys: the cursor shows and moves, menu commands come one or several a frame.
    f.keyCursor.shown = i >= 5 && i < 30;
    if (i >= 5 && i < 9) f.keyCursor.at = {400.5f + i, 1200};
    f.nav.clear();
    if (i == 6) f.nav = {engine::NavAction::Next};
    if (i == 34)
      f.nav = {engine::NavAction::Down, engine::NavAction::Down, engine::NavAction::Press, engine::NavAction::Back};
    frames.push_back(f);
  }
  return frames;
}

app::Replay SampleReplay() {
  app::Replay r;
  r.version = kVersion;
  r.seed = 0xFEDCBA9876543210ull;
  r.scene = "Menue";
  r.save = std::string("\0\1save\xff", 7);
  SetFrames(r, SampleFrames());
  return r;
}

std::string Encoded(const app::Replay& r) {
  std::string error;
  const std::optional<std::string> bytes = app::EncodeReplay(r, error);
  EXPECT_TRUE(bytes) << error;
  return bytes.value_or("");
}

void ExpectSameFrame(const app::ReplayFrame& a, const app::ReplayFrame& b, std::size_t i) {
  SCOPED_TRACE("frame " + std::to_string(i));
  EXPECT_EQ(Bits(a.dt), Bits(b.dt));
  EXPECT_EQ(a.device, b.device);
  EXPECT_EQ(Bits(a.mouse.x), Bits(b.mouse.x));
  EXPECT_EQ(Bits(a.mouse.y), Bits(b.mouse.y));
  EXPECT_EQ(a.mouseDown, b.mouseDown);
  ASSERT_EQ(a.touches.size(), b.touches.size());
  for (std::size_t t = 0; t < a.touches.size(); ++t) {
    EXPECT_EQ(a.touches[t].fingerId, b.touches[t].fingerId);
    EXPECT_EQ(a.touches[t].phase, b.touches[t].phase);
    EXPECT_EQ(Bits(a.touches[t].position.x), Bits(b.touches[t].position.x));
    EXPECT_EQ(Bits(a.touches[t].position.y), Bits(b.touches[t].position.y));
  }
  EXPECT_EQ(a.screenWidth, b.screenWidth);
  EXPECT_EQ(a.screenHeight, b.screenHeight);
  EXPECT_EQ(Bits(a.safeArea.left), Bits(b.safeArea.left));
  EXPECT_EQ(Bits(a.safeArea.top), Bits(b.safeArea.top));
  EXPECT_EQ(Bits(a.safeArea.right), Bits(b.safeArea.right));
  EXPECT_EQ(Bits(a.safeArea.bottom), Bits(b.safeArea.bottom));
  EXPECT_EQ(a.paused, b.paused);
  EXPECT_EQ(a.nav, b.nav);
  EXPECT_EQ(a.keyCursor.shown, b.keyCursor.shown);
  EXPECT_EQ(Bits(a.keyCursor.at.x), Bits(b.keyCursor.at.x));
  EXPECT_EQ(Bits(a.keyCursor.at.y), Bits(b.keyCursor.at.y));
}

TEST(Replay, KeysComeBackAsTheMenuCommandsAndTheCursorTheEngineTook) {
  engine::Engine recorded;
  engine::Input& in = recorded.GetInput();
  in.PushNav(engine::NavAction::Previous);
  in.PushNav(engine::NavAction::Press);
  in.keyCursor = {true, {321.5f, 99}};
  const app::ReplayFrame f = app::CaptureFrame(recorded, 0.016f);
  engine::Engine played;
  played.GetInput().PushNav(engine::NavAction::Back);  // left over: the recording's frame replaces it
  app::ApplyFrame(f, played);
  EXPECT_EQ(played.GetInput().NavActions(), in.NavActions());
  EXPECT_TRUE(played.GetInput().keyCursor.shown);
  EXPECT_EQ(played.GetInput().keyCursor.at, in.keyCursor.at);
}

TEST(Replay, EveryFrameComesBackBitForBit) {
  const app::Replay in = SampleReplay();
  const std::vector<app::ReplayFrame> frames = SampleFrames();
  const std::string bytes = Encoded(in);
  EXPECT_EQ(bytes.substr(0, 8), "TOWERRPL");
  app::Replay out;
  std::string error;
  ASSERT_TRUE(app::DecodeReplay(bytes, kVersion, out, error)) << error;
  EXPECT_EQ(out.version, kVersion);
  EXPECT_EQ(out.seed, in.seed);
  EXPECT_EQ(out.scene, in.scene);
  EXPECT_EQ(out.save, in.save);
  EXPECT_FALSE(out.prefs);
  const std::vector<app::ReplayFrame> back = FramesOf(out);
  ASSERT_EQ(back.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) ExpectSameFrame(frames[i], back[i], i);
}

TEST(Replay, StillFramesCostAboutNothing) {
  // An hour of standing still: one flags byte a frame before zlib, a few bytes after.
  app::Replay r;
  r.version = kVersion;
  r.scene = "Game";
  app::ReplayFrame f;
  f.dt = 1.0f / 60;
  f.screenWidth = 1280;
  f.screenHeight = 720;
  SetFrames(r, std::vector<app::ReplayFrame>(216000, f));
  EXPECT_LT(Encoded(r).size(), 1000u);
}

// A file with the real header around any payload, to reach the checks behind zlib.
std::string FileAround(const std::string& payload, std::uint64_t claimedSize, const std::string& version = kVersion,
                       std::uint64_t format = app::kReplayFormat) {
  std::string out(app::kReplayMagic);
  auto varint = [&](std::uint64_t v) {
    for (; v >= 0x80; v >>= 7) out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    out.push_back(static_cast<char>(v));
  };
  varint(format);
  varint(version.size());
  out += version;
  varint(claimedSize);
  std::string packed(compressBound(static_cast<uLong>(payload.size())), '\0');
  uLongf n = static_cast<uLongf>(packed.size());
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &n, reinterpret_cast<const Bytef*>(payload.data()),
                      static_cast<uLong>(payload.size()), 9),
            Z_OK);
  packed.resize(n);
  return out + packed;
}

std::string Sized(const std::string& payload) { return FileAround(payload, payload.size()); }

// Seed 1, scene "Game", no save, no preferences, then the frame count (below 128).
std::string PayloadStart(std::uint64_t frames) {
  std::string p("\x01\x04Game\x00\x00", 8);
  p.push_back(static_cast<char>(frames));
  return p;
}

const std::string kZero(1, '\0');

TEST(Replay, BadFilesAreRefusedWithTheReason) {
  const std::string good = Encoded(SampleReplay());
  const std::string bomb(40u << 20, '\0');  // packs to some 40 KB
  const std::string oneFrame = PayloadStart(1) + kZero;
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"empty", "", "not a replay"},
      {"a picture", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", "not a replay"},
      {"text", "round 1: blocks 30\n", "not a replay"},
      {"header cut short", good.substr(0, 10), "truncated"},
      {"another version", Encoded([] {
         app::Replay r = SampleReplay();
         r.version = "1.3.0";
         return r;
       }()),
       "recorded by tower 1.3.0 and this is tower 1.4.2"},
      {"another format", FileAround(oneFrame, oneFrame.size(), kVersion, 99), "replay format 99"},
      {"longer than the limit", good + std::string(app::kMaxReplayFileBytes, 'x'), "larger than a replay can be"},
      {"says it unpacks past the limit", FileAround(oneFrame, app::kMaxReplayInflatedBytes + 1), "over the limit"},
      {"unpacks past what it says (zip bomb)", FileAround(bomb, 1000), "more than it says"},
      {"unpacks short of what it says", FileAround(oneFrame, oneFrame.size() + 1), "less than it says"},
      {"bytes after the stream", good + "tail", "bytes after its end"},
      {"stream cut short", good.substr(0, good.size() - 5), "truncated"},
      {"more frames than bytes", Sized(PayloadStart(100) + kZero), "start is corrupt"},
      {"no scene", Sized(std::string("\x01\x00\x00\x00\x00", 5)), "start is corrupt"},
      {"a touch phase that does not exist", Sized(PayloadStart(1) + std::string("\x08\x01\x00\x09\x00\x00", 6)),
       "frame 1 of 1 is corrupt"},
      {"a time step that jumps past any float",
       Sized(PayloadStart(1) + std::string("\x01\xa2\xff\xff\xff\xff\xff\xff\xff\xff\x01", 11)),
       "frame 1 of 1 is corrupt"},
      {"a frame cut short", Sized(PayloadStart(1) + "\x01"), "frame 1 of 1 is corrupt"},
      {"flags the format does not know", Sized(PayloadStart(1) + std::string("\x80\x10", 2)),
       "frame 1 of 1 is corrupt"},
      {"a menu command that does not exist", Sized(PayloadStart(1) + std::string("\x80\x08\x01\x09", 4)),
       "frame 1 of 1 is corrupt"},
      {"an empty list of menu commands", Sized(PayloadStart(1) + std::string("\x80\x08\x00", 3)),
       "frame 1 of 1 is corrupt"},
      {"bytes after the last frame", Sized(oneFrame + kZero), "after its last frame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app::Replay out;
    std::string error;
    EXPECT_FALSE(app::DecodeReplay(c.bytes, kVersion, out, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // The crafted payloads are sound apart from their one fault.
  app::Replay out;
  std::string error;
  EXPECT_TRUE(app::DecodeReplay(Sized(oneFrame), kVersion, out, error)) << error;
  EXPECT_EQ(FramesOf(out).size(), 1u);
}

TEST(Replay, AFileOfEmptyFramesTakesNoMoreThanItsBytes) {
  // Thirty million one-byte frames pack to some 30 KB; held as frames they would take gigabytes.
  constexpr std::size_t kFrames = 30'000'000;
  std::string payload("\x01\x04Game\x00\x00", 8);
  for (std::uint64_t v = kFrames; v; v >>= 7) payload.push_back(static_cast<char>((v & 0x7F) | (v >= 0x80 ? 0x80 : 0)));
  payload.append(kFrames, '\0');
  const std::string file = Sized(payload);
  payload = std::string();
  const std::uint64_t before = app::SampleMemory().heapBytes;
  app::Replay out;
  std::string error;
  ASSERT_TRUE(app::DecodeReplay(file, kVersion, out, error)) << error;
  EXPECT_EQ(out.frameCount, kFrames);
  EXPECT_LT(app::SampleMemory().heapBytes - before, 2 * kFrames);
}

TEST(Replay, EveryCutAndEveryChangedByteIsRefused) {
  const std::string good = Encoded(SampleReplay());
  app::Replay out;
  std::string error;
  for (std::size_t n = 0; n < good.size(); ++n) {
    EXPECT_FALSE(app::DecodeReplay(good.substr(0, n), kVersion, out, error)) << "cut at " << n;
    std::string changed = good;
    changed[n] = static_cast<char>(changed[n] ^ 0x5A);
    EXPECT_FALSE(app::DecodeReplay(changed, kVersion, out, error)) << "byte " << n << " changed";
  }
  EXPECT_TRUE(app::DecodeReplay(good, kVersion, out, error)) << error;
}

TEST(Replay, LoadNamesTheFileAndRefusesWhatIsNoFile) {
  const std::string dir = ::testing::TempDir() + "/replay_load";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  app::Replay out;
  std::string error;
  EXPECT_FALSE(app::LoadReplay(dir + "/none.replay", out, error));
  EXPECT_NE(error.find("none.replay"), std::string::npos) << error;
  EXPECT_FALSE(app::LoadReplay(dir, out, error));
  const std::string big = dir + "/big.replay";
  std::ofstream(big, std::ios::binary) << std::string(app::kMaxReplayFileBytes + 1, 'x');
  EXPECT_FALSE(app::LoadReplay(big, out, error));
  EXPECT_NE(error.find("larger than a replay can be"), std::string::npos) << error;
}

// ---- Challenge codes ----

app::Challenge SampleChallenge() {
  app::Challenge c;
  c.version = kVersion;
  c.seed = 0x0123456789ABCDEFull;
  c.points = 1234;
  c.stepPhaseUs = 12345;
  c.baseSpeed = -2.75f;
  app::Replay frames;
  SetFrames(frames, SampleFrames());
  c.frameBytes = frames.frameBytes;
  c.frameCount = frames.frameCount;
  return c;
}

std::string Code(const app::Challenge& c) {
  std::string error;
  const std::optional<std::string> code = app::EncodeChallenge(c, error);
  EXPECT_TRUE(code) << error;
  return code.value_or("");
}

TEST(Challenge, Base64UrlTakesOnlyTheSpellingItWrites) {
  // Every length of tail, with bytes that need both URL-safe characters.
  const std::string bytes("\xfb\xff\xbf\x00\x01\x7e\xf8", 7);
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    const std::string text = app::Base64UrlEncode(bytes.substr(0, n));
    EXPECT_EQ(text.find_first_of("+/="), std::string::npos) << text;
    EXPECT_EQ(app::Base64UrlDecode(text), bytes.substr(0, n)) << text;
  }
  EXPECT_EQ(app::Base64UrlEncode("\xfb\xff"), "-_8");
  EXPECT_EQ(app::Base64UrlDecode("-_8="), std::string("\xfb\xff")) << "correct padding is taken";
  EXPECT_EQ(app::Base64UrlDecode("QQ=="), std::string("A"));
  for (const char* bad :
       {"-_8==", "QQ=", "Q===", "QQ=A", "=QQQ", "A", "AAAAA", "+/8", "QQ Q", "QR", "QUF", "Q\xc3\xa9"})
    EXPECT_FALSE(app::Base64UrlDecode(bad)) << bad;
}

TEST(Challenge, ACodeOrALinkGivesBackTheRound) {
  const app::Challenge in = SampleChallenge();
  const std::string code = Code(in);
  for (const std::string& text : {code, "https://example.org/tower/?lang=de#c=" + code, "  " + code + "\n"}) {
    app::Challenge out;
    app::CodeProblem problem = app::CodeProblem::Damaged;
    std::string error;
    ASSERT_TRUE(app::DecodeChallenge(text, kVersion, out, problem, error)) << error;
    EXPECT_EQ(problem, app::CodeProblem::None);
    EXPECT_EQ(out.version, kVersion);
    EXPECT_EQ(out.seed, in.seed);
    EXPECT_EQ(out.points, in.points);
    EXPECT_EQ(out.stepPhaseUs, in.stepPhaseUs);
    EXPECT_EQ(out.baseSpeed, in.baseSpeed);
    EXPECT_EQ(out.frameBytes, in.frameBytes);
    EXPECT_EQ(out.frameCount, in.frameCount);
  }
}

std::string Packed(std::string_view head, std::string_view payload) {
  std::string out(head);
  uLongf size = compressBound(static_cast<uLong>(payload.size()));
  std::string z(size, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(payload.data()),
           static_cast<uLong>(payload.size()));
  z.resize(size);
  return app::Base64UrlEncode(out + z);
}

TEST(Challenge, RefusedCodesSayWhyAndLeaveTheOutputAlone) {
  const std::string good = Code(SampleChallenge());
  app::Challenge other = SampleChallenge();
  other.version = "9.9.9";
  const std::string replay = app::Base64UrlEncode(Encoded(SampleReplay()));
  std::string flipped = *app::Base64UrlDecode(good);
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x20);
  // "TWRC", format 1, version "1.4.2", then the inflated size the payload must match.
  const std::string head = std::string("TWRC\x01\x05") + kVersion;
  using P = app::CodeProblem;
  const struct {
    const char* name;
    std::string text;
    P problem;
    const char* says;
  } cases[] = {
      {"empty", "", P::Empty, "no code"},
      {"only spaces", " \n\t", P::Empty, "no code"},
      {"an empty link", "https://example.org/#c=", P::Empty, "no code"},
      {"garbage", "hello, friend!", P::Damaged, "base64"},
      {"standard base64 characters", "TW+/RC", P::Damaged, "base64"},
      {"bad padding", good + "===", P::Damaged, "base64"},
      {"a length no encoding has", good.substr(0, 4 * (good.size() / 4)) + "A", P::Damaged, "base64"},
      {"truncated", good.substr(0, good.size() / 8 * 4), P::Damaged, "round"},
      {"cut in its head", good.substr(0, 8), P::Damaged, "truncated"},
      {"one byte changed", app::Base64UrlEncode(flipped), P::Damaged, "round"},
      {"another game's bytes", app::Base64UrlEncode("just some text"), P::Damaged, "not a challenge"},
      {"a replay file", replay, P::Damaged, "not a challenge"},
      {"oversized", std::string(app::kMaxChallengeCodeChars + 1, 'A'), P::TooLong, "limit"},
      {"another version", Code(other), P::OtherVersion, "tower 9.9.9 and this is tower 1.4.2"},
      {"another format", app::Base64UrlEncode(std::string("TWRC\x02\x05") + kVersion + "\x01"), P::OtherVersion,
       "format 2"},
      {"a huge inflated size", app::Base64UrlEncode(head + "\xff\xff\xff\x7f"), P::Damaged, "unpacks to"},
      {"a round of no frames", Packed(head + "\x05", std::string("\x07\x02\x00\x00\x00", 5)), P::Damaged,
       "corrupt start"},
      {"a phase past any step", Packed(head + "\x08", std::string("\x07\x02\xc0\x84\x3d\x00\x01\x00", 8)), P::Damaged,
       "corrupt start"},
      // A speed of infinity: bits 0x7F800000.
      {"a base speed that is no number",
       Packed(head + "\x0a", std::string("\x07\x02\x00\x80\x80\x80\xfc\x07\x01\x00", 10)), P::Damaged, "corrupt start"},
      {"more frames than bytes", Packed(head + "\x05", std::string("\x07\x02\x00\x00\x09", 5)), P::Damaged,
       "corrupt start"},
      {"a bad frame", Packed(head + "\x07", std::string("\x07\x02\x00\x00\x01\x01\x80", 7)), P::Damaged, "frame 1"},
      {"bytes after the round", Packed(head + "\x07", std::string("\x07\x02\x00\x00\x01\x00\x00", 7)), P::Damaged,
       "after"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app::Challenge out = SampleChallenge();
    out.version = "untouched";
    app::CodeProblem problem = P::None;
    std::string error;
    EXPECT_FALSE(app::DecodeChallenge(c.text, kVersion, out, problem, error));
    EXPECT_EQ(problem, c.problem);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(out.seed, SampleChallenge().seed);
    // Only another version's code leaves its version behind, for the message.
    EXPECT_EQ(out.version,
              c.problem == P::OtherVersion && std::string(c.name) == "another version" ? "9.9.9" : "untouched");
  }
}

TEST(Challenge, ARoundTooLongForALinkIsNotEncoded) {
  app::Challenge c = SampleChallenge();
  // Bytes that do not pack: the code would run far past the limit.
  std::string noise(app::kMaxChallengeCodeChars, '\0');
  std::uint32_t x = 1;
  for (char& b : noise) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<char>(x >> 24);
  }
  c.frameBytes = noise;
  std::string error;
  EXPECT_FALSE(app::EncodeChallenge(c, error));
  EXPECT_NE(error.find("too long"), std::string::npos) << error;
}

}  // namespace
