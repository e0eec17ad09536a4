#pragma once
// Host keys as the PC's keyboard sees them: scan codes and characters (code page 437).

#include <cstdint>
#include <optional>
#include <string_view>

namespace keys {

struct PcKey {
  std::uint8_t scan = 0;
  std::uint8_t ascii = 0;
};

// The key that types code-page-437 character `ch` on the PC's keyboard (US positions,
// the German letters on their German places).
std::optional<PcKey> key_for_char(std::uint8_t ch);
// Named keys of the script language: Enter Esc Space Backspace Tab Up Down Left Right Home
// End PgUp PgDn Ins Del F1-F10 ScrollLock Ctrl-C.
std::optional<PcKey> key_for_name(std::string_view name);
// A key as a settings file names it: a key name as above, or one character (UTF-8).
std::optional<PcKey> key_for_setting(std::string_view name);

}  // namespace keys
