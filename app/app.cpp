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
#include "app/printer_sink.h"
#include "app/settings.h"
#include "assets/font.h"
#include "assets/spiele_dat.h"
#include "frontends/headless/headless.h"
#include "frontends/script/script.h"
#include "host/session.h"
#include "pc/machine.h"
#ifdef FARNGLOCKE_HAVE_WINDOW
#include "frontends/window/window.h"
#endif
#ifdef FARNGLOCKE_HAVE_TERMINAL
#include "frontends/terminal/terminal.h"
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
  pc::Disk disk(dir);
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

bool display_present() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

}  // namespace

int run(int argc, char** argv, const host::Registry& registry) {
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options o = parse_options(args);
    if (o.help) {
      std::cout << usage();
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
    const auto program = registry.lookup(o.program);
    if (!program) throw UsageError("no program named '" + o.program + "'");
    const Settings settings = gather_settings(o);

    std::filesystem::path dir;
    if (o.dir) {
      dir = *o.dir;
      if (!std::filesystem::is_directory(dir)) throw UsageError("no such directory: " + *o.dir);
      if (::access(dir.c_str(), R_OK | X_OK) != 0)
        throw UsageError("cannot read the directory " + *o.dir);
    } else {
      dir = prepare_data_directory();
    }

    std::optional<script::Runner> runner;
    if (o.script) {
      try {
        runner.emplace(script::parse(read_file(*o.script, "script")), std::cout);
      } catch (const script::ScriptError& e) {
        throw UsageError(*o.script + ": " + e.what());
      }
    }
    const bool printer_file = settings.printer != printer_files && settings.printer != printer_lp;
    if (printer_file) {
      std::ofstream probe(settings.printer, std::ios::app | std::ios::binary);
      if (!probe) throw UsageError("cannot write the printer file " + settings.printer);
    }

    FrontendKind kind = settings.frontend;
    if (kind == FrontendKind::automatic)
      kind = display_present() ? FrontendKind::window : FrontendKind::terminal;
#ifndef FARNGLOCKE_HAVE_WINDOW
    if (kind == FrontendKind::window && settings.frontend == FrontendKind::automatic)
      kind = FrontendKind::terminal;
#endif
    if (kind == FrontendKind::headless && !runner)
      throw UsageError("the headless frontend needs --script FILE");
    if (o.wav && kind != FrontendKind::headless)
      throw UsageError("--wav is for the headless frontend");

    pc::MachineConfig config;
    config.adapter = settings.mono ? pc::Adapter::mono : pc::Adapter::colour;
    config.directory = dir;
    config.start_seconds_of_day =
        (kind == FrontendKind::headless && o.time_of_day) ? *o.time_of_day : host_seconds_of_day();
    config.character_rom = assets::character_rom();
    pc::Machine machine(config);
    machine.set_catalog(&registry);

    PrintSettings print;
    if (printer_file) print.append_to = settings.printer;
    if (settings.printer == printer_lp) print.lp = "lp";
    Printer printer(machine.disk(), print,
                    [](const std::string& line) { std::cerr << "farnglocke: " << line << "\n"; });
    machine.printer().connect(&printer);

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
          look.phosphor = settings.phosphor;
          look.integer_scaling = settings.scaling == Scaling::integer;
          look.aspect = settings.aspect == Aspect::square    ? window::Aspect::square
                        : settings.aspect == Aspect::stretch ? window::Aspect::stretch
                                                             : window::Aspect::crt;
          look.volume = settings.volume;
          look.mute = settings.mute;
          driver = window::create(machine, look, runner ? &*runner : nullptr);
        } catch (const std::runtime_error&) {
          // Chosen automatically but no window opens (a display that refuses): the terminal.
#ifdef FARNGLOCKE_HAVE_TERMINAL
          if (settings.frontend != FrontendKind::automatic) throw;
          driver = terminal::create(machine, runner ? &*runner : nullptr, settings.phosphor);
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
        driver = terminal::create(machine, runner ? &*runner : nullptr, settings.phosphor);
        break;
#else
        throw UsageError("this build has no terminal frontend");
#endif
      case FrontendKind::automatic:
        break;
    }
    machine.set_driver(driver.get());

    int status = 0;
    try {
      host::SessionOptions session;
      session.dos_prompt = kind != FrontendKind::headless;
      host::run_session(machine, registry, *program, session);
    } catch (const pc::Halt& halt) {
      status = halt.status;
    }
    machine.set_driver(nullptr);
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
