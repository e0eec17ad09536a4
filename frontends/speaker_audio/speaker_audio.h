#pragma once
// The speaker's timeline played through SDL audio, a little behind the virtual clock (the
// window and the terminal share it; it opens the audio subsystem only, no window).

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "frontends/sound/samples.h"
#include "frontends/speaker_audio/output.h"
#include "pc/speaker.h"

namespace speaker_audio {

inline constexpr int audio_rate = 48'000;
inline constexpr double audio_amplitude = 0.2;  // a modest level
// Kept queued ahead of the device, so that pumping every few milliseconds never runs dry.
inline constexpr double audio_cushion_seconds = 0.012;

class SpeakerAudio final : public Output {
 public:
  // Opens the default output; without one (no sound card, a test under Xvfb) the run is silent.
  SpeakerAudio();
  ~SpeakerAudio() override;
  SpeakerAudio(const SpeakerAudio&) = delete;
  SpeakerAudio& operator=(const SpeakerAudio&) = delete;

  // There is an output to play on (the device itself is open only while sound plays).
  bool open() const { return available_; }
  // Plays the timeline up to virtual time `settled` (nothing before it changes any more).
  void pump(const pc::Speaker& speaker, pc::Ticks settled) override;
  // The clock jumped or stood still: go on from `now` without filling the gap.
  void restart(pc::Ticks now, bool drop_queued) override;
  void set_muted(bool muted) override { muted_ = muted; }
  // Loudness from 0 to 1; the level follows its square, so equal steps sound about equal.
  void set_volume(double volume) override;
  // The device is playing and needs pumping every few milliseconds.
  bool playing() const { return device_ != 0 && !paused_; }
  // Sound is playing or an audible tone waits: pump every few milliseconds.
  bool wants_pump(const pc::Speaker& speaker) const override;
  // The oldest tone still to be played (older ones may be forgotten).
  std::uint64_t tone_cursor() const override { return samples_.tone_cursor(); }
  std::uint64_t underruns() const { return underruns_; }

 private:
  void pause(bool paused);
  // Opens the output at rate_, paused; `allowed_changes` as SDL_OpenAudioDevice takes them.
  bool open_device(int allowed_changes);
  void close_device();

  bool available_ = false;
  SDL_AudioDeviceID device_ = 0;
  int rate_ = audio_rate;
  double amplitude_ = audio_amplitude;
  sound::SpeakerSamples samples_{audio_rate, audio_amplitude, 0};
  bool paused_ = true;
  bool muted_ = false;
  std::uint64_t quiet_samples_ = 0;  // silent samples in a row
  std::uint64_t underruns_ = 0;
};

}  // namespace speaker_audio
