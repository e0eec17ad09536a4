#pragma once
// Browser keys as the PC sees them: KeyboardEvent.code (the key's place) becomes the PC's
// scan code, KeyboardEvent.key (what it types on the user's layout) the code-page-437
// character. The page never looks at the old keyCode.

#include <cstdint>
#include <optional>
#include <string_view>

namespace web {

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;     // the left Alt: the PC's Alt
  bool alt_gr = false;  // Alt Gr types text (German @ \ { } [ ] ~ |), so it is no Alt
};

// The PC's scan code for a KeyboardEvent.code, 0 for keys the PC does not have (F11, F12,
// the Windows keys, media keys), which the page leaves to the browser.
std::uint8_t scan_for_code(std::string_view code);

// What a key press puts into the PC's keyboard buffer as its character: the code-page-437
// code of the typed text, 13 27 8 9 for Enter Esc Backspace Tab, Ctrl+letter 1-26, 0 for
// cursor, function and editing keys and for Alt+key. nullopt: the key types nothing the PC
// has (a dead key, a character outside code page 437), so the press is left out.
std::optional<std::uint8_t> char_for_key(std::string_view code, std::string_view key,
                                         Modifiers mods);

}  // namespace web
