#include "engine/sdl/Audio.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "engine/core/Log.h"

namespace engine::sdl {
namespace {

constexpr double kTwoPi = 6.283185307179586;
[[maybe_unused]] constexpr std::size_t kMaxVoices = 16;  // as the browser's mixer keeps
constexpr float kMaster = 0.5f;

// Attack to full, then an exponential fall.
double Envelope(double t, double attack, double decay) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

double Triangle(double phase) {
  const double p = phase / kTwoPi - std::floor(phase / kTwoPi);
  return 4.0 * std::fabs(p - 0.5) - 1.0;
}

// Reproducible white noise.
struct Noise {
  std::uint32_t state = 0x1234567u;
  double Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }
};

struct Note {
  double start, freq, length;
};

// Notes of a soft, slightly hollow tone.
void Notes(std::vector<float>& out, int rate, const std::vector<Note>& notes, double decay, double gain) {
  for (const Note& n : notes) {
    const auto first = static_cast<std::size_t>(n.start * rate);
    const auto count = static_cast<std::size_t>(n.length * rate);
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
      const double t = static_cast<double>(i) / rate;
      const double ph = kTwoPi * n.freq * t;
      const double v = 0.6 * Triangle(ph) + 0.4 * std::sin(ph) + 0.15 * std::sin(2 * ph);
      out[first + i] += static_cast<float>(gain * v * Envelope(t, 0.004, decay));
    }
  }
}

#ifndef __EMSCRIPTEN__
void DropAlsaMessage(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/, const char* /*fmt*/,
                     ...) {}

// Without a sound card, ALSA writes several lines of its own to stderr while
// SDL looks for a device; the failure is reported once, in our log, instead.
// The library is found at run time since SDL may load it that way too.
void QuietAlsa() {
  static std::once_flag once;
  std::call_once(once, [] {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&DropAlsaMessage);
    // Stays loaded: the handler is called for as long as the process runs.
  });
}
#endif

}  // namespace

const std::vector<const char*>& Audio::CueNames() {
  static const std::vector<const char*> names = {"drop",      "trim",     "perfect", "reward", "multiplier",
                                                 "milestone", "gameover", "miss",    "click"};
  return names;
}

