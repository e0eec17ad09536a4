#include "tools/monkey/monkey.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

#include "app/printer_sink.h"
#include "assets/font.h"
#include "assets/spiele_dat.h"
#include "frontends/halt.h"
#include "frontends/render/renderer.h"
#include "host/posix_files.h"

namespace monkey {

namespace {

// The same seed gives the same stream on every platform, different for each program.
std::uint64_t name_hash(std::string_view name) {
  std::uint64_t h = 1469598103934665603ULL;
  for (char c : host::normalize_name(name)) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ULL;
  }
  return h;
}

std::mt19937_64 stream(std::uint64_t seed, std::string_view program, std::uint64_t purpose) {
  std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                    static_cast<std::uint32_t>(name_hash(program)),
                    static_cast<std::uint32_t>(name_hash(program) >> 32),
                    static_cast<std::uint32_t>(purpose)};
  return std::mt19937_64(seq);
}

// The keys that type something, by their code-page-437 character: letters, digits, the
// German letters, punctuation the programs ask for.
constexpr std::string_view printable_chars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,-+*/=()?!:;'\"#";
constexpr std::array<std::uint8_t, 7> german_letters = {132, 148, 129, 142, 153, 154, 225};
constexpr std::array<std::uint8_t, 4> cursor_keys = {pc::scan::up, pc::scan::down, pc::scan::left,
                                                     pc::scan::right};
constexpr std::array<std::uint8_t, 7> editing_keys = {
    pc::scan::home, pc::scan::end, pc::scan::page_up,    pc::scan::page_down,
    pc::scan::ins,  pc::scan::del, pc::scan::scroll_lock};
constexpr std::string_view answers = "jnJN";

// A stuck clock: this many driver calls in a row at one moment of emulated time.
constexpr std::uint64_t stuck_calls = 5'000'000;
constexpr pc::Ticks beat_interval = pc::ticks_from_s(1);
// After an end to DOS the user types the program's name again.
constexpr pc::Ticks retype_time = pc::ticks_from_ms(300);
constexpr std::string_view menu_name = "SPIELE";
// A program start takes a moment (loading from the disk).
constexpr pc::Ticks load_time = pc::ticks_from_ms(100);

