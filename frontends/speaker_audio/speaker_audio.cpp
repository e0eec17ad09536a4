#include "frontends/speaker_audio/speaker_audio.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace speaker_audio {

namespace {

// After this much silence the device is closed: an open device, even a paused one, keeps
// the sound library's thread waking a thousand times a second or more. A sound server may
// take a while to start a new stream, so short pauses in the sound keep it open.
constexpr double close_after_quiet_seconds = 5.0;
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
  // Open from the start (the stream is running when the first sound comes); after a long
  // quiet it is closed and opened again, at the rate found now, for the next sound.
  if (!open_device(SDL_AUDIO_ALLOW_FREQUENCY_CHANGE)) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  available_ = true;
  samples_ = sound::SpeakerSamples(rate_, amplitude_, 0);
}

bool SpeakerAudio::open_device(int allowed_changes) {
  SDL_AudioSpec want{};
  want.freq = rate_;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 256;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowed_changes);
  if (device_ == 0) return false;
  rate_ = have.freq;
  paused_ = true;
  return true;
}

void SpeakerAudio::close_device() {
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  paused_ = true;
}

void SpeakerAudio::set_volume(double volume) {
  volume = std::clamp(volume, 0.0, 1.0);
  amplitude_ = audio_amplitude * volume * volume;
  samples_.set_amplitude(amplitude_);
}

SpeakerAudio::~SpeakerAudio() {
  if (!available_) return;
  if (device_ != 0) close_device();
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
  if (!available_ || muted_) return false;
  return samples_.audible_ahead(speaker);
}

void SpeakerAudio::pump(const pc::Speaker& speaker, pc::Ticks settled) {
  samples_.set_muted(muted_);
  // Closed in a quiet and nothing audible to come: time moves on without samples.
  if (device_ == 0 && (!available_ || muted_ || !samples_.audible_ahead(speaker))) {
    samples_.skip(speaker, settled);
    return;
  }
  const std::span<const std::int16_t> chunk = samples_.render(speaker, settled);
  if (chunk.empty()) return;
  const std::size_t count = chunk.size();
  const bool sound = samples_.sounding();

  if (!sound) {
    if (device_ == 0) return;  // the silence before a tone opens nothing
    quiet_samples_ += count;
    const bool long_quiet =
        quiet_samples_ > static_cast<std::uint64_t>(close_after_quiet_seconds * rate_);
    // A long quiet feeds no more silence; once the device has played what it has, it closes.
    if (long_quiet && (paused_ || SDL_GetQueuedAudioSize(device_) == 0)) close_device();
    if (long_quiet || paused_) return;
  } else {
    quiet_samples_ = 0;
    if (device_ == 0 && !open_device(0)) {
      available_ = false;  // the output went away: the run goes on silent
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return;
    }
  }
  const auto queued =
      static_cast<std::uint32_t>(SDL_GetQueuedAudioSize(device_) / sizeof(std::int16_t));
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
