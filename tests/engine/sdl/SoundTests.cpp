// The cues are made by code: each one must be a short, audible, unclipped
// sound, and nothing else may make one. The device opens only when sound is
// wanted, off the main thread.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Showroom.h"
#include "engine/Engine.h"
#include "engine/sdl/Audio.h"
#include "engine/sdl/FrontEnd.h"

TEST(Sound, EveryCueIsAShortAudibleSoundWithoutClipping) {
  constexpr int kRate = 44100;
  for (const char* name : engine::sdl::Audio::CueNames()) {
    SCOPED_TRACE(name);
    const std::vector<float> s = engine::sdl::Audio::Synthesize(name, kRate);
    ASSERT_FALSE(s.empty());
    EXPECT_LE(s.size(), static_cast<std::size_t>(2 * kRate)) << "at most two seconds";
    float peak = 0;
    bool finite = true;
    for (float v : s) {
      finite = finite && std::isfinite(v);
      peak = std::max(peak, std::fabs(v));
    }
    EXPECT_TRUE(finite);
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 1.0f);
    // It fades out instead of stopping with a click.
    EXPECT_LT(std::fabs(s.back()), 0.02f);
  }
  EXPECT_TRUE(engine::sdl::Audio::Synthesize("applause", kRate).empty());
}

// The device is opened on a worker thread, and only once sound is wanted
// (the test environment picks SDL's dummy driver).
TEST(Sound, AMutedStartOpensNoDeviceAndUnmutingOpensOne) {
  ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  {
    engine::sdl::Audio audio;
    audio.SetMuted(true);
    audio.SetPaused(true);
    audio.SetPaused(false);
    audio.Play("drop");
    EXPECT_FALSE(audio.IsOpen());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "muted, yet the audio subsystem was started";

    audio.SetMuted(false);
    audio.WaitUntilSettled();
    ASSERT_TRUE(audio.IsOpen());
    EXPECT_GT(audio.SampleRate(), 0);
    audio.Play("drop");
    audio.Play("click", 2.0f);
    audio.SetMuted(true);
    audio.SetMuted(false);  // already open: nothing new
    EXPECT_TRUE(audio.IsOpen());
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Without a sound card, ALSA's own complaints stay off stderr. (Where there is
// a card the device simply opens and there is nothing to hide.)
TEST(Sound, ALibraryLookingForACardWritesNothingToStderr) {
  const char* before = SDL_getenv("SDL_AUDIODRIVER");
  const std::string driver = before ? before : "";
  SDL_setenv("SDL_AUDIODRIVER", "alsa", 1);
  testing::internal::CaptureStderr();
  {
    engine::sdl::Audio audio;
    audio.SetMuted(false);
    audio.WaitUntilSettled();
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  const std::string err = testing::internal::GetCapturedStderr();
  SDL_setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
  EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
}

// A muted window never starts the audio subsystem: no device, no sound server.
TEST(SoundInWindow, AMutedRunOpensNoAudioDevice) {
  engine::Engine engine;
  engine.RegisterScene("Showroom", [](engine::Scene& s) { BuildShowroom(s, {}); });
  engine.LoadScene("Showroom");
  engine::sdl::WindowOptions o;
  o.mute = true;
  o.frames = 5;
  o.frameSeconds = 1.0 / 60.0;
  o.ignoreRealPointer = true;
  int frames = 0;
  Uint32 audioSeen = 0;
  const int code = engine::sdl::RunWindow(engine, o, [&](engine::Engine&) {
    ++frames;
    audioSeen |= SDL_WasInit(SDL_INIT_AUDIO);
    return true;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(audioSeen, 0u);
}
