#include "host/session.h"

#include <algorithm>

#include "pc/cp437.h"

namespace host {

namespace {

// Runs one program; returns the next program's name, or empty when it ended to DOS.
std::string run_program(pc::Machine& machine, const Registry& registry, const std::string& name,
                        const SessionOptions& options) {
  const Entry entry = registry.entry(name);
  machine.set_program(name);
  try {
    if (entry) entry(machine);
  } catch (const pc::StartProgram& start) {
    machine.printer().end_job();
    return start.name;
  } catch (const pc::EndToDos&) {
  } catch (const pc::ProgramError& error) {
    // One line naming the error, then the end to DOS.
    if (machine.video().graphics()) machine.video_bios().set_mode(pc::mode_text80);
    machine.dos().write_string("\r\n");
    machine.dos().write_string(error.what());
    machine.dos().write_string("\r\n");
    if (options.report_error) options.report_error(name + ": " + error.what());
  }
  machine.printer().end_job();
  return {};
}

std::string read_prompt_line(pc::Machine& machine) {
  std::string line;
  for (;;) {
    const std::uint8_t ch = machine.dos().read_char_raw();
    if (ch == '\r') {
      machine.dos().write_string("\r\n");
      return line;
    }
    if (ch == 8) {
      if (!line.empty()) {
        line.pop_back();
        machine.dos().write_string("\b \b");
      }
    } else if (ch == 27) {
      while (!line.empty()) {
        line.pop_back();
        machine.dos().write_string("\b \b");
      }
    } else if (ch >= 32 && line.size() < 64) {
      line += static_cast<char>(ch);
      machine.dos().write_char(ch);
    }
  }
}

// The programs, one line each: the name as it is typed, and what the program is.
void list_programs(pc::Machine& machine, const Registry& registry, const SessionOptions& options) {
  for (const std::string& name : registry.names()) {
    std::string line = typed_name(name);
    if (options.describe) {
      const std::string about = options.describe(name);
      if (!about.empty()) {
        line.resize(std::max<std::size_t>(line.size() + 1, 16), ' ');
        line += about;
      }
    }
    std::string cp437;
    for (std::size_t pos = 0; pos < line.size();)
      cp437 +=
          static_cast<char>(pc::cp437::from_unicode(pc::cp437::next_utf8(line, pos)).value_or('?'));
    machine.dos().write_string(cp437.substr(0, 79) + "\r\n");
  }
  machine.dos().write_string("Programmname eingeben, oder exit\r\n");
}

}  // namespace

std::string dos_prompt(pc::Machine& machine, const Registry& registry,
                       const SessionOptions& options) {
  pc::Video& v = machine.video();
  if (v.graphics() || v.columns() != 80) {
    machine.video_bios().set_mode(v.adapter() == pc::Adapter::mono ? pc::mode_mono80
                                                                   : pc::mode_text80);
  }
  for (;;) {
    machine.dos().write_string("\r\nA>");
    const std::string typed = read_prompt_line(machine);
    const std::string key = normalize_name(typed);
    if (key.empty()) continue;
    if (key == "EXIT") return {};
    if (key == "DIR" || key == "HILFE" || key == "HELP") {
      list_programs(machine, registry, options);
      continue;
    }
    if (auto found = registry.lookup(key)) return *found;
    machine.dos().write_string(
        "Befehl oder Dateiname nicht gefunden (dir zeigt die Programme)\r\n");
  }
}

void run_session(pc::Machine& machine, const Registry& registry, const std::string& first,
                 const SessionOptions& options) {
  std::string next = registry.lookup(first).value_or(first);
  for (;;) {
    next = run_program(machine, registry, next, options);
    if (!next.empty()) continue;
    machine.set_program({});  // no program runs now
    if (!options.dos_prompt) return;
    next = dos_prompt(machine, registry, options);
    if (next.empty()) return;
  }
}

}  // namespace host