void write_all(int fd, const std::string& text) {
  if (fd < 0) return;
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

double seconds(pc::Ticks t) {
  return static_cast<double>(t) / pc::pit_input_hz;
}

// How often the user reads the screen, and how often he answers a question he sees there
// as it asks (in percent of his actions); otherwise he does something at random.
constexpr pc::Ticks look_interval = pc::ticks_from_ms(250);
constexpr std::uint64_t answer_percent = 45;

// The questions the programs ask, by a text that stands on the screen while they wait, and
// what a user answers to them.
enum class Answer {
  date,        // day, month, year
  few_days,    // a short period, so that the chart is printed soon
  yes_no,      // j or n (mostly j, so that programs go on)
  yes_enter,   // a line answered with j (or n) and Enter
  one_or_two,  // one of the two digits
  slow_fast,   // S or L
  speed,       // a digit 1-6
  sound,       // 0 or 1
  menu,        // a program number of the menu, and Enter
  age,         // a whole number of years and Enter
  sex,         // m or w and Enter
  segments,    // a few segments
  segment,     // "value,name"
  strength,    // a chess strength and Enter
  level,       // a look-ahead level 1-6
  name,        // a word and Enter
  tune,        // a letter A-K
  number,      // any number and Enter
};

struct Question {
  std::string_view text;
  Answer answer;
};

// In order: the first that stands on the screen is the one answered.
constexpr std::array<Question, 26> questions{{
    {"TAG, MONAT, JAHR", Answer::date},
    {"ZEITRAUM IN TAGEN", Answer::few_days},
    {"PAPIER RICHTEN", Answer::name},
    {"EINGABEN RICHTIG", Answer::yes_enter},
    {"DRUCKER BEREIT", Answer::yes_enter},
    {"Wieviel Spieler", Answer::one_or_two},
    {"(S/L)", Answer::slow_fast},
    {"Ihr Name bitte", Answer::name},
    {"Geschwindigkeit 1-6", Answer::speed},
    {"Schwierigkeitsgrad", Answer::one_or_two},
    {"ohne Ton", Answer::sound},
    {"Tonbegleitung", Answer::yes_no},
    {"Programm-Wahl", Answer::menu},
    {"Alter in Jahren", Answer::age},
    {"Geschlecht", Answer::sex},
    {"Wieviele Segmente", Answer::segments},
    {"Numerische Groesse", Answer::segment},
    {"Spielstaerke", Answer::strength},
    {"LEVEL", Answer::level},
    {"IHRE WAHL", Answer::tune},
    {"(J/N)", Answer::yes_no},
    {"(J / N)", Answer::yes_no},
    {"j oder n", Answer::yes_no},
    {"NAME ?", Answer::name},
    {"Leertaste", Answer::name},
    {"? ", Answer::number},
}};

// The end-of-game or result texts, by program.
struct Deep {
  std::string_view program;
  std::string_view text;
};
constexpr std::array<Deep, 12> deep_table{{
    {"KNUSP", "Ein weiteres Spiel"},
    {"KRIXI", "IHRE PUNKTE"},
    {"HAPPS", "EIN NEUES SPIEL?"},
    {"RAKETE", "Ein neues Spiel ?"},
    {"FAHRBAHN", "verliert !"},
    {"STRASSE", "Ein neues Spiel (J/N)"},
    {"BRICKS", "SPIELENDE"},
    {"RAKETENFLUG", "SPIELENDE"},
    {"SCHACH", "MATT"},
    {"ZUGWELT", "MATE"},
    {"LEBENSERWARTUNG", "IHRE LEBENSERWARTUNG IST"},
    {"CHARTS", "Ein weiteres Chart"},
}};

// The keys that end a program's pause. A user who sees the screen stand still for a while
// presses them, so a pause is left long before it could count as frozen.
struct Wake {
  std::string_view program;
  std::uint8_t scan;
};
constexpr std::array<Wake, 2> wake_table{{
    {"KNUSP", pc::scan::f10},
    {"RAKETENFLUG", pc::scan::scroll_lock},
}};
constexpr pc::Ticks wake_after = pc::ticks_from_s(30);

// The key a player presses most in a program whose goal lies one way: `rakete` flies to
// the right edge of the screen.
constexpr std::array<Wake, 1> goal_table{{
    {"RAKETE", pc::scan::right},
}};
constexpr std::uint64_t goal_percent = 70;

}  // namespace

std::vector<std::string> deep_texts(const std::string& program) {
  std::vector<std::string> texts;
  const std::string name = host::normalize_name(program);
  for (const Deep& d : deep_table)
    if (d.program == name) texts.emplace_back(d.text);
  return texts;
}

bool reached_deep_state(const std::string& program, const Figures& f) {
  const std::string name = host::normalize_name(program);
  if (name == menu_name) return f.starts > 0;
  return f.deep > 0 || f.print_jobs > 0 || f.scores_saved;
}

