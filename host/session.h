#pragma once
// Runs the program ring: a program, the program it starts, and so on, until one ends to DOS.

#include <functional>
#include <string>
#include <string_view>

#include "host/registry.h"
#include "pc/machine.h"

namespace host {

struct SessionOptions {
  // Frontends with a screen show a small prompt after the end to DOS; headless runs end.
  bool dos_prompt = false;
  // One line about a program for the prompt's `dir` and `hilfe` (empty: the name alone).
  std::function<std::string(std::string_view)> describe;
  // Told the line of an error that ended a program (beside the screen, e.g. on stderr).
  std::function<void(const std::string&)> report_error;
};

// Returns when the ring ends (to DOS without a prompt, or `exit` at the prompt).
// A frontend's Halt (frontends/halt.h) passes through to the caller.
void run_session(pc::Machine& machine, const Registry& registry, const std::string& first,
                 const SessionOptions& options);

// The prompt after the end to DOS: the name of the next program, or empty for `exit`.
// `dir`, `hilfe` and `help` list the programs, one line each.
std::string dos_prompt(pc::Machine& machine, const Registry& registry,
                       const SessionOptions& options = {});

}  // namespace host
