#include "frontends/speaker_audio/speaker_audio.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace speaker_audio {

namespace {

// After this much silence the device is paused, so an idle window costs nothing for sound.
constexpr double pause_after_quiet_seconds = 0.5;
// More than this queued means the device runs slower than the clock: start afresh.
constexpr double max_queued_seconds = 0.08;

// A sound server or a sound card to play on. Without one, opening SDL audio would only fill
// stderr with the sound library's complaints.
bool sound_output_present() {
  for (const char* name : {"SDL_AUDIODRIVER", "PULSE_SERVER"})
    if (const char* v = std::getenv(name); v && *v) return true;
  std::error_code ec;
  if (std::filesystem::exists("/dev/snd", ec)) return true;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    const std::filesystem::path dir = run;
    if (std::filesystem::exists(dir / "pulse" / "native", ec) ||
        std::filesystem::exists(dir / "pipewire-0", ec))
      return true;
  }
  return false;
}

}  // namespace

SpeakerAudio::SpeakerAudio() {
  if (!sound_output_present()) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = audio_rate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 256;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  rate_ = have.freq;
  samples_ = sound::SpeakerSamples(rate_, amplitude_, 0);
}

void SpeakerAudio::set_volume(double volume) {
  volume = std::clamp(volume, 0.0, 1.0);
  amplitude_ = audio_amplitude * volume * volume;
  samples_.set_amplitude(amplitude_);
}

SpeakerAudio::~SpeakerAudio() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SpeakerAudio::pause(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SpeakerAudio::restart(pc::Ticks now, bool drop_queued) {
  samples_.restart(now);
  if (device_ != 0 && drop_queued) {
    SDL_ClearQueuedAudio(device_);
    pause(true);
  }
}

bool SpeakerAudio::wants_pump(const pc::Speaker& speaker) const {
  if (playing()) return true;
  if (device_ == 0 || muted_) return false;
  return samples_.audible_ahead(speaker);
}

void SpeakerAudio::pump(const pc::Speaker& speaker, pc::Ticks settled) {
  if (device_ == 0) {
    samples_.skip(speaker, settled);
    return;
  }
  samples_.set_muted(muted_);
  const std::span<const std::int16_t> chunk = samples_.render(speaker, settled);
  if (chunk.empty()) return;
  const std::size_t count = chunk.size();
  const bool sound = samples_.sounding();

  const auto queued =
      static_cast<std::uint32_t>(SDL_GetQueuedAudioSize(device_) / sizeof(std::int16_t));
  if (!sound) {
    quiet_samples_ += count;
    if (paused_) return;  // silence while paused: nothing to play
    if (queued == 0 &&
        quiet_samples_ > static_cast<std::uint64_t>(pause_after_quiet_seconds * rate_)) {
      pause(true);
      return;
    }
  } else {
    quiet_samples_ = 0;
  }
  if (queued > static_cast<std::uint32_t>(max_queued_seconds * rate_)) {
    SDL_ClearQueuedAudio(device_);
  }
  // Out of a pause, the silence before the first sound would only add delay.
  std::size_t from = 0;
  if (paused_) {
    while (from < count && chunk[from] == 0) ++from;
  }
  if (SDL_GetQueuedAudioSize(device_) == 0) {
    // Starting, or the device ran dry: put the cushion in front again.
    if (!paused_ && sound) ++underruns_;
    const std::vector<std::int16_t> cushion(static_cast<std::size_t>(audio_cushion_seconds * rate_),
                                            0);
    SDL_QueueAudio(device_, cushion.data(),
                   static_cast<std::uint32_t>(cushion.size() * sizeof(std::int16_t)));
  }
  SDL_QueueAudio(device_, chunk.data() + from,
                 static_cast<std::uint32_t>((count - from) * sizeof(std::int16_t)));
  pause(false);
}

}  // namespace speaker_audio
