#include "app/app.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/options.h"
#include "app/plugin.h"
#include "app/printer_sink.h"
#include "app/settings.h"
#include "assets/font.h"
#include "assets/spiele_dat.h"
#include "frontends/halt.h"
#include "frontends/headless/headless.h"
#include "frontends/overlay/help.h"
#include "frontends/overlay/notices.h"
#include "frontends/printout/pdf.h"
#include "frontends/script/control.h"
#include "frontends/script/record.h"
#include "frontends/script/script.h"
#include "host/session.h"
#include "pc/machine.h"
#ifdef FARNGLOCKE_HAVE_WINDOW
#include "frontends/window/plugin.h"
#endif
#ifdef FARNGLOCKE_HAVE_TERMINAL
#include "frontends/terminal/terminal.h"
#include "host/posix_files.h"
#endif

namespace app {

namespace {

constexpr int usage_status = 2;

double host_seconds_of_day() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  const auto frac = std::chrono::duration<double>(now.time_since_epoch()).count();
  return tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + (frac - std::floor(frac));
}

std::filesystem::path default_data_directory() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    throw UsageError("neither XDG_DATA_HOME nor HOME is set: give the PC's directory with --dir");
  }
  return base / "farnglocke";
}

// The user's data directory, created and given the default SPIELE.DAT on first use.
std::filesystem::path prepare_data_directory() {
  const auto dir = default_data_directory();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir))
    throw UsageError("cannot create the data directory " + dir.string());
  pc::Disk disk(dir, host::posix_files());
  if (!disk.exists("SPIELE.DAT")) {
    try {
      disk.write("SPIELE.DAT", assets::default_spiele_dat());
    } catch (const pc::DiskError& e) {
      throw UsageError("cannot write SPIELE.DAT into " + dir.string() + ": " + e.what());
    }
  }
  return dir;
}

std::string read_file(const std::string& path, const char* what) {
  // A directory opens like a file and reads as nothing: it is refused, not taken as empty.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw UsageError(std::string("the ") + what + " " + path + " is a directory");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UsageError(std::string("cannot read the ") + what + " " + path);
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) throw UsageError(std::string("cannot read the ") + what + " " + path);
  return s.str();
}

// The settings file over the defaults, the command line over both. A headless or scripted
// run reads a settings file only when --config names one: a script gives the same readings
// wherever it runs.
Settings gather_settings(const Options& o) {
  const Settings given = with_command_line(Settings{}, o);
  std::optional<std::filesystem::path> path;
  if (o.config) {
    path = *o.config;
  } else if (given.frontend != FrontendKind::headless && !o.script) {
    path = default_settings_path();
  }
  Settings file;
  if (path) {
    std::vector<std::string> warnings;
    try {
      // Only the usual file is created on first use; a file named by --config must exist.
      file = load_settings(*path, warnings, o.config ? WhenMissing::refuse : WhenMissing::create);
    } catch (const std::runtime_error& e) {
      // An explicit file must be readable; the usual one only spoils its own settings.
      if (o.config) throw UsageError(e.what());
      warnings.push_back(std::string(e.what()) + "; the defaults are used");
    }
    for (const std::string& w : warnings) std::cerr << "farnglocke: " << w << "\n";
  }
  // A printer file from the settings file that cannot be written: the default, said once.
  const bool printer_given = std::any_of(o.settings.begin(), o.settings.end(),
                                         [](const auto& kv) { return kv.first == "printer"; });
  if (!printer_given && file.printer != printer_files && file.printer != printer_lp) {
    std::ofstream probe(file.printer, std::ios::app | std::ios::binary);
    if (!probe) {
      std::cerr << "farnglocke: " << path->string() << ": cannot write the printer file "
                << file.printer << "; each print job goes to a file of its own\n";
      file.printer = std::string(printer_files);
    }
  }
  return with_command_line(file, o);
}

// A plug-in that cannot be used: said in one line, and the run goes on without it if it can.
class PluginError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The entry of a loaded plug-in, checked to come from this build.
template <typename Entry>
const Entry& plugin_entry(void* symbol, const char* what) {
  const Entry* entry = reinterpret_cast<const Entry* (*)()>(symbol)();
  if (!entry || std::string_view(entry->abi) != FARNGLOCKE_PLUGIN_ABI)
    throw PluginError(std::string("the ") + what + " plug-in is of another build of farnglocke");
  return *entry;
}

