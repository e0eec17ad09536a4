#pragma once
// How a running program leaves: these are thrown through the program and caught by the host.
// They deliberately do not derive from std::exception, so no program code swallows them.

#include <stdexcept>
#include <string>

namespace pc {

// Replace the running program by the named one (already found in the catalogue).
struct StartProgram {
  std::string name;
};

// The program ended to DOS.
struct EndToDos {};

// An error no program handler took: the host shows its one line and ends to DOS.
class ProgramError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace pc
