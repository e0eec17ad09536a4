#pragma once
// The window frontend (SDL2): the PC's display scaled into a desktop window, its speaker
// through the sound card, the host keyboard as the PC's keyboard, in real time.

#include <memory>

#include "frontends/render/renderer.h"
#include "frontends/script/script.h"
#include "frontends/window/layout.h"
#include "pc/machine.h"

namespace window {

struct Settings {
  render::Phosphor phosphor = render::Phosphor::green;
  // Whole-number scale steps (sharp pixels) instead of filling the window.
  bool integer_scaling = false;
  Aspect aspect = Aspect::crt;
  int volume = 100;   // the speaker's loudness, 0..100
  bool mute = false;  // start muted (Ctrl+F8 toggles)
};

// Opens the window; throws std::runtime_error when no window can be opened. With a script
// the script feeds keys and takes readings as in the headless frontend, in real time.
std::unique_ptr<pc::Driver> create(pc::Machine& machine, const Settings& settings,
                                   script::Runner* script);

}  // namespace window
