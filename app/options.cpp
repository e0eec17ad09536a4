#include "app/options.h"

#include <charconv>

namespace app {

namespace {

double parse_clock(const std::string& text) {
  int h = 0, m = 0, s = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  auto num = [&](int& v, int max) {
    auto [q, ec] = std::from_chars(p, end, v);
    if (ec != std::errc() || q - p != 2 || v < 0 || v > max)
      throw UsageError("--time wants HH:MM:SS, not '" + text + "'");
    p = q;
  };
  num(h, 23);
  if (p == end || *p++ != ':') throw UsageError("--time wants HH:MM:SS, not '" + text + "'");
  num(m, 59);
  if (p == end || *p++ != ':') throw UsageError("--time wants HH:MM:SS, not '" + text + "'");
  num(s, 59);
  if (p != end) throw UsageError("--time wants HH:MM:SS, not '" + text + "'");
  return h * 3600.0 + m * 60.0 + s;
}

}  // namespace

std::string usage() {
  return "usage: farnglocke [OPTIONS] [PROGRAM]        PROGRAM defaults to spiele\n"
         "  --frontend window|terminal|headless  default: window when a display is there, else "
         "terminal\n"
         "  --mono, --no-mono                    a monochrome display adapter (or the colour one)\n"
         "  --phosphor green|amber|white         the monochrome monitor's colour\n"
         "  --scaling fit|integer                the window: as large as it allows, or whole "
         "steps\n"
         "  --aspect 4:3|square|stretch          the window: the picture's shape\n"
         "  --volume 0-100, --mute, --no-mute    the speaker's loudness\n"
         "  --dir DIR                            the PC's current directory (SPIELE.DAT, "
         "KNUSPER.DAT)\n"
         "  --printer FILE|files|lp              append everything printed to FILE; or each job\n"
         "                                       as a dated text file (files), also sent to lp "
         "(lp);\n"
         "                                       each job is a PDF in the PC's directory as well\n"
         "  --config FILE                        the settings file (default\n"
         "                                       ~/.config/farnglocke/farnglocke.ini; headless\n"
         "                                       and scripted runs read one only when given)\n"
         "  --time HH:MM:SS                      time of day at start (headless)\n"
         "  --script FILE                        feed keys and take readings\n"
         "  --wav FILE                           headless: write the speaker's sound to a WAV "
         "file\n"
         "  --control                            script commands from stdin, one JSON answer line "
         "each\n"
         "  --record FILE                        write the session's keys as a replayable script\n"
         "  --help, --version\n";
}

Options parse_options(const std::vector<std::string>& args) {
  Options o;
  bool have_program = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](const char* name) -> std::string {
      if (i + 1 >= args.size()) throw UsageError(std::string(name) + " needs a value");
      return args[++i];
    };
    // A setting is checked at once, so a bad value stops the start with one line.
    auto set = [&](const std::string& key, const std::string& v) {
      Settings scratch;
      if (auto error = apply_setting(scratch, key, v, Source::command_line))
        throw UsageError(error->rfind("--", 0) == 0 ? *error : "--" + *error);
      o.settings.emplace_back(key, v);
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--mono" || a == "--no-mono" || a == "--mute" || a == "--no-mute") {
      const bool no = a.rfind("--no-", 0) == 0;
      set(a.substr(no ? 5 : 2), no ? "false" : "true");
    } else if (a == "--frontend" || a == "--scaling" || a == "--aspect" || a == "--phosphor" ||
               a == "--volume" || a == "--printer") {
      set(a.substr(2), value(a.c_str()));
    } else if (a == "--config") {
      o.config = value("--config");
    } else if (a == "--dir") {
      o.dir = value("--dir");
    } else if (a == "--time") {
      o.time_of_day = parse_clock(value("--time"));
    } else if (a == "--script") {
      o.script = value("--script");
    } else if (a == "--wav") {
      o.wav = value("--wav");
    } else if (a == "--control") {
      o.control = true;
    } else if (a == "--record") {
      o.record = value("--record");
    } else if (!a.empty() && a[0] == '-') {
      throw UsageError("unknown option '" + a + "' (see --help)");
    } else if (have_program) {
      throw UsageError("only one program can be started, not '" + a + "' too");
    } else {
      o.program = a;
      have_program = true;
    }
  }
  return o;
}

Settings with_command_line(Settings base, const Options& options) {
  for (const auto& [key, value] : options.settings)
    apply_setting(base, key, value, Source::command_line);
  return base;
}

}  // namespace app
