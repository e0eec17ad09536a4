#pragma once
// The terminal's key bytes (characters, UTF-8, escape sequences) as the PC's keys.

#include <string>
#include <string_view>
#include <vector>

#include "frontends/script/keys.h"

namespace terminal {

class InputDecoder {
 public:
  // Decodes what was read; a sequence cut off at the end waits for the next read.
  std::vector<keys::PcKey> feed(std::string_view bytes);
  // A lone Esc (or a cut-off sequence) waits to see whether more follows.
  bool pending() const { return !buffer_.empty(); }
  // Nothing more came: a lone Esc was the Esc key; other cut-off bytes are dropped.
  std::vector<keys::PcKey> flush();

 private:
  std::string buffer_;
};

}  // namespace terminal
