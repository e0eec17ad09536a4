#include "frontends/terminal/tty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "frontends/terminal/output.h"

namespace terminal {

namespace {

// The signal handlers can reach nothing but this, so it is the one process-wide state of
// the terminal frontend; only async-signal-safe calls touch it from a handler.
struct SignalState {
  int fd = -1;
  termios saved{};
  volatile std::sig_atomic_t active = 0;
  volatile std::sig_atomic_t stop = 0;
  volatile std::sig_atomic_t resized = 0;
  volatile std::sig_atomic_t continued = 0;
  // stderr while the terminal is drawn on: held in `held_stderr`, the real one in
  // `real_stderr` (-1: stderr is not the terminal and stays as it is).
  int held_stderr = -1;
  int real_stderr = -1;
};
SignalState signal_state;

constexpr std::array<int, 4> stop_signals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array<int, 5> crash_signals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Async-signal-safe: stderr back to the terminal, with what was written to it meanwhile.
void release_stderr() {
  if (signal_state.real_stderr < 0) return;
  ::dup2(signal_state.real_stderr, STDERR_FILENO);
  ::close(signal_state.real_stderr);
  signal_state.real_stderr = -1;
  char buffer[512];
  ::lseek(signal_state.held_stderr, 0, SEEK_SET);
  for (;;) {
    const ssize_t n = ::read(signal_state.held_stderr, buffer, sizeof buffer);
    if (n <= 0) break;
    [[maybe_unused]] const ssize_t w = ::write(STDERR_FILENO, buffer, static_cast<std::size_t>(n));
  }
  ::close(signal_state.held_stderr);
  signal_state.held_stderr = -1;
}

// While the screen is drawn, stderr goes to a file in memory, so that no message writes
// over the screen.
void hold_stderr() {
  if (!::isatty(STDERR_FILENO)) return;
  const int held = ::memfd_create("farnglocke-stderr", MFD_CLOEXEC);
  if (held < 0) return;
  const int real = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (real < 0 || ::dup2(held, STDERR_FILENO) < 0) {
    ::close(held);
    if (real >= 0) ::close(real);
    return;
  }
  signal_state.held_stderr = held;
  signal_state.real_stderr = real;
}

// Async-signal-safe: puts the terminal back as it was.
void restore_terminal() {
  if (!signal_state.active) return;
  signal_state.active = 0;
  const std::size_t n = std::strlen(leave_sequence);
  [[maybe_unused]] const ssize_t w = ::write(signal_state.fd, leave_sequence, n);
  tcsetattr(signal_state.fd, TCSAFLUSH, &signal_state.saved);
  release_stderr();
}

void on_stop_signal(int sig) {
  restore_terminal();
  if (signal_state.stop != 0) {
    // Asked twice: end at once.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  // The driver sees this at its next call and ends the run cleanly.
  signal_state.stop = sig;
}

void on_crash_signal(int sig) {
  restore_terminal();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void on_resize(int) {
  signal_state.resized = 1;
}
void on_continue(int) {
  signal_state.continued = 1;
}

termios raw_mode(termios t) {
  t.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  return t;
}

}  // namespace

Tty::Tty() {
  fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0)
    throw std::runtime_error(
        "no terminal to draw in (/dev/tty: " + std::string(std::strerror(errno)) + ")");
  termios saved{};
  if (tcgetattr(fd_, &saved) != 0) {
    ::close(fd_);
    throw std::runtime_error("/dev/tty is not a terminal");
  }
  signal_state.fd = fd_;
  signal_state.saved = saved;
  signal_state.stop = 0;
  signal_state.resized = 0;
  signal_state.continued = 0;
  std::size_t k = 0;
  auto install = [&](int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, &old_actions_[k++]);
  };
  for (int sig : stop_signals) install(sig, on_stop_signal, 0);
  for (int sig : crash_signals) install(sig, on_crash_signal, SA_RESETHAND | SA_NODEFER);
  // Without SA_RESTART: a resize or a continue wakes a sleeping poll().
  install(SIGWINCH, on_resize, 0);
  install(SIGCONT, on_continue, 0);
  const termios raw = raw_mode(saved);
  tcsetattr(fd_, TCSAFLUSH, &raw);
  signal_state.active = 1;
  hold_stderr();
  write(enter_sequence);
}

Tty::~Tty() {
  restore_terminal();
  std::size_t k = 0;
  for (int sig : stop_signals) sigaction(sig, &old_actions_[k++], nullptr);
  for (int sig : crash_signals) sigaction(sig, &old_actions_[k++], nullptr);
  sigaction(SIGWINCH, &old_actions_[k++], nullptr);
  sigaction(SIGCONT, &old_actions_[k++], nullptr);
  signal_state.fd = -1;
  ::close(fd_);
}

void Tty::write(std::string_view bytes) const {
  if (!signal_state.active) return;  // given back already (a signal came)
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

TerminalSize Tty::size() const {
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return {};
  return {ws.ws_col, ws.ws_row};
}

int Tty::stop_signal() {
  return signal_state.stop;
}

bool Tty::take_resized() {
  if (!signal_state.resized) return false;
  signal_state.resized = 0;
  return true;
}

bool Tty::take_continued() {
  if (!signal_state.continued) return false;
  signal_state.continued = 0;
  return true;
}

void Tty::reapply() const {
  if (!signal_state.active) return;
  const termios raw = raw_mode(signal_state.saved);
  tcsetattr(fd_, TCSANOW, &raw);
}

}  // namespace terminal
