#pragma once
// The window frontend (SDL2): the PC's display scaled into a desktop window, its speaker
// through the sound card, the host keyboard as the PC's keyboard, in real time.

#include <memory>
#include <string>
#include <vector>

#include "frontends/overlay/notices.h"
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
  // Notices to show over the picture (print jobs post there too); the window's own if null.
  overlay::Notices* notices = nullptr;
  // Host keys (by SDL's key names, "W", "Left Shift") acting as PC keys ("up", "enter", "a").
  struct KeyMapping {
    std::string host, pc;
  };
  std::vector<KeyMapping> key_map;
};

// Opens the window; throws std::runtime_error when no window can be opened, or only on a
// driver nobody sees (SDL's offscreen or dummy ones, unless SDL_VIDEODRIVER asks for them). With a
// script the script feeds keys and takes readings as in the headless frontend, in real time.
std::unique_ptr<pc::Driver> create(pc::Machine& machine, const Settings& settings,
                                   script::Runner* script);

}  // namespace window
