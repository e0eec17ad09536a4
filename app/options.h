#pragma once
// The command line.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace app {

enum class FrontendKind { automatic, window, terminal, headless };

struct Options {
  FrontendKind frontend = FrontendKind::automatic;
  bool mono = false;
  std::optional<std::string> dir;
  std::optional<std::string> printer;
  std::optional<double> time_of_day;  // seconds since midnight
  std::optional<std::string> script;
  std::optional<std::string> wav;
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

}  // namespace app
