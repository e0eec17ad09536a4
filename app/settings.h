#pragma once
// The user's settings: ~/.config/farnglocke/farnglocke.ini (or $XDG_CONFIG_HOME/farnglocke/),
// written with commented defaults on first use. Every setting can also be given on the
// command line, which wins.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/render/renderer.h"

namespace app {

enum class FrontendKind { automatic, window, terminal, headless };
enum class Scaling { fit, integer };
// The picture's shape in the window: the monitor's 4:3, square pixels (16:10), or the window's.
enum class Aspect { crt, square, stretch };

// Where print jobs go besides the PDF of each job in the PC's directory.
inline constexpr std::string_view printer_files = "files";  // a dated text file per job
inline constexpr std::string_view printer_lp = "lp";        // that, and the PDF to `lp`

// One line of the [keys] section: a host key (by its name on the keyboard, "W", "Left
// Shift") that acts as a PC key ("up", "enter", "F1", or a character).
struct KeyMapping {
  std::string host;
  std::string pc;
  bool operator==(const KeyMapping&) const = default;
};

struct Settings {
  FrontendKind frontend = FrontendKind::automatic;
  Scaling scaling = Scaling::fit;
  Aspect aspect = Aspect::crt;
  bool mono = false;
  render::Phosphor phosphor = render::Phosphor::green;
  int volume = 100;  // 0..100
  bool mute = false;
  // "files", "lp", or a file that all printed text is appended to.
  std::string printer = std::string(printer_files);
  std::vector<KeyMapping> key_map;  // the [keys] section, in the file's order
  bool operator==(const Settings&) const = default;
};

enum class Source { file, command_line };

// Sets `key` from its text. Returns nothing when taken, else what the key wants ("volume
// must be a number from 0 to 100, not 'x'"). The headless frontend is for the command line
// only (it needs a script).
std::optional<std::string> apply_setting(Settings& settings, std::string_view key,
                                         std::string_view value, Source source);

// A settings file's text over the defaults. Every line that cannot be taken adds one warning
// ("NAME:LINE: ...; the default stays") and leaves that setting as it was.
Settings parse_settings(std::string_view text, const std::string& name,
                        std::vector<std::string>& warnings);

// The file's text for `settings`; with `commented` every setting line starts with '#', as
// in the file written on first use.
std::string settings_text(const Settings& settings, bool commented);

// $XDG_CONFIG_HOME/farnglocke/farnglocke.ini, else ~/.config/farnglocke/farnglocke.ini;
// nothing when neither variable is set.
std::optional<std::filesystem::path> default_settings_path();

// Whether a missing settings file is written with the defaults (the usual file on first
// use) or is an error (a file the user named).
enum class WhenMissing { create, refuse };

// Reads the settings file; a missing one is first written with commented defaults (when
// that fails the defaults are used all the same), or refused. Throws std::runtime_error
// when the file is refused, or is there but cannot be read.
Settings load_settings(const std::filesystem::path& path, std::vector<std::string>& warnings,
                       WhenMissing when_missing = WhenMissing::create);

}  // namespace app
