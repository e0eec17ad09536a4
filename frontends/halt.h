#pragma once
// A frontend ends the whole run (end of script, window closed, a stop signal) by throwing
// this through the PC and the running program; app/ catches it and exits with `status`.
// Like the program ring's exceptions it does not derive from std::exception, so no program
// code swallows it.

namespace frontends {

struct Halt {
  int status = 0;
};

}  // namespace frontends
