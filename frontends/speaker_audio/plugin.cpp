// The entry of the sound plug-in library: the speaker through SDL audio, for the terminal.
#include "frontends/speaker_audio/speaker_audio.h"

namespace {

std::unique_ptr<speaker_audio::Output> open_output() {
  auto audio = std::make_unique<speaker_audio::SpeakerAudio>();
  if (!audio->open()) return nullptr;
  return audio;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const speaker_audio::Plugin*
farnglocke_audio_plugin() {
  static constexpr speaker_audio::Plugin plugin{FARNGLOCKE_PLUGIN_ABI, &open_output};
  return &plugin;
}