// Each job's PDF through the PDF plug-in, loaded with the first job.
std::function<std::unique_ptr<printout::PdfJob>(printout::PdfWrite)> pdf_maker(LazyPlugin& plugin) {
  return [&plugin](printout::PdfWrite write) {
    return plugin_entry<printout::PdfPlugin>(plugin.entry(), "PDF").open(std::move(write));
  };
}

#ifdef FARNGLOCKE_HAVE_WINDOW
// Loads the window's plug-in into `plugin` and opens the window.
std::unique_ptr<pc::Driver> open_window(std::unique_ptr<Plugin>& plugin, pc::Machine& machine,
                                        const window::Settings& look, script::Runner* runner) {
  try {
    plugin =
        std::make_unique<Plugin>(window::plugin_file, window::plugin_symbol, plugin_directories());
  } catch (const std::runtime_error& e) {
    throw PluginError(std::string("the window cannot be loaded: ") + e.what());
  }
  const auto& entry = plugin_entry<window::Plugin>(plugin->entry(), "window");
  if (entry.settings_size != sizeof(window::Settings))
    throw PluginError("the window plug-in is of another build of farnglocke");
  return entry.create(machine, look, runner);
}
#endif

// A display to open a window on (or a video driver asked for by name).
bool display_present() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
    if (const char* v = std::getenv(name); v && *v) return true;
  return false;
}

std::string program_list(const host::Registry& registry) {
  std::string out;
  for (const std::string& name : registry.names())
    out += (out.empty() ? "" : ", ") + host::typed_name(name);
  return out;
}

// --help: the options, then every program with a line about it, then the frontends' keys.
std::string help_text(const host::Registry& registry) {
  std::string out = usage() + "\nPROGRAM is one of:\n";
  for (const std::string& name : registry.names()) {
    std::string line = "  " + host::typed_name(name);
    line.resize(std::max<std::size_t>(line.size() + 1, 19), ' ');
    out += line + std::string(overlay::program_summary(name)) + "\n";
  }
  const std::pair<const char*, overlay::Frontend> frontends[] = {
      {"window", overlay::Frontend::window}, {"terminal", overlay::Frontend::terminal}};
  for (const auto& [name, frontend] : frontends) {
    out += std::string("\nKeys in the ") + name + ":\n";
    for (const std::string& l : overlay::hotkey_lines(frontend)) out += "  " + l + "\n";
  }
  out += "\nAt the A> prompt: a program name, dir or hilfe (the programs), exit.\n";
  return out;
}

// A directory given with --dir is used as it is; without SPIELE.DAT the menu lists nothing,
// so a person is told once why, and where the default list is.
void tell_missing_list(pc::Machine& machine, const std::filesystem::path& dir) {
  if (machine.disk().exists("SPIELE.DAT")) return;
  std::string where = "the default data directory";
  try {
    where = (default_data_directory() / "SPIELE.DAT").string();
  } catch (const UsageError&) {
  }
  std::cerr << "farnglocke: " << dir.string()
            << " has no SPIELE.DAT, so the menu lists no programs; the default list is " << where
            << " (written by a start without --dir): copy it there\n";
}

}  // namespace

