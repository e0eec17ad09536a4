#pragma once
// The command line.

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/settings.h"

namespace app {

struct Options {
  // Settings given on the command line (--frontend, --mono, --printer, ...) as key and
  // value, in order; checked while parsing, and winning over the settings file.
  std::vector<std::pair<std::string, std::string>> settings;
  std::optional<std::string> config;  // --config FILE: this settings file
  std::optional<std::string> dir;
  std::optional<double> time_of_day;  // seconds since midnight
  std::optional<std::string> script;
  std::optional<std::string> wav;
  // The control channel and the recording of a session.
  bool control = false;
  std::optional<std::string> record;
  std::string program = "spiele";
  bool help = false;
  bool version = false;
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws UsageError with one clear line.
Options parse_options(const std::vector<std::string>& args);
std::string usage();
// `base` with the command line's settings over it.
Settings with_command_line(Settings base, const Options& options);

}  // namespace app
