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
    if (ec != std::errc() || q - p != 2 || v < 0 || v > max) throw UsageError("--time wants HH:MM:SS, not '" + text + "'");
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
         "  --frontend window|terminal|headless  default: window when a display is there, else terminal\n"
         "  --mono                               a monochrome display adapter\n"
         "  --dir DIR                            the PC's current directory (SPIELE.DAT, KNUSPER.DAT)\n"
         "  --printer FILE                       append everything printed to FILE\n"
         "  --time HH:MM:SS                      time of day at start (headless)\n"
         "  --script FILE                        feed keys and take readings\n"
         "  --wav FILE                           headless: write the speaker's sound to a WAV file\n"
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
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--mono") {
      o.mono = true;
    } else if (a == "--frontend") {
      const std::string v = value("--frontend");
      if (v == "window") o.frontend = FrontendKind::window;
      else if (v == "terminal") o.frontend = FrontendKind::terminal;
      else if (v == "headless") o.frontend = FrontendKind::headless;
      else throw UsageError("--frontend must be window, terminal or headless, not '" + v + "'");
    } else if (a == "--dir") {
      o.dir = value("--dir");
    } else if (a == "--printer") {
      o.printer = value("--printer");
    } else if (a == "--time") {
      o.time_of_day = parse_clock(value("--time"));
    } else if (a == "--script") {
      o.script = value("--script");
    } else if (a == "--wav") {
      o.wav = value("--wav");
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

}  // namespace app
