// Sound: the game's cues synthesized once at start-up and mixed by SDL's
// audio thread. Without an audio device the game simply stays silent.
#pragma once

#include <SDL.h>

#include <map>
#include <string>
#include <vector>

namespace engine::sdl {

class Audio {
 public:
  Audio() = default;
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Opens the default device and synthesizes the cues. False when there is no device.
  bool Open();
  bool IsOpen() const { return device_ != 0; }
  // Starts a cue (one of CueNames()); pitch scales the playback rate. Unknown names and muted or
  // paused output play nothing.
  void Play(const std::string& name, float pitch = 1.0f);
  void SetMuted(bool muted);
  bool Muted() const { return muted_; }
  // Paused while the window has no focus: silent, queued sounds dropped.
  void SetPaused(bool paused);

  // Every cue there is.
  static const std::vector<const char*>& CueNames();
  // The synthesized samples of a cue (mono, at SampleRate()); empty if unknown.
  static std::vector<float> Synthesize(const std::string& name, int sampleRate);
  int SampleRate() const { return rate_; }

 private:
  struct Voice {
    const std::vector<float>* samples = nullptr;
    double position = 0;
    double step = 1;
  };
  static void Callback(void* self, Uint8* stream, int len);
  void Mix(float* out, int frames);
  void StopAll();

  SDL_AudioDeviceID device_ = 0;
  int rate_ = 44100;
  int channels_ = 1;
  bool muted_ = false;
  bool paused_ = false;
  std::map<std::string, std::vector<float>> cues_;
  std::vector<Voice> voices_;  // touched by the audio thread under the device lock
};

}  // namespace engine::sdl