Setup setup_for(const Run& run) {
  auto rng = stream(run.seed, run.program, 1);
  Setup s;
  s.mono = rng() % 4 == 0;
  s.seconds_of_day = static_cast<double>(rng() % 86'400);
  return s;
}

// --- the user at the keyboard ----------------------------------------------------------

Driver::Driver(std::uint64_t seed, const std::string& program, pc::Ticks span, int beat_fd,
               pc::Ticks frozen_span)
    : rng_(stream(seed, program, 2)),
      span_(span),
      beat_fd_(beat_fd),
      deep_texts_(deep_texts(program)),
      frozen_span_(frozen_span) {
  const std::string name = host::normalize_name(program);
  for (const Wake& w : wake_table)
    if (w.program == name) wake_keys_.push_back({w.scan, 0});
  for (const Wake& g : goal_table)
    if (g.program == name) goal_keys_.push_back({g.scan, 0});
}

void Driver::queue_text(std::string_view text, bool enter) {
  for (char c : text)
    if (const auto key = keys::key_for_char(static_cast<std::uint8_t>(c))) queue_.push_back(*key);
  if (enter) queue_.push_back({pc::scan::enter, 13});
}

// Reads the screen when it changed: the deep-state texts, and the text the questions are
// recognised by.
void Driver::look(pc::Machine& m) {
  if (m.now() < next_look_) return;
  next_look_ = m.now() + look_interval;
  const std::uint64_t generation = m.video().generation();
  if (generation == seen_generation_) return;
  seen_generation_ = generation;
  screen_ = render::screen_lines(m);
  if (figures_.deep == 0) {
    for (const std::string& line : screen_)
      for (const std::string& text : deep_texts_)
        if (line.find(text) != std::string::npos) figures_.deep = 1;
  }
}

// Answers the first question of the table that stands on the screen; false when none does.
bool Driver::answer_question() {
  const Question* asked = nullptr;
  for (const Question& q : questions) {
    for (const std::string& line : screen_)
      if (line.find(q.text) != std::string::npos) asked = &q;
    if (asked) break;
  }
  if (!asked) return false;
  const auto pick = [&](std::uint64_t n) { return rng_() % n; };
  const auto yes = [&] { return pick(4) == 0 ? std::string("n") : std::string("j"); };
  switch (asked->answer) {
    case Answer::date: {
      const std::uint64_t year = pick(3) == 0 ? pick(100) : 1900 + pick(130);
      queue_text(std::to_string(1 + pick(28)) + "," + std::to_string(1 + pick(12)) + "," +
                     std::to_string(year),
                 true);
      break;
    }
    case Answer::few_days:
      queue_text(std::to_string(1 + pick(40)), true);
      break;
    case Answer::yes_no:
      queue_text(yes(), false);
      break;
    case Answer::yes_enter:
      queue_text(yes(), true);
      break;
    case Answer::one_or_two:
      queue_text(pick(2) ? "1" : "2", false);
      break;
    case Answer::slow_fast:
      queue_text(pick(2) ? "s" : "l", false);
      break;
    case Answer::speed:
    case Answer::level:
      queue_text(std::to_string(1 + pick(6)), true);
      break;
    case Answer::sound:
      queue_text(pick(2) ? "0" : "1", false);
      break;
    case Answer::menu:
      queue_text(std::to_string(1 + pick(17)), true);
      break;
    case Answer::age:
      queue_text(std::to_string(15 + pick(80)), true);
      break;
    case Answer::sex:
      queue_text(pick(2) ? "m" : "w", true);
      break;
    case Answer::segments:
      queue_text(std::to_string(1 + pick(6)), true);
      break;
    case Answer::segment:
      queue_text(std::to_string(pick(100)) + ",Teil" + std::to_string(pick(10)), true);
      break;
    case Answer::strength:
      queue_text(std::to_string(pick(30)), true);
      break;
    case Answer::tune:
      queue_text(std::string(1, static_cast<char>('A' + pick(11))), false);
      break;
    case Answer::name:
      queue_text(pick(2) ? "Otto" : " ", true);
      break;
    case Answer::number:
      queue_text(std::to_string(pick(2000)), true);
      break;
  }
  ++figures_.answers;
  return true;
}

pc::Ticks Driver::between(double lo_ms, double hi_ms) {
  std::uniform_real_distribution<double> d(lo_ms, hi_ms);
  return std::max<pc::Ticks>(1, pc::ticks_from_ms(d(rng_)));
}

keys::PcKey Driver::printable() {
  if (rng_() % 12 == 0) return *keys::key_for_char(german_letters[rng_() % german_letters.size()]);
  const char c = printable_chars[rng_() % printable_chars.size()];
  return *keys::key_for_char(static_cast<std::uint8_t>(c));
}

keys::PcKey Driver::any_key() {
  const auto r = rng_() % 100;
  if (r < 40) return printable();
  if (r < 52) return {pc::scan::enter, 13};
  if (r < 56) return {pc::scan::esc, 27};
  if (r < 61) return {pc::scan::backspace, 8};
  if (r < 78) return {cursor_keys[rng_() % cursor_keys.size()], 0};
  if (r < 85) return {static_cast<std::uint8_t>(pc::scan::f1 + rng_() % 10), 0};
  if (r < 92) return {editing_keys[rng_() % editing_keys.size()], 0};
  if (r < 94) return {pc::scan::tab, 9};
  if (r < 95) return {pc::scan::c, 3};  // Ctrl-C
  return {pc::scan::space, ' '};
}

void Driver::tap(pc::Machine& m, keys::PcKey key, pc::Ticks hold) {
  m.press_key(key.scan, key.ascii);
  releases_.push_back({m.now() + hold, key.scan});
  ++figures_.keys;
}

// Chooses what the user does next: a key, a word or a number with Enter, an answer, a
// burst, a key held down, or nothing for a while.
void Driver::plan(pc::Machine& m) {
  const pc::Ticks now = m.now();
  if (!wake_keys_.empty() && now - last_change_ >= wake_after && now >= next_wake_) {
    for (const keys::PcKey& key : wake_keys_) queue_.push_back(key);
    queue_gap_ = between(60, 250);
    next_action_ = now;
    next_wake_ = now + wake_after;
    return;
  }
  if (!goal_keys_.empty() && rng_() % 100 < goal_percent) {
    tap(m, goal_keys_[rng_() % goal_keys_.size()], between(20, 60));
    next_action_ = now + between(30, 150);
    return;
  }
  if (rng_() % 100 < answer_percent && answer_question()) {
    queue_gap_ = between(60, 250);
    next_action_ = now;
    return;
  }
  const auto r = rng_() % 100;
  if (r < 35) {
    tap(m, any_key(), between(20, 80));
    next_action_ = now + between(50, 600);
  } else if (r < 47) {
    const auto letters = 1 + rng_() % 8;
    for (std::uint64_t i = 0; i < letters; ++i) queue_.push_back(printable());
    queue_.push_back({pc::scan::enter, 13});
    queue_gap_ = between(60, 200);
  } else if (r < 59) {
    std::string number;
    if (rng_() % 5 == 0) number += '-';
    number += std::to_string(rng_() % (rng_() % 2 ? 100 : 1'000'000));
    if (rng_() % 4 == 0) number += "." + std::to_string(rng_() % 100);
    if (rng_() % 5 == 0) number += "," + std::to_string(rng_() % 100);
    for (char c : number) queue_.push_back(*keys::key_for_char(static_cast<std::uint8_t>(c)));
    queue_.push_back({pc::scan::enter, 13});
    queue_gap_ = between(60, 200);
  } else if (r < 66) {
    queue_.push_back(*keys::key_for_char(static_cast<std::uint8_t>(answers[rng_() % 4])));
    if (rng_() % 2) queue_.push_back({pc::scan::enter, 13});
    queue_gap_ = between(80, 300);
  } else if (r < 78) {
    const auto count = 2 + rng_() % 24;
    for (std::uint64_t i = 0; i < count; ++i) queue_.push_back(any_key());
    queue_gap_ = between(5, 80);
  } else if (r < 88) {
    // Held keys for the programs that read port 60h: cursor keys, Space, Enter, letters.
    keys::PcKey key{cursor_keys[rng_() % cursor_keys.size()], 0};
    if (rng_() % 3 == 0) key = rng_() % 2 ? keys::PcKey{pc::scan::space, ' '} : printable();
    if (rng_() % 10 == 0) key = {pc::scan::enter, 13};
    tap(m, key, between(100, 3000));
    ++figures_.holds;
    next_action_ = now + between(50, 500);
  } else {
    next_action_ = now + between(500, 8000);
  }
  if (!queue_.empty()) next_action_ = now;
}

bool Driver::act(pc::Machine& m) {
  bool acted = false;
  const pc::Ticks now = m.now();
  for (auto it = releases_.begin(); it != releases_.end();) {
    if (it->at <= now) {
      m.release_key(it->scan);
      it = releases_.erase(it);
      acted = true;
    } else {
      ++it;
    }
  }
  if (now >= next_action_) {
    if (queue_.empty()) {
      const auto keys_before = figures_.keys;
      plan(m);
      acted = acted || figures_.keys != keys_before;
    }
    if (!queue_.empty()) {
      tap(m, queue_.front(), between(20, 60));
      queue_.erase(queue_.begin());
      next_action_ = now + queue_gap_;
      acted = true;
    }
  }
  return acted;
}

pc::Ticks Driver::next_due() const {
  pc::Ticks due = std::min({next_action_, next_beat_, span_});
  for (const Release& r : releases_) due = std::min(due, r.at);
  return due;
}

void Driver::report_figures() const {
  const Figures& f = figures_;
  write_all(beat_fd_, "done " + std::to_string(f.keys) + " " + std::to_string(f.holds) + " " +
                          std::to_string(f.restarts) + " " + std::to_string(f.starts) + " " +
                          std::to_string(f.longest_busy) + " " + std::to_string(f.emulated) + " " +
                          std::to_string(f.answers) + " " + std::to_string(f.deep) + "\n");
}

void Driver::beat(pc::Machine& m) {
  write_all(beat_fd_, "t " + std::to_string(m.now()) + "\n");
  next_beat_ = m.now() + beat_interval;
}

void Driver::check(pc::Machine& m, bool waiting) {
  const pc::Ticks now = m.now();
  figures_.emulated = now;
  if (!waiting)
    figures_.longest_busy = std::max(figures_.longest_busy, now - std::min(now, busy_since_));
  if (now >= span_) throw frontends::Halt{0};
  if (now >= next_beat_) beat(m);
  // Frozen: nothing seen or heard changed for a long span while keys kept arriving.
  look(m);
  const std::uint64_t generation = m.video().generation();
  const std::uint64_t tone = m.speaker().end_index();
  if (generation != changed_generation_ || tone != last_tone_) {
    changed_generation_ = generation;
    last_tone_ = tone;
    last_change_ = now;
    keys_at_change_ = figures_.keys;
  }
  if (now - last_change_ >= frozen_span_ && figures_.keys - keys_at_change_ >= frozen_keys) {
    // The still screen first, for the report's log; the finding is the last line.
    for (const std::string& line : render::screen_lines(m)) std::cerr << line << "\n";
    std::cerr << "monkey: " << m.program() << ": frozen: neither the screen nor the speaker "
              << "changed for " << seconds(now - last_change_) << " s while "
              << figures_.keys - keys_at_change_ << " keys arrived\n";
    report_figures();
    std::exit(status_frozen);
  }
  if (now == last_now_) {
    if (++calls_at_same_time_ > stuck_calls) {
      std::cerr << "monkey: " << m.program() << ": the clock stopped at " << seconds(now)
                << " s while the program kept calling\n";
      std::exit(status_clock_stopped);
    }
  } else {
    last_now_ = now;
    calls_at_same_time_ = 0;
  }
}

void Driver::on_time(pc::Machine& m) {
  check(m, false);
  act(m);
}

pc::Ticks Driver::on_idle(pc::Machine& m, pc::Ticks until) {
  check(m, true);
  const pc::Ticks reached = act(m) ? m.now() : std::clamp(next_due(), m.now(), until);
  busy_since_ = reached;
  return reached;
}

// --- one ring of programs in this process -----------------------------------------------

namespace {

// Runs one program; returns the next program's name, or empty when it ended to DOS.
std::string run_program(pc::Machine& machine, const host::Registry& registry,
                        const std::string& name) {
  const host::Entry entry = registry.entry(name);
  machine.set_program(name);
  try {
    if (entry) entry(machine);
  } catch (const pc::StartProgram& start) {
    machine.printer().end_job();
    return start.name;
  } catch (const pc::EndToDos&) {
  }
  machine.printer().end_job();
  return {};
}

// Back at DOS: the prompt in 80 columns, and the user types the name again.
void back_to_dos(pc::Machine& machine) {
  pc::Video& v = machine.video();
  if (v.graphics() || v.columns() != 80)
    machine.video_bios().set_mode(v.adapter() == pc::Adapter::mono ? pc::mode_mono80
                                                                   : pc::mode_text80);
  machine.dos().write_string("\r\nA>");
  machine.wait(retype_time);
}

}  // namespace

int run_here(const host::Registry& registry, const Run& run, const std::filesystem::path& dir,
             int beat_fd, std::ostream* screen, pc::Ticks frozen_span) {
  const Setup setup = setup_for(run);
  pc::MachineConfig config;
  config.adapter = setup.mono ? pc::Adapter::mono : pc::Adapter::colour;
  config.directory = dir;
  config.files = host::posix_files();
  config.start_seconds_of_day = setup.seconds_of_day;
  config.character_rom = assets::character_rom();
  pc::Machine machine(config);
  machine.set_catalog(&registry);
  // The collection's printer, without PDFs: each job a dated text file in the PC's directory.
  app::Printer printer(machine.disk(), app::PrintSettings{}, [](const std::string& line) {
    std::cerr << ("farnglocke: " + line + "\n") << std::flush;
  });
  machine.printer().connect(&printer);
  Driver driver(run.seed, run.program, run.span, beat_fd, frozen_span);
  machine.set_driver(&driver);

  const std::string first = registry.lookup(run.program).value_or(run.program);
  int status = 0;
  try {
    driver.beat(machine);
    std::string name = first;
    for (;;) {
      const std::string next = run_program(machine, registry, name);
      if (next.empty()) {
        ++driver.figures().restarts;
        back_to_dos(machine);
        name = first;
      } else {
        // The menu's starts are followed; another program's way back to the menu starts
        // the program under test again, as the user would choose it there once more.
        ++driver.figures().starts;
        name = first == menu_name || next == first ? next : first;
        machine.wait(load_time);
      }
    }
  } catch (const frontends::Halt&) {
  } catch (const pc::ProgramError& e) {
    std::cerr << "monkey: " << machine.program() << " stopped with an error at "
              << seconds(machine.now()) << " s: " << e.what() << "\n";
    status = status_program_error;
  } catch (const std::exception& e) {
    std::cerr << "monkey: an exception left " << machine.program() << " at "
              << seconds(machine.now()) << " s: " << e.what() << "\n";
    status = status_exception;
  }
  machine.set_driver(nullptr);
  machine.printer().connect(nullptr);
  if (screen)
    for (const auto& line : render::screen_lines(machine)) *screen << line << "\n";
  driver.report_figures();
  return status;
}

// --- the supervisor ----------------------------------------------------------------------

namespace {

// The run's directories: the PC's own, and empty ones for everything else the process
// might write to (its working directory, home, the XDG directories, temporary files).
const std::array<const char*, 7> empty_dirs = {"cwd",   "home", "tmp",  "config",
                                               "cache", "data", "state"};
constexpr const char* pc_dir = "pc";
constexpr const char* log_name = "child.log";

// Closes a file descriptor on every way out.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

std::filesystem::path make_root() {
  std::string pattern = (std::filesystem::temp_directory_path() / "farnglocke-monkey-XXXXXX");
  if (!::mkdtemp(pattern.data()))
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  return pattern;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

[[noreturn]] void child(const host::Registry& registry, const Run& run,
                        const std::filesystem::path& root, int beat_fd, pc::Ticks frozen_span) {
  const int log = ::open((root / log_name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int null = ::open("/dev/null", O_RDONLY);
  if (log < 0 || null < 0 || ::dup2(null, 0) < 0 || ::dup2(log, 1) < 0 || ::dup2(log, 2) < 0)
    std::_Exit(127);
  ::close(log);
  ::close(null);
  ::setenv("HOME", (root / "home").c_str(), 1);
  ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
  if (::chdir((root / "cwd").c_str()) != 0) std::_Exit(127);
  // exit(), not _exit(): the leak checker of the sanitizer build runs at exit.
  std::exit(run_here(registry, run, root / pc_dir, beat_fd, nullptr, frozen_span));
}

// Anything the run left outside the PC's directory, a temporary file left in it, a
// directory made in it, or a changed SPIELE.DAT.
std::string stray_writes(const std::filesystem::path& root) {
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const auto rel = std::filesystem::relative(it->path(), root, ec);
    const std::string first = rel.begin()->string();
    const bool top = std::distance(rel.begin(), rel.end()) == 1;
    if (top && (first == log_name || first == pc_dir ||
                std::find(empty_dirs.begin(), empty_dirs.end(), first) != empty_dirs.end()))
      continue;
    if (first != pc_dir) return "wrote outside the PC's directory: " + rel.string();
    if (it->is_directory(ec)) return "made a directory in the PC's directory: " + rel.string();
    if (rel.filename().string().find(".tmp-") != std::string::npos)
      return "left a temporary file: " + rel.string();
  }
  if (read_text(root / pc_dir / "SPIELE.DAT") != assets::default_spiele_dat())
    return "changed SPIELE.DAT";
  return {};
}

std::string sanitizer_report(const std::string& log) {
  for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                           "runtime error:", "UndefinedBehaviorSanitizer"}) {
    const auto at = log.find(mark);
    if (at == std::string::npos) continue;
    const auto line_start = log.rfind('\n', at);
    const auto line_end = log.find('\n', at);
    return log.substr(
        line_start == std::string::npos ? 0 : line_start + 1,
        line_end == std::string::npos ? std::string::npos : line_end - (line_start + 1));
  }
  return {};
}

// The last `lines` lines of the log, without the final line end.
std::string tail(const std::string& log, std::size_t lines) {
  std::size_t end = log.size();
  if (end > 0 && log[end - 1] == '\n') --end;
  std::size_t start = end;
  for (std::size_t n = 0; n < lines; ++n) {
    const auto nl = start == 0 ? std::string::npos : log.rfind('\n', start - 1);
    if (nl == std::string::npos) return log.substr(0, end);
    start = nl;
  }
  return log.substr(start + 1, end - start - 1);
}

void parse_figures(const std::string& line, Figures& f) {
  std::istringstream in(line.substr(5));
  in >> f.keys >> f.holds >> f.restarts >> f.starts >> f.longest_busy >> f.emulated >> f.answers >>
      f.deep;
}

// What the run left in the PC's directory: print jobs and the high-score file.
void count_results(const std::filesystem::path& dir, Figures& f) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("DRUCK-", 0) == 0 && it->path().extension() == ".txt") ++f.print_jobs;
    if (name == "KNUSPER.DAT") f.scores_saved = true;
  }
}

}  // namespace