std::vector<float> Audio::Synthesize(const std::string& name, int rate) {
  auto make = [rate](double seconds) { return std::vector<float>(static_cast<std::size_t>(seconds * rate), 0.0f); };
  Noise noise;
  std::vector<float> s;
  if (name == "drop") {
    // A low thud that sinks in pitch, with a soft knock on top.
    s = make(0.3);
    double phase = 0, low = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const double t = static_cast<double>(i) / rate;
      phase += kTwoPi * (55.0 + 150.0 * std::exp(-t * 9.0)) / rate;
      low += (noise.Next() - low) * 0.15;
      s[i] =
          static_cast<float>(0.75 * std::sin(phase) * Envelope(t, 0.003, 0.07) + 0.5 * low * Envelope(t, 0.001, 0.02));
    }
  } else if (name == "trim") {
    // A small thud under a short chop: a falling band of noise and a bright tick.
    s = make(0.28);
    double lp = 0, hp = 0, prev = 0, phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const double t = static_cast<double>(i) / rate;
      const double cut = 0.35 * std::exp(-t * 10.0) + 0.04;
      lp += (noise.Next() - lp) * cut;
      hp = 0.9 * (hp + lp - prev);
      prev = lp;
      phase += kTwoPi * (70.0 + 90.0 * std::exp(-t * 14.0)) / rate;
      const double thud = std::sin(phase) * Envelope(t, 0.002, 0.05);
      const double tick = std::sin(kTwoPi * 2600.0 * t) * Envelope(t, 0.0005, 0.008);
      s[i] = static_cast<float>(0.55 * thud + 0.7 * hp * Envelope(t, 0.004, 0.06) + 0.3 * tick);
    }
  } else if (name == "multiplier") {
    // Brighter than the coin: three quick steps up, sparkling on top.
    s = make(0.5);
    Notes(s, rate, {{0.0, 1318.5, 0.3}, {0.06, 1661.2, 0.3}, {0.12, 1975.5, 0.38}}, 0.12, 0.3);
    for (std::size_t i = 0; i < s.size(); ++i) {
      const double t = static_cast<double>(i) / rate;
      s[i] += static_cast<float>(0.12 * std::sin(kTwoPi * 3951.0 * t) * Envelope(t - 0.12, 0.002, 0.1));
    }
  } else if (name == "miss") {
    // A low, dull drop in pitch: the block went past.
    s = make(0.8);
    double phase = 0, low = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const double t = static_cast<double>(i) / rate;
      phase += kTwoPi * (45.0 + 80.0 * std::exp(-t * 5.0)) / rate;
      low += (noise.Next() - low) * 0.05;
      s[i] = static_cast<float>(0.8 * std::sin(phase) * Envelope(t, 0.01, 0.16) + 0.4 * low * Envelope(t, 0.005, 0.1));
    }
  } else if (name == "perfect") {
    // A bell: a fifth and an octave over the root, ringing out.
    s = make(0.8);
    for (std::size_t i = 0; i < s.size(); ++i) {
      const double t = static_cast<double>(i) / rate;
      const double v = std::sin(kTwoPi * 1046.5 * t) + 0.5 * std::sin(kTwoPi * 1568.0 * t) * std::exp(-t * 6.0) +
                       0.25 * std::sin(kTwoPi * 2093.0 * t) * std::exp(-t * 9.0);
      s[i] = static_cast<float>(0.45 * v * Envelope(t, 0.002, 0.25));
    }
  } else if (name == "reward") {
    // Two quick rising notes, like a coin.
    s = make(0.45);
    for (std::size_t i = 0; i < s.size(); ++i) {
      const double t = static_cast<double>(i) / rate;
      const double f = t < 0.07 ? 987.8 : 1318.5;
      const double tt = t < 0.07 ? t : t - 0.07;
      const double ph = kTwoPi * f * t;
      const double v = std::sin(ph) + 0.3 * std::sin(3 * ph);
      s[i] = static_cast<float>(0.35 * v * Envelope(tt, 0.002, t < 0.07 ? 0.2 : 0.12));
    }
  } else if (name == "milestone") {
    s = make(1.0);
    Notes(s, rate, {{0.0, 523.25, 0.5}, {0.1, 659.25, 0.5}, {0.2, 783.99, 0.5}, {0.3, 1046.5, 0.7}}, 0.28, 0.32);
  } else if (name == "gameover") {
    s = make(1.5);
    Notes(s, rate, {{0.0, 392.0, 0.4}, {0.22, 329.63, 0.4}, {0.44, 261.63, 1.0}}, 0.3, 0.4);
    // The last note sinks a little as it fades.
    for (std::size_t i = static_cast<std::size_t>(0.44 * rate); i < s.size(); ++i) {
      const double t = static_cast<double>(i) / rate - 0.44;
      s[i] = static_cast<float>(s[i] * (1.0 - 0.15 * std::min(t, 1.0)));
    }
  } else if (name == "click") {
    s = make(0.05);
    for (std::size_t i = 0; i < s.size(); ++i) {
      const double t = static_cast<double>(i) / rate;
      s[i] =
          static_cast<float>((0.5 * std::sin(kTwoPi * 1800.0 * t) + 0.15 * noise.Next()) * Envelope(t, 0.0005, 0.008));
    }
  }
  // Headroom for the mix.
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  if (peak > 0.9f) {
    for (float& v : s) v *= 0.9f / peak;
  }
  return s;
}

#ifdef __EMSCRIPTEN__
// The browser mixes in an AudioWorklet (web/sound-start.pre.js): the cues are
// handed to it once, then each play is one message. Nothing of the sound runs
// on the main thread per frame.
Audio::~Audio() {
  if (device_) EM_ASM(Module.towerAudioClose());
}

void Audio::OpenDevice() {
  const int rate = EM_ASM_INT(return Module.towerAudioOpen ? Module.towerAudioOpen() : 0);
  if (rate <= 0) {
    problem_ = "no sound: the browser has no audio worklet";
    return;
  }
  rate_ = rate;
  channels_ = 2;
  for (const char* name : CueNames()) {
    std::vector<float>& samples = cues_[name] = Synthesize(name, rate_);
    EM_ASM(Module.towerAudioCue(UTF8ToString($0), HEAPF32.subarray($1 >> 2, ($1 >> 2) + $2)), name, samples.data(),
           static_cast<int>(samples.size()));
  }
  device_ = 1;  // no SDL device: the worklet is the output
}

void Audio::Play(const std::string& name, float pitch) {
  if (muted_ || paused_ || !Ready()) return;
  const auto it = cues_.find(name);
  if (it == cues_.end() || it->second.empty()) return;
  const float p = std::isfinite(pitch) ? std::clamp(pitch, 0.25f, 4.0f) : 1.0f;
  EM_ASM(Module.towerAudioPlay(UTF8ToString($0), $1), name.c_str(), static_cast<double>(p));
}

void Audio::StopAll() {
  if (Ready()) EM_ASM(Module.towerAudioStop());
}

