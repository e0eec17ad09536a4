#pragma once
// The monkey: random keys for a span of emulated time, with a seed so that any failure
// replays exactly. Each run goes in a child process in fresh temporary directories, so a
// crash, a sanitizer finding, a hang or a write outside the PC's directory is caught and
// reported with the seed that made it.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <random>
#include <string>
#include <vector>

#include "frontends/script/keys.h"
#include "host/registry.h"
#include "pc/machine.h"

namespace monkey {

// One run: a program, a seed, a span of emulated time.
struct Run {
  std::string program;
  std::uint64_t seed = 1;
  pc::Ticks span = pc::ticks_from_s(60);
};

// What the seed chooses besides the keys, so that the report can name it.
struct Setup {
  bool mono = false;
  double seconds_of_day = 0.0;
};
Setup setup_for(const Run& run);

// Figures of one run, as the child reports them.
struct Figures {
  std::uint64_t keys = 0;      // presses
  std::uint64_t holds = 0;     // presses held for a long time
  std::uint64_t restarts = 0;  // ends to DOS after which the program was started again
  std::uint64_t starts = 0;    // programs started by name from a program (the menu's are
                               // followed; a way back to the menu starts the program again)
  pc::Ticks longest_busy = 0;  // the longest stretch of emulated time without a wait
  pc::Ticks emulated = 0;
  std::uint64_t answers = 0;     // questions on the screen answered as they ask
  std::uint64_t deep = 0;        // 1 when the program's end-of-game (or result) text was seen
  std::uint64_t print_jobs = 0;  // print jobs left in the PC's directory (the supervisor counts)
  bool scores_saved = false;     // KNUSPER.DAT written (the supervisor looks)
};

// The texts that show a program reached its deep state (a game over, a result); empty for
// a program that has none (the clock, the piano, the tune player).
std::vector<std::string> deep_texts(const std::string& program);
// Whether the run got there: such a text, a print job, a saved high score, or for the menu
// a program started.
bool reached_deep_state(const std::string& program, const Figures& f);

// The child's exit statuses beside 0 (anything else is a crash).
inline constexpr int status_program_error = 3;
inline constexpr int status_clock_stopped = 4;
inline constexpr int status_exception = 5;
inline constexpr int status_frozen = 6;

// A program counts as frozen when neither its screen nor its speaker changed for this long
// while at least `frozen_keys` keys arrived. A program waiting for an answer echoes what is
// typed, and one waiting for a certain key gets it among so many, so a still screen for
// that long is a program that no longer reacts.
inline constexpr pc::Ticks default_frozen_span = pc::ticks_from_s(300);
inline constexpr std::uint64_t frozen_keys = 20;

// The user at the keyboard: random keys, bursts, typed words and numbers, held keys and
// pauses. It ends the run with frontends::Halt once the span has passed, sends a heartbeat (the
// emulated time) to `beat_fd` every emulated second, and ends the process with
// status_clock_stopped when the program keeps calling while virtual time stands still.
class Driver : public pc::Driver {
 public:
  Driver(std::uint64_t seed, const std::string& program, pc::Ticks span, int beat_fd,
         pc::Ticks frozen_span = default_frozen_span);
  void on_time(pc::Machine& m) override;
  pc::Ticks on_idle(pc::Machine& m, pc::Ticks until) override;

  Figures& figures() { return figures_; }
  void beat(pc::Machine& m);
  // Sends the figures to `beat_fd` (the last message of a run).
  void report_figures() const;

 private:
  void check(pc::Machine& m, bool waiting);
  bool act(pc::Machine& m);
  void plan(pc::Machine& m);
  void tap(pc::Machine& m, keys::PcKey key, pc::Ticks hold);
  keys::PcKey any_key();
  keys::PcKey printable();
  pc::Ticks between(double lo_ms, double hi_ms);
  pc::Ticks next_due() const;
  void look(pc::Machine& m);
  bool answer_question();
  void queue_text(std::string_view text, bool enter);

  struct Release {
    pc::Ticks at;
    std::uint8_t scan;
  };

  std::mt19937_64 rng_;
  pc::Ticks span_;
  int beat_fd_;
  pc::Ticks next_action_ = 0;
  pc::Ticks next_beat_ = 0;
  pc::Ticks busy_since_ = 0;
  pc::Ticks last_now_ = ~pc::Ticks{0};
  std::uint64_t calls_at_same_time_ = 0;
  std::vector<keys::PcKey> queue_;  // a burst or a word, typed one key after another
  pc::Ticks queue_gap_ = 0;
  std::vector<Release> releases_;
  Figures figures_;

  // What the screen says, looked at a few times a second when it changed.
  std::vector<std::string> deep_texts_;
  std::vector<std::string> screen_;
  std::uint64_t seen_generation_ = ~std::uint64_t{0};
  pc::Ticks next_look_ = 0;
  // When the screen or the speaker last changed, and the keys pressed since.
  pc::Ticks frozen_span_;
  pc::Ticks last_change_ = 0;
  std::uint64_t changed_generation_ = 0;
  std::uint64_t last_tone_ = 0;
  std::uint64_t keys_at_change_ = 0;
  // The keys that end this program's pause, pressed when the screen stood still a while.
  std::vector<keys::PcKey> wake_keys_;
  pc::Ticks next_wake_ = 0;
  // The keys that lead to this program's goal, pressed more often than others.
  std::vector<keys::PcKey> goal_keys_;
};

// Runs one program ring in this process until the span ends; returns the exit status.
// The PC's directory must exist. Program errors and stray exceptions are reported on
// stderr; the figures go to `beat_fd` (if >= 0) at the end, the last screen to `screen`.
int run_here(const host::Registry& registry, const Run& run, const std::filesystem::path& dir,
             int beat_fd, std::ostream* screen = nullptr,
             pc::Ticks frozen_span = default_frozen_span);

struct Limits {
  // Wall-clock seconds one emulated second may take before the run counts as hung.
  double hang_seconds = 30.0;
  pc::Ticks frozen_span = default_frozen_span;
  bool keep = false;  // keep the temporary directories of every run
};

struct Outcome {
  bool ok = false;
  std::string what;            // the finding, empty when ok
  std::string log_tail;        // the end of the child's stderr on failure
  std::filesystem::path kept;  // the run's directories, if kept
  Figures figures;
  double wall_seconds = 0.0;
};

// Runs `run` in a child process in fresh temporary directories and judges it.
Outcome supervise(const host::Registry& registry, const Run& run, const Limits& limits);

}  // namespace monkey