int run(int argc, char** argv, const host::Registry& registry) {
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options o = parse_options(args);
    if (o.help) {
      std::cout << help_text(registry);
      return 0;
    }
    if (o.version) {
      std::cout << "farnglocke 0.1.0\n";
      return 0;
    }
    // Started through a program-name command: that program.
    const std::string invoked = std::filesystem::path(argc > 0 ? argv[0] : "").filename().string();
    if (invoked != "farnglocke" && registry.lookup(invoked) &&
        std::find(args.begin(), args.end(), o.program) == args.end())
      o.program = invoked;
    if (o.control && o.script) throw UsageError("--control and --script cannot go together");
    // A script's start line (a recording's) names the program, the time and the adapter.
    std::vector<script::Command> commands;
    if (o.script) {
      try {
        commands = script::parse(read_file(*o.script, "script"));
      } catch (const script::ScriptError& e) {
        throw UsageError(*o.script + ": " + e.what());
      }
    }
    const auto start = script::start_line(commands);
    if (start && !start->program.empty()) o.program = start->program;
    const auto program = registry.lookup(o.program);
    if (!program)
      throw UsageError("no program named '" + o.program + "'; the programs are " +
                       program_list(registry));
    Settings settings = gather_settings(o);
    if (start && start->mono) settings.mono = *start->mono;

    std::filesystem::path dir;
    if (o.dir) {
      dir = *o.dir;
      if (!std::filesystem::is_directory(dir)) throw UsageError("no such directory: " + *o.dir);
      if (::access(dir.c_str(), R_OK | X_OK) != 0)
        throw UsageError("cannot read the directory " + *o.dir);
    } else {
      dir = prepare_data_directory();
    }

    const bool printer_file = settings.printer != printer_files && settings.printer != printer_lp;
    if (printer_file) {
      std::ofstream probe(settings.printer, std::ios::app | std::ios::binary);
      if (!probe) throw UsageError("cannot write the printer file " + settings.printer);
    }

    FrontendKind kind = settings.frontend;
    if (kind == FrontendKind::automatic) {
      kind = FrontendKind::terminal;
#ifdef FARNGLOCKE_HAVE_WINDOW
      if (display_present()) kind = FrontendKind::window;
#endif
      if (kind == FrontendKind::terminal && !o.script)
        std::cerr << "farnglocke: no display for a window; playing in the terminal\n";
    }
    // The terminal frontend reads its keys from the terminal: the channel's lines must come
    // from elsewhere (a pipe), or the two would take each other's bytes.
    if (o.control && kind == FrontendKind::terminal && ::isatty(STDIN_FILENO))
      throw UsageError(
          "--control in the terminal wants its commands from a pipe, not the terminal");
    std::optional<script::Runner> runner;
    if (o.script) runner.emplace(std::move(commands), std::cout);
    if (o.control)
      runner.emplace(std::make_unique<script::ControlChannel>(STDIN_FILENO, std::cout,
                                                              kind == FrontendKind::headless));
    if (kind == FrontendKind::headless && !runner)
      throw UsageError("the headless frontend needs --script FILE or --control");
    if (o.wav && kind != FrontendKind::headless)
      throw UsageError("--wav is for the headless frontend");

    pc::MachineConfig config;
    config.adapter = settings.mono ? pc::Adapter::mono : pc::Adapter::colour;
    config.directory = dir;
    config.files = host::posix_files();
    config.start_seconds_of_day =
        (kind == FrontendKind::headless && o.time_of_day) ? *o.time_of_day : host_seconds_of_day();
    if (start && start->seconds_of_day) config.start_seconds_of_day = *start->seconds_of_day;
    config.character_rom = assets::character_rom();
    pc::Machine machine(config);
    machine.set_catalog(&registry);

    // The plug-ins outlive the printer and the frontend that run their code.
    LazyPlugin pdf_plugin(printout::pdf_plugin_file, printout::pdf_plugin_symbol);
    std::unique_ptr<Plugin> window_plugin;
    LazyPlugin audio_plugin(speaker_audio::plugin_file, speaker_audio::plugin_symbol);

    PrintSettings print;
    if (printer_file) print.append_to = settings.printer;
    if (settings.printer == printer_lp) print.lp = "lp";
    print.pdf = pdf_maker(pdf_plugin);
    // Where each print job went: on stderr, and over the picture of the running frontend.
    // Told on the printer's own thread: the line is written in one piece.
    overlay::Notices notices;
    Printer printer(machine.disk(), print, [&notices](const std::string& line) {
      std::cerr << ("farnglocke: " + line + "\n") << std::flush;
      notices.post(line);
    });
    machine.printer().connect(&printer);

#ifdef FARNGLOCKE_HAVE_TERMINAL
    terminal::Settings terminal_look;
    terminal_look.phosphor = settings.phosphor;
    terminal_look.volume = settings.volume;
    terminal_look.mute = settings.mute;
    terminal_look.notices = &notices;
    terminal_look.open_audio = [&audio_plugin]() -> std::unique_ptr<speaker_audio::Output> {
      try {
        return plugin_entry<speaker_audio::Plugin>(audio_plugin.entry(), "sound").open();
      } catch (const std::runtime_error& e) {
        std::cerr << "farnglocke: no sound: " << e.what() << "\n";
        return nullptr;
      }
    };
#endif
    if (kind != FrontendKind::headless) tell_missing_list(machine, dir);

    std::unique_ptr<pc::Driver> driver;
    switch (kind) {
      case FrontendKind::headless: {
        auto h = std::make_unique<headless::Driver>(*runner);
        h->keep_all_tones(o.wav.has_value());
        driver = std::move(h);
        break;
      }
      case FrontendKind::window:
#ifdef FARNGLOCKE_HAVE_WINDOW
        try {
          window::Settings look;
          look.notices = &notices;
          for (const KeyMapping& m : settings.key_map) look.key_map.push_back({m.host, m.pc});
          look.phosphor = settings.phosphor;
          look.integer_scaling = settings.scaling == Scaling::integer;
          look.aspect = settings.aspect == Aspect::square    ? window::Aspect::square
                        : settings.aspect == Aspect::stretch ? window::Aspect::stretch
                                                             : window::Aspect::crt;
          look.volume = settings.volume;
          look.mute = settings.mute;
          driver = open_window(window_plugin, machine, look, runner ? &*runner : nullptr);
        } catch (const std::runtime_error& e) {
          // Chosen automatically but no window opens (a display that refuses, a plug-in that
          // cannot be loaded): the terminal, said once.
#ifdef FARNGLOCKE_HAVE_TERMINAL
          if (settings.frontend != FrontendKind::automatic) throw;
          std::cerr << "farnglocke: " << e.what() << "; playing in the terminal instead\n";
          kind = FrontendKind::terminal;
          driver = terminal::create(machine, runner ? &*runner : nullptr, terminal_look);
#else
          throw;
#endif
        }
        break;
#else
        throw UsageError("this build has no window frontend");
#endif
      case FrontendKind::terminal:
#ifdef FARNGLOCKE_HAVE_TERMINAL
        driver = terminal::create(machine, runner ? &*runner : nullptr, terminal_look);
        break;
#else
        throw UsageError("this build has no terminal frontend");
#endif
      case FrontendKind::automatic:
        break;
    }
    machine.set_driver(driver.get());

    // Everything that reaches the PC from outside, written down as a script.
    std::optional<script::Recorder> recorder;
    if (o.record) {
      recorder.emplace(*o.record, script::StartLine{*program, config.start_seconds_of_day,
                                                    config.adapter == pc::Adapter::mono});
      machine.set_input_watcher(&*recorder);
    }

    int status = 0;
    try {
      host::SessionOptions session;
      session.dos_prompt = kind != FrontendKind::headless;
      session.report_error = [](const std::string& line) {
        std::cerr << "farnglocke: " << line << "\n";
      };
      session.describe = [](std::string_view name) {
        return std::string(overlay::program_summary(name));
      };
      host::run_session(machine, registry, *program, session);
      // Ended to DOS: the control channel still answers readings until its input ends.
      if (runner) runner->after_end(machine);
    } catch (const frontends::Halt& halt) {
      status = halt.status;
    }
    machine.set_driver(nullptr);
    machine.set_input_watcher(nullptr);
    if (recorder && !recorder->finish(machine.now())) {
      std::cerr << "farnglocke: cannot write the recording " << *o.record << "\n";
      status = usage_status;
    }
    machine.printer().end_job();
    if (o.wav && !headless::write_wav(*o.wav, machine.speaker(), machine.now())) {
      std::cerr << "farnglocke: cannot write " << *o.wav << "\n";
      return usage_status;
    }
    return status;
  } catch (const UsageError& e) {
    std::cerr << "farnglocke: " << e.what() << "\n";
    return usage_status;
  } catch (const std::runtime_error& e) {
    std::cerr << "farnglocke: " << e.what() << "\n";
    return usage_status;
  }
}

}  // namespace app