void Audio::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (paused) StopAll();
}
#else
Audio::~Audio() {
  WaitUntilSettled();
  if (device_) SDL_CloseAudioDevice(device_);
}

void Audio::OpenDevice() {
  QuietAlsa();
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    problem_ = std::string("no sound: ") + SDL_GetError();
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 512;
  want.callback = &Audio::Callback;
  want.userdata = this;
  // Opened paused; the main thread starts it once it has seen the device.
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (!device) {
    problem_ = std::string("no sound: ") + SDL_GetError();
    return;
  }
  rate_ = have.freq > 0 ? have.freq : 44100;
  channels_ = have.channels > 0 ? have.channels : 1;
  for (const char* name : CueNames()) {
    cues_[name] = Synthesize(name, rate_);
  }
  voices_.reserve(kMaxVoices);
  device_ = device;
}
#endif

int Audio::OpenerMain(void* self) {
  auto* a = static_cast<Audio*>(self);
  a->OpenDevice();
  a->settled_.store(true, std::memory_order_release);
  return 0;
}

bool Audio::Ready() {
  if (opener_) {
    if (!settled_.load(std::memory_order_acquire)) return false;
    SDL_WaitThread(opener_, nullptr);
    opener_ = nullptr;
    if (!problem_.empty()) Log::Warning(problem_);
    if (device_ && !paused_) SDL_PauseAudioDevice(device_, 0);
  }
  return device_ != 0;
}

bool Audio::IsOpen() { return Ready(); }

void Audio::WaitUntilSettled() {
  if (!opener_) return;
  while (!settled_.load(std::memory_order_acquire)) SDL_Delay(1);
  Ready();
}

void Audio::Callback(void* self, Uint8* stream, int len) {
  auto* a = static_cast<Audio*>(self);
  const int frames = len / static_cast<int>(sizeof(float)) / a->channels_;
  std::memset(stream, 0, static_cast<std::size_t>(len));
  a->Mix(reinterpret_cast<float*>(stream), frames);
}

void Audio::Mix(float* out, int frames) {
  for (Voice& v : voices_) {
    const std::vector<float>& s = *v.samples;
    for (int f = 0; f < frames; ++f) {
      const auto i = static_cast<std::size_t>(v.position);
      if (i + 1 >= s.size()) {
        v.position = static_cast<double>(s.size());
        break;
      }
      const double frac = v.position - static_cast<double>(i);
      const float x = static_cast<float>(s[i] + (s[i + 1] - s[i]) * frac) * kMaster;
      for (int c = 0; c < channels_; ++c) out[f * channels_ + c] += x;
      v.position += v.step;
    }
  }
  std::erase_if(voices_, [](const Voice& v) { return v.position + 1 >= static_cast<double>(v.samples->size()); });
  for (int i = 0; i < frames * channels_; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

#ifndef __EMSCRIPTEN__
void Audio::Play(const std::string& name, float pitch) {
  if (muted_ || paused_ || !Ready()) return;
  const auto it = cues_.find(name);
  if (it == cues_.end() || it->second.empty()) return;
  const float p = std::isfinite(pitch) ? std::clamp(pitch, 0.25f, 4.0f) : 1.0f;
  SDL_LockAudioDevice(device_);
  if (voices_.size() >= kMaxVoices) voices_.erase(voices_.begin());
  voices_.push_back({&it->second, 0.0, static_cast<double>(p)});
  SDL_UnlockAudioDevice(device_);
}

void Audio::StopAll() {
  if (!Ready()) return;
  SDL_LockAudioDevice(device_);
  voices_.clear();
  SDL_UnlockAudioDevice(device_);
}
#endif

void Audio::SetMuted(bool muted) {
  muted_ = muted;
  if (muted) {
    StopAll();
    return;
  }
  StartOpening();
}

void Audio::Gesture() {
  if (gestured_) return;
  gestured_ = true;
  if (!muted_) StartOpening();
}

void Audio::StartOpening() {
  if (!gestured_) return;
  if (opener_ || settled_.load(std::memory_order_acquire)) return;  // opening, open or tried once
  // An SDL thread, so SDL frees what it keeps per thread (its error text) when it ends.
  opener_ = SDL_CreateThread(&Audio::OpenerMain, "audio-open", this);
  if (!opener_) {
    OpenDevice();  // no thread to be had: open it here
    settled_.store(true, std::memory_order_release);
    if (!problem_.empty()) Log::Warning(problem_);
  }
}

#ifndef __EMSCRIPTEN__
void Audio::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (!Ready()) return;  // a device still opening starts in the state asked for last
  if (paused) StopAll();
  SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}
#endif

}  // namespace engine::sdl
