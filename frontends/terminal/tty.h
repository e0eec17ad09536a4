#pragma once
// The controlling terminal in raw mode, given back as it was on every way out: the
// destructor, the signals that end a run (INT, TERM, HUP, QUIT) and the crash signals.

#include <csignal>
#include <string_view>

namespace terminal {

struct TerminalSize {
  int cols = 80, rows = 25;
};

class Tty {
 public:
  // Opens /dev/tty, switches to raw mode and the alternate screen; throws std::runtime_error
  // when there is no terminal.
  Tty();
  ~Tty();
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;

  int fd() const { return fd_; }
  // Writes everything (a closed terminal is ignored here and noticed when reading).
  void write(std::string_view bytes) const;
  TerminalSize size() const;
  // The signal that asked the run to end (SIGINT, SIGTERM, SIGHUP, SIGQUIT), else 0.
  static int stop_signal();
  // The size changed, or the process was continued after a stop, since the last call.
  static bool take_resized();
  static bool take_continued();
  // Raw mode again (after the process was stopped and continued).
  void reapply() const;

 private:
  int fd_ = -1;
  struct sigaction old_actions_[12] = {};
};

}  // namespace terminal
