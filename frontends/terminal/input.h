#pragma once
// The terminal's key bytes (characters, UTF-8, escape sequences) as the PC's keys.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontends/script/keys.h"

namespace terminal {

// The terminal frontend's own keys, which never reach the PC.
enum class Command {
  quit,     // Ctrl+\ : end the run at once
  help,     // F12 or Ctrl+F1: the key overview on or off
  mute,     // Ctrl+F8
  quieter,  // Ctrl+F7
  louder,   // Ctrl+F9
};

class InputDecoder {
 public:
  // Decodes what was read; a sequence cut off at the end waits for the next read.
  std::vector<keys::PcKey> feed(std::string_view bytes);
  // A lone Esc (or a cut-off sequence) waits to see whether more follows.
  bool pending() const { return !buffer_.empty(); }
  // Nothing more came: a lone Esc was the Esc key; other cut-off bytes are dropped.
  std::vector<keys::PcKey> flush();
  // The frontend's own keys decoded since the last call, in order.
  std::vector<Command> take_commands() { return std::exchange(commands_, {}); }

 private:
  // A CSI sequence that is one of the frontend's keys.
  bool command(char final, int param, int modifiers);
  std::string buffer_;
  std::vector<Command> commands_;
};

}  // namespace terminal
