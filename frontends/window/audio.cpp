#include "frontends/window/audio.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace window {

namespace {

// After this much silence the device is paused, so an idle window costs nothing for sound.
constexpr double pause_after_quiet_seconds = 0.5;
// More than this queued means the device runs slower than the clock: start afresh.
constexpr double max_queued_seconds = 0.08;

// A sound server or a sound card to play on. Without one, opening SDL audio would only fill
// stderr with the sound library's complaints.
bool sound_output_present() {
  if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;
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
  wave_.emplace(rate_, amplitude_);
}

void SpeakerAudio::set_volume(double volume) {
  volume = std::clamp(volume, 0.0, 1.0);
  amplitude_ = audio_amplitude * volume * volume;
  if (wave_) wave_.emplace(rate_, amplitude_);
}

SpeakerAudio::~SpeakerAudio() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

pc::Ticks SpeakerAudio::time_of_sample(std::uint64_t n) const {
  return origin_ + n * pc::pit_input_hz / static_cast<std::uint64_t>(rate_);
}

std::uint64_t SpeakerAudio::samples_until(pc::Ticks t) const {
  if (t <= origin_) return 0;
  return (t - origin_) * static_cast<std::uint64_t>(rate_) / pc::pit_input_hz;
}

void SpeakerAudio::pause(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SpeakerAudio::restart(pc::Ticks now, bool drop_queued) {
  origin_ = now;
  rendered_ = 0;
  if (device_ != 0 && drop_queued) {
    SDL_ClearQueuedAudio(device_);
    pause(true);
  }
}

bool SpeakerAudio::wants_pump(const pc::Speaker& speaker) const {
  if (playing()) return true;
  if (device_ == 0 || muted_) return false;
  for (std::uint64_t i = std::max(cursor_, speaker.first_index()); i < speaker.end_index(); ++i) {
    const double hz = speaker.at(i).hz;
    if (hz > 0.0 && hz < pc::silent_from_hz) return true;
  }
  return false;
}

void SpeakerAudio::pump(const pc::Speaker& speaker, pc::Ticks settled) {
  cursor_ = std::max(cursor_, speaker.first_index());
  const std::uint64_t target = samples_until(settled);
  if (target <= rendered_) return;
  const auto count = static_cast<std::size_t>(target - rendered_);
  if (device_ == 0) {
    while (cursor_ < speaker.end_index() && speaker.at(cursor_).end <= settled) ++cursor_;
    rendered_ = target;
    return;
  }
  chunk_.assign(count, 0);
  bool sound = false;
  std::size_t i = 0;
  while (i < count) {
    const pc::Ticks t = time_of_sample(rendered_ + i);
    while (cursor_ < speaker.end_index() && speaker.at(cursor_).end <= t) ++cursor_;
    double hz = 0.0;
    pc::Ticks boundary = settled;
    if (cursor_ < speaker.end_index()) {
      const pc::Tone& tone = speaker.at(cursor_);
      if (tone.start <= t) {
        hz = tone.hz;
        boundary = std::min(tone.end, settled);
      } else {
        boundary = std::min(tone.start, settled);
      }
    }
    // The first sample at or after the boundary ends this stretch.
    std::uint64_t stop = samples_until(boundary);
    while (time_of_sample(stop) < boundary) ++stop;
    const std::size_t end =
        std::clamp<std::size_t>(static_cast<std::size_t>(stop - rendered_), i + 1, count);
    if (muted_) hz = 0.0;
    wave_->render(hz, std::span<std::int16_t>(chunk_.data() + i, end - i));
    i = end;
  }
  for (const std::int16_t s : chunk_) {
    if (s != 0) {
      sound = true;
      break;
    }
  }
  rendered_ = target;

  const auto queued = static_cast<std::uint32_t>(SDL_GetQueuedAudioSize(device_) / sizeof(std::int16_t));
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
    while (from < count && chunk_[from] == 0) ++from;
  }
  if (SDL_GetQueuedAudioSize(device_) == 0) {
    // Starting, or the device ran dry: put the cushion in front again.
    if (!paused_ && sound) ++underruns_;
    const std::vector<std::int16_t> cushion(static_cast<std::size_t>(audio_cushion_seconds * rate_),
                                            0);
    SDL_QueueAudio(device_, cushion.data(),
                   static_cast<std::uint32_t>(cushion.size() * sizeof(std::int16_t)));
  }
  SDL_QueueAudio(device_, chunk_.data() + from,
                 static_cast<std::uint32_t>((count - from) * sizeof(std::int16_t)));
  pause(false);
}

}  // namespace window
