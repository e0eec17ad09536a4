#pragma once
// The speaker's sound as a frontend plays it, without SDL in sight: the terminal loads the
// SDL part (a plug-in library) only when it starts, so that runs without sound never load it.

#include <cstdint>
#include <memory>

#include "pc/speaker.h"

namespace speaker_audio {

class Output {
 public:
  virtual ~Output() = default;
  // Plays the timeline up to virtual time `settled` (nothing before it changes any more).
  virtual void pump(const pc::Speaker& speaker, pc::Ticks settled) = 0;
  // The clock jumped or stood still: go on from `now` without filling the gap.
  virtual void restart(pc::Ticks now, bool drop_queued) = 0;
  virtual void set_muted(bool muted) = 0;
  // Loudness from 0 to 1.
  virtual void set_volume(double volume) = 0;
  // Sound is playing or an audible tone waits: pump every few milliseconds.
  virtual bool wants_pump(const pc::Speaker& speaker) const = 0;
  // The oldest tone still to be played (older ones may be forgotten).
  virtual std::uint64_t tone_cursor() const = 0;
};

// What the sound plug-in library gives: `abi` must equal the loading program's; `open`
// gives no output where there is no sound device.
struct Plugin {
  const char* abi;
  std::unique_ptr<Output> (*open)();
};
inline constexpr const char* plugin_file = "farnglocke-audio.so";
inline constexpr const char* plugin_symbol = "farnglocke_audio_plugin";

}  // namespace speaker_audio
