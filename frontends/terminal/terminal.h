#pragma once
// The terminal frontend: the PC's text modes as coloured characters, its graphics modes as
// block characters, the terminal's keys as the PC's keyboard, in real time.

#include <functional>
#include <memory>

#include "frontends/overlay/notices.h"
#include "frontends/render/renderer.h"
#include "frontends/script/script.h"
#include "frontends/speaker_audio/output.h"
#include "pc/machine.h"

namespace terminal {

struct Settings {
  render::Phosphor phosphor = render::Phosphor::green;  // the monochrome adapter's text
  int volume = 100;                                     // the speaker's loudness, 0..100
  bool mute = false;                                    // start muted (Ctrl+F8 toggles)
  // Notices for the status line (print jobs post there too); the terminal's own if null.
  overlay::Notices* notices = nullptr;
  // Opens the sound device (null without one); without this the run is silent.
  std::function<std::unique_ptr<speaker_audio::Output>()> open_audio;
};

// Takes over the controlling terminal (raw mode, the alternate screen) until the driver is
// destroyed, a signal ends the run or Ctrl+\ is pressed (status 0); throws
// std::runtime_error without a terminal. The speaker plays through the sound device where
// there is one. What is written to stderr meanwhile is held back and shown after the
// terminal is given back.
std::unique_ptr<pc::Driver> create(pc::Machine& machine, script::Runner* script,
                                   const Settings& settings = {});

}  // namespace terminal
