// Sound: the game's cues synthesized once and mixed by SDL's audio thread.
// The device is opened on a worker thread the first time sound is wanted, so
// neither a muted start nor a slow sound server holds up the window. In the
// browser, which plays nothing before the player touches the page, the audio
// context is made and the cues synthesized at the first touch, click or key
// instead of in the first frame. Without an audio device the game simply
// stays silent.
#pragma once

#include <SDL.h>

#include <atomic>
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

  // True once the device is open and its cues are ready; false while it is
  // still opening, and for good when there is none.
  bool IsOpen();
  // Blocks until the device has opened or failed (a no-op when it was never asked for).
  void WaitUntilSettled();
  // Starts a cue (one of CueNames()); pitch scales the playback rate. Unknown
  // names, muted or paused output and a device still opening play nothing.
  void Play(const std::string& name, float pitch = 1.0f);
  // Unmuting opens the device (in the background) if it was never opened.
  void SetMuted(bool muted);
  bool Muted() const { return muted_; }
  // Paused while the window has no focus: silent, queued sounds dropped.
  void SetPaused(bool paused);
  // The player touched, clicked or pressed a key: from now on the device may
  // open (at once, if sound is wanted). Until then, where WaitsForGesture(),
  // nothing opens.
  void Gesture();
  static constexpr bool WaitsForGesture() {
#ifdef __EMSCRIPTEN__
    return true;
#else
    return false;
#endif
  }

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
  void OpenDevice();  // on the opener thread
  void StartOpening();
  static int OpenerMain(void* self);
  bool Ready();  // the device is open; joins the opener the first time it has finished

  // Written by the opener thread until `settled_`, then only by the main thread.
  SDL_Thread* opener_ = nullptr;
  std::atomic<bool> settled_{false};
  SDL_AudioDeviceID device_ = 0;
  std::string problem_;  // why there is no sound, logged by the main thread
  int rate_ = 44100;
  int channels_ = 1;
  bool muted_ = true;  // and nothing opened until unmuted
  bool gestured_ = !WaitsForGesture();
  bool paused_ = false;
  std::map<std::string, std::vector<float>> cues_;
  std::vector<Voice> voices_;  // touched by the audio thread under the device lock
};

}  // namespace engine::sdl