Outcome supervise(const host::Registry& registry, const Run& run, const Limits& limits) {
  using clock = std::chrono::steady_clock;
  Outcome out;
  const auto root = make_root();
  for (const char* d : empty_dirs) std::filesystem::create_directory(root / d);
  std::filesystem::create_directory(root / pc_dir);
  {
    std::ofstream list(root / pc_dir / "SPIELE.DAT", std::ios::binary);
    list << assets::default_spiele_dat();
  }

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  Fd beats(fds[0]);
  Fd beat_out(fds[1]);
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  const auto started = clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid == 0) {
    beats.reset();
    child(registry, run, root, beat_out.fd, limits.frozen_span);
  }
  beat_out.reset();

  // Read heartbeats until the child closes the pipe; a child without progress is killed.
  std::string pending;
  pc::Ticks last_emulated = 0;
  auto last_beat = clock::now();
  bool hung = false;
  for (;;) {
    pollfd p{beats.fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, 200);
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0) {
      char buf[4096];
      const ssize_t n = ::read(beats.fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      pending.append(buf, static_cast<std::size_t>(n));
      for (auto nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n')) {
        const std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        if (line.rfind("t ", 0) == 0) {
          last_emulated = std::stoull(line.substr(2));
          last_beat = clock::now();
        } else if (line.rfind("done ", 0) == 0) {
          parse_figures(line, out.figures);
        }
      }
    }
    if (std::chrono::duration<double>(clock::now() - last_beat).count() > limits.hang_seconds) {
      ::kill(pid, SIGKILL);
      hung = true;
      break;
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  out.wall_seconds = std::chrono::duration<double>(clock::now() - started).count();

  const std::string log = read_text(root / log_name);
  std::ostringstream what;
  if (hung) {
    what << "hang: no progress for " << limits.hang_seconds << " s of wall time at "
         << seconds(last_emulated) << " s emulated";
  } else if (const std::string report = sanitizer_report(log); !report.empty()) {
    what << "sanitizer: " << report;
  } else if (WIFSIGNALED(status)) {
    what << "crash: signal " << WTERMSIG(status) << " (" << ::strsignal(WTERMSIG(status)) << ")";
  } else if (WEXITSTATUS(status) == status_program_error) {
    what << "program error: " << tail(log, 1);
  } else if (WEXITSTATUS(status) == status_clock_stopped) {
    what << "hang: " << tail(log, 1);
  } else if (WEXITSTATUS(status) == status_frozen) {
    what << tail(log, 1).substr(std::string_view("monkey: ").size());
  } else if (WEXITSTATUS(status) == status_exception) {
    what << "exception: " << tail(log, 1);
  } else if (WEXITSTATUS(status) != 0) {
    what << "crash: exit status " << WEXITSTATUS(status);
  } else if (const std::string stray = stray_writes(root); !stray.empty()) {
    what << stray;
  }
  count_results(root / pc_dir, out.figures);
  out.what = what.str();
  while (!out.what.empty() && out.what.back() == '\n') out.what.pop_back();
  out.ok = out.what.empty();
  if (!out.ok) out.log_tail = tail(log, 40);
  if (limits.keep || !out.ok) {
    out.kept = root;
  } else {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  return out;
}

}  // namespace monkey
