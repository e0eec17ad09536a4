#include "app/settings.h"

#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "frontends/script/keys.h"

namespace app {

namespace {

// One setting: its file section, the comment above it in the written file, how it is shown
// and how it is taken from text.
struct Key {
  std::string_view name;
  std::string_view section;
  std::string_view comment;
  std::string (*show)(const Settings&);
  std::optional<std::string> (*take)(Settings&, std::string_view, Source);
};

template <typename T, std::size_t N>
struct Choices {
  std::array<std::pair<std::string_view, T>, N> names;
  std::optional<T> find(std::string_view text) const {
    for (const auto& [n, v] : names)
      if (n == text) return v;
    return std::nullopt;
  }
  std::string_view name(T value) const {
    for (const auto& [n, v] : names)
      if (v == value) return n;
    return names[0].first;
  }
};

constexpr Choices<FrontendKind, 4> frontends{{{{"auto", FrontendKind::automatic},
                                               {"window", FrontendKind::window},
                                               {"terminal", FrontendKind::terminal},
                                               {"headless", FrontendKind::headless}}}};
constexpr Choices<Scaling, 2> scalings{{{{"fit", Scaling::fit}, {"integer", Scaling::integer}}}};
constexpr Choices<Aspect, 3> aspects{
    {{{"4:3", Aspect::crt}, {"square", Aspect::square}, {"stretch", Aspect::stretch}}}};
constexpr Choices<render::Phosphor, 3> phosphors{{{{"green", render::Phosphor::green},
                                                   {"amber", render::Phosphor::amber},
                                                   {"white", render::Phosphor::white}}}};
constexpr Choices<bool, 8> booleans{{{{"false", false},
                                      {"true", true},
                                      {"no", false},
                                      {"yes", true},
                                      {"off", false},
                                      {"on", true},
                                      {"0", false},
                                      {"1", true}}}};

std::string quoted(std::string_view value) {
  return "'" + std::string(value) + "'";
}

std::optional<std::string> take_bool(bool& field, std::string_view key, std::string_view value) {
  const auto b = booleans.find(value);
  if (!b) return std::string(key) + " must be true or false, not " + quoted(value);
  field = *b;
  return std::nullopt;
}

std::string show_bool(bool b) {
  return b ? "true" : "false";
}

constexpr std::array<Key, 8> keys{{
    {"frontend", "display",
     "Where the PC is shown: auto (a window when there is a display, else the terminal),\n"
     "window or terminal.",
     [](const Settings& s) { return std::string(frontends.name(s.frontend)); },
     [](Settings& s, std::string_view v, Source src) -> std::optional<std::string> {
       const auto f = frontends.find(v);
       if (src == Source::command_line) {
         if (!f || *f == FrontendKind::automatic)
           return "--frontend must be window, terminal or headless, not " + quoted(v);
       } else if (!f || *f == FrontendKind::headless) {
         return "frontend must be auto, window or terminal, not " + quoted(v);
       }
       s.frontend = *f;
       return std::nullopt;
     }},
    {"scaling", "display",
     "How the window scales the picture: fit (as large as the window allows) or integer\n"
     "(whole-number steps only, every pixel equally sharp).",
     [](const Settings& s) { return std::string(scalings.name(s.scaling)); },
     [](Settings& s, std::string_view v, Source) -> std::optional<std::string> {
       const auto f = scalings.find(v);
       if (!f) return "scaling must be fit or integer, not " + quoted(v);
       s.scaling = *f;
       return std::nullopt;
     }},
    {"aspect", "display",
     "The picture's shape: 4:3 (the monitor's, as the programs were drawn for), square\n"
     "(square pixels, 16:10) or stretch (the whole window).",
     [](const Settings& s) { return std::string(aspects.name(s.aspect)); },
     [](Settings& s, std::string_view v, Source) -> std::optional<std::string> {
       const auto f = aspects.find(v);
       if (!f) return "aspect must be 4:3, square or stretch, not " + quoted(v);
       s.aspect = *f;
       return std::nullopt;
     }},
    {"mono", "display",
     "true: the PC has the monochrome display adapter instead of the colour one.",
     [](const Settings& s) { return show_bool(s.mono); },
     [](Settings& s, std::string_view v, Source) { return take_bool(s.mono, "mono", v); }},
    {"phosphor", "display", "The monochrome monitor's phosphor: green, amber or white.",
     [](const Settings& s) { return std::string(phosphors.name(s.phosphor)); },
     [](Settings& s, std::string_view v, Source) -> std::optional<std::string> {
       const auto f = phosphors.find(v);
       if (!f) return "phosphor must be green, amber or white, not " + quoted(v);
       s.phosphor = *f;
       return std::nullopt;
     }},
    {"volume", "sound", "The speaker's loudness, from 0 (silent) to 100.",
     [](const Settings& s) { return std::to_string(s.volume); },
     [](Settings& s, std::string_view v, Source) -> std::optional<std::string> {
       int n = 0;
       const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
       if (ec != std::errc() || end != v.data() + v.size() || n < 0 || n > 100)
         return "volume must be a number from 0 to 100, not " + quoted(v);
       s.volume = n;
       return std::nullopt;
     }},
    {"mute", "sound", "true: start with the sound off (Ctrl+F8 turns it on).",
     [](const Settings& s) { return show_bool(s.mute); },
     [](Settings& s, std::string_view v, Source) { return take_bool(s.mute, "mute", v); }},
    {"printer", "printer",
     "Every print job becomes a PDF in the PC's directory, looking as if it came off a\n"
     "dot-matrix printer; besides that, printer = files writes each job as a dated text\n"
     "file there too, lp does that and also prints the PDF with lp (the system printer),\n"
     "and any other value is a file that all printed text is appended to.",
     [](const Settings& s) { return s.printer; },
     [](Settings& s, std::string_view v, Source) -> std::optional<std::string> {
       if (v.empty()) return "printer must be files, lp or a file name, not empty";
       s.printer = std::string(v);
       return std::nullopt;
     }},
}};

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

const Key* find_key(std::string_view name) {
  for (const Key& k : keys)
    if (k.name == name) return &k;
  return nullptr;
}

constexpr std::string_view keys_comment =
    "Host keys that act as PC keys: the key's name on your keyboard, '=', and a PC key\n"
    "(up down left right enter esc space backspace tab home end pgup pgdn ins del\n"
    "f1-f10 scrolllock, or a character); for example w = up. The window only.";

void append_comment(std::string& out, std::string_view comment) {
  while (!comment.empty()) {
    const auto nl = comment.find('\n');
    out += "# " + std::string(comment.substr(0, nl)) + "\n";
    comment = nl == std::string_view::npos ? std::string_view{} : comment.substr(nl + 1);
  }
}

}  // namespace

std::optional<std::string> apply_setting(Settings& settings, std::string_view key,
                                         std::string_view value, Source source) {
  const Key* k = find_key(key);
  if (!k) return "there is no setting " + quoted(key);
  return k->take(settings, value, source);
}

Settings parse_settings(std::string_view text, const std::string& name,
                        std::vector<std::string>& warnings) {
  Settings s;
  int number = 0;
  std::string_view section;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    const std::string_view raw = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++number;
    const std::string_view line = trim(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    const std::string where = name + ":" + std::to_string(number) + ": ";
    if (line.front() == '[') {
      if (line.back() != ']') warnings.push_back(where + "a section header wants a closing ']'");
      section = trim(line.substr(1, line.size() - (line.back() == ']' ? 2 : 1)));
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) {
      warnings.push_back(where + "not a setting (NAME = VALUE): " + quoted(line));
      continue;
    }
    const std::string_view key = trim(line.substr(0, eq));
    std::string_view value = trim(line.substr(eq + 1));
    // A comment after the value ("volume = 50  # quieter").
    if (const auto hash = value.find(" #"); hash != std::string_view::npos)
      value = trim(value.substr(0, hash));
    if (section == "keys") {
      if (key.empty()) {
        warnings.push_back(where + "a key mapping wants a host key before the '='");
      } else if (!keys::key_for_setting(value)) {
        warnings.push_back(where + "there is no PC key " + quoted(value) + "; " + quoted(key) +
                           " stays as it is");
      } else {
        s.key_map.push_back({std::string(key), std::string(value)});
      }
      continue;
    }
    const Key* k = find_key(key);
    if (!k) {
      warnings.push_back(where + "there is no setting " + quoted(key) + "; it is left out");
      continue;
    }
    if (auto error = k->take(s, value, Source::file))
      warnings.push_back(where + *error + "; the default " + k->show(Settings{}) + " stays");
  }
  return s;
}

std::string settings_text(const Settings& settings, bool commented) {
  std::string out =
      "# FARNGLOCKE settings. Remove the '#' in front of a setting to change it; the\n"
      "# command line wins over this file (--frontend, --scaling, --aspect, --mono,\n"
      "# --phosphor, --volume, --mute, --printer; see farnglocke --help).\n";
  std::string_view section;
  for (const Key& k : keys) {
    if (k.section != section) {
      section = k.section;
      out += "\n[" + std::string(section) + "]\n";
    }
    append_comment(out, k.comment);
    out += (commented ? "#" : "") + std::string(k.name) + " = " + k.show(settings) + "\n";
  }
  out += "\n[keys]\n";
  append_comment(out, keys_comment);
  for (const KeyMapping& m : settings.key_map)
    out += (commented ? "#" : "") + m.host + " = " + m.pc + "\n";
  return out;
}

std::optional<std::filesystem::path> default_settings_path() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".config";
  } else {
    return std::nullopt;
  }
  return base / "farnglocke" / "farnglocke.ini";
}

Settings load_settings(const std::filesystem::path& path, std::vector<std::string>& warnings,
                       WhenMissing when_missing) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    if (when_missing == WhenMissing::refuse)
      throw std::runtime_error("there is no settings file " + path.string());
    // First use: the defaults, written out as comments to be edited. Written to a new file
    // and renamed, so a second start at the same moment never reads half a file.
    std::filesystem::create_directories(path.parent_path(), ec);
    const std::filesystem::path part = path.string() + ".part" + std::to_string(::getpid());
    {
      std::ofstream out(part, std::ios::binary | std::ios::trunc);
      out << settings_text(Settings{}, true);
      out.close();
      if (!out) {
        std::filesystem::remove(part, ec);
        return Settings{};
      }
    }
    std::filesystem::rename(part, path, ec);
    if (ec) std::filesystem::remove(part, ec);
    return Settings{};
  }
  std::ifstream in(path, std::ios::binary);
  if (!std::filesystem::is_regular_file(path, ec) || !in)
    throw std::runtime_error("cannot read the settings file " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return parse_settings(text.str(), path.string(), warnings);
}

}  // namespace app
