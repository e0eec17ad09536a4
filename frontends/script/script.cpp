/*
 * Parses script text into commands and carries them out on a running machine. parse() and
 * parse_line() check each line through parse_one() and throw ScriptError for a bad one; a Channel
 * then hands the commands out and takes the answers. Runner keeps one current command across calls
 * of step(), because typing and waiting span many of them, and deadline() gives the time by which
 * step() should look again. Between steps, screen_changed() catches text that shows briefly and
 * wake_within_wait() ends a wait early. Once the program has ended, after_end() answers what is
 * left.
 */
#include "frontends/script/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <ostream>

#include "frontends/halt.h"
#include "pc/cp437.h"

namespace script {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // Carriage returns are cut at the back only, where a CR LF line end leaves them.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

int parse_int(std::string_view s, int line, const char* what) {
  s = trim(s);
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be used up: "12x" parses as 12 but stops before the end and is refused, as
  // is a number too large for int.
  if (ec != std::errc() || p != s.data() + s.size())
    throw ScriptError(line, std::string("bad ") + what + ": '" + std::string(s) + "'");
  return v;
}

// The keys that type `text`, escapes decoded.
std::vector<keys::PcKey> keys_for_text(std::string_view text, int line) {
  std::vector<keys::PcKey> out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::uint8_t code = 0;
    if (text[i] == '\\') {
      if (i + 1 >= text.size()) throw ScriptError(line, "a lone backslash ends the text");
      const char e = text[i + 1];
      // Steps over the backslash and its letter, so for \x the index now stands on the first
      // digit.
      i += 2;
      switch (e) {
        case 'r':
          code = 13;
          break;
        case 'e':
          code = 27;
          break;
        case 'b':
          code = 8;
          break;
        case 't':
          code = 9;
          break;
        case '\\':
          code = '\\';
          break;
        case 'x': {
          if (i + 2 > text.size()) throw ScriptError(line, "\\x needs two hex digits");
          int v = 0;
          auto [p, ec] = std::from_chars(text.data() + i, text.data() + i + 2, v, 16);
          // from_chars stops at the first character that is no hex digit, so "\x1g" ends one short
          // and is refused; "\x1b" gives 27.
          if (ec != std::errc() || p != text.data() + i + 2)
            throw ScriptError(line, "\\x needs two hex digits");
          code = static_cast<std::uint8_t>(v);
          i += 2;
          break;
        }
        default:
          throw ScriptError(line, std::string("unknown escape \\") + e);
      }
    } else {
      const char32_t c = pc::cp437::next_utf8(text, i);
      auto cp = pc::cp437::from_unicode(c);
      // U+FFFD is what the decoder gives for bytes that are not UTF-8, so it counts as a bad
      // character too.
      if (!cp || c == U'\uFFFD') throw ScriptError(line, "a character code page 437 does not have");
      code = *cp;
    }
    // key_for_char() has a key for every code, hence no check.
    auto k = keys::key_for_char(code);
    out.push_back(*k);
  }
  return out;
}

}  // namespace

pc::Ticks parse_time(std::string_view text, int line) {
  text = trim(text);
  double factor = 0;
  // Tested before the plain s, since "250ms" ends in s as well; it comes out as 250 * 0.001 = 0.25
  // seconds.
  if (text.size() > 2 && text.substr(text.size() - 2) == "ms") {
    factor = 1e-3;
    text.remove_suffix(2);
  } else if (text.size() > 1 && text.back() == 's') {
    factor = 1.0;
    text.remove_suffix(1);
  } else {
    throw ScriptError(line, "a time needs ms or s: '" + std::string(text) + "'");
  }
  double v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars also accepts "inf" and "nan"; a NaN would pass the comparison with 0, so isfinite()
  // has to catch it.
  if (ec != std::errc() || p != text.data() + text.size() || v < 0 || !std::isfinite(v))
    throw ScriptError(line, "bad time: '" + std::string(text) + "'");
  // Beyond this the tick count would overflow.
  if (v * factor > max_script_seconds)
    throw ScriptError(line, "a time beyond " + std::to_string(max_script_seconds) + " s");
  return pc::ticks_from_s(v * factor);
}

namespace {

// A key for hold and release: a name, a single character, or the codes themselves as
// `0xSS 0xCC` (scan code, character; a release needs only the scan code).
keys::PcKey held_key(std::string_view rest, bool release, int line) {
  // The recorder writes keys in this form: "0x1e 0x61" is scan code 30 with character 97. The
  // codes are passed on as they are, without a lookup in the key tables.
  if (rest.substr(0, 2) == "0x") {
    const std::size_t sp = rest.find(' ');
    auto hex = [&](std::string_view h) {
      h = trim(h);
      int v = 0;
      auto [p, ec] = std::from_chars(h.data() + 2, h.data() + h.size(), v, 16);
      if (h.size() < 3 || h.substr(0, 2) != "0x" || ec != std::errc() || p != h.data() + h.size() ||
          v > 0xFF)
        throw ScriptError(line, "bad key code '" + std::string(h) + "'");
      return static_cast<std::uint8_t>(v);
    };
    keys::PcKey k;
    k.scan = hex(rest.substr(0, sp));
    if (sp != std::string_view::npos) {
      if (release) throw ScriptError(line, "release takes only the scan code");
      k.ascii = hex(rest.substr(sp + 1));
    } else if (!release) {
      throw ScriptError(line, "hold 0xSS needs the character code too");
    }
    return k;
  }
  auto k = keys::key_for_name(rest);
  // A single byte is plain ASCII here, where code page 437 agrees with it. Characters beyond ASCII
  // take several bytes in UTF-8 and end as unknown keys; they can still be given as codes.
  if (!k && rest.size() == 1) k = keys::key_for_char(static_cast<std::uint8_t>(rest[0]));
  if (!k) throw ScriptError(line, "unknown key '" + std::string(rest) + "'");
  return *k;
}

// HH:MM:SS with an optional fraction of a second.
double parse_clock(std::string_view t, int line) {
  auto bad = [&] {
    return ScriptError(line, "start wants at HH:MM:SS, not '" + std::string(t) + "'");
  };
  // The colons stand at fixed places, so hours and minutes need both digits: "9:05:00" is refused.
  if (t.size() < 8 || t[2] != ':' || t[5] != ':') throw bad();
  int h = 0, m = 0;
  double s = 0;
  auto [p1, e1] = std::from_chars(t.data(), t.data() + 2, h);
  auto [p2, e2] = std::from_chars(t.data() + 3, t.data() + 5, m);
  auto [p3, e3] = std::from_chars(t.data() + 6, t.data() + t.size(), s);
  if (e1 != std::errc() || e2 != std::errc() || e3 != std::errc() || p1 != t.data() + 2 ||
      p2 != t.data() + 5 || p3 != t.data() + t.size() || h > 23 || m > 59 || s < 0 || s >= 60)
    throw bad();
  // For example 01:02:03.5 gives 3600 + 120 + 3.5 = 3723.5 seconds.
  return h * 3600.0 + m * 60.0 + s;
}

// The words may come in any order. A repeated mono, colour or at replaces the earlier one, while a
// second unknown word is an error because the program is already named.
StartLine parse_start(std::string_view rest, int line) {
  StartLine st;
  while (!(rest = trim(rest)).empty()) {
    const std::size_t sp = rest.find(' ');
    const std::string_view word = rest.substr(0, sp);
    rest = sp == std::string_view::npos ? std::string_view{} : rest.substr(sp + 1);
    if (word == "mono" || word == "colour") {
      st.mono = word == "mono";
    } else if (word == "at") {
      rest = trim(rest);
      const std::size_t sp2 = rest.find(' ');
      st.seconds_of_day = parse_clock(rest.substr(0, sp2), line);
      // When no blank follows, sp2 is npos and substr() takes the whole rest as the time.
      rest = sp2 == std::string_view::npos ? std::string_view{} : rest.substr(sp2 + 1);
    } else if (st.program.empty()) {
      st.program = std::string(word);
    } else {
      throw ScriptError(line, "start: what is '" + std::string(word) + "'?");
    }
  }
  return st;
}

// One line as a command, or nothing for a blank line or a comment. Every error carries line_no,
// and so does the command, for failures that show only when it runs.
std::optional<Command> parse_one(std::string_view raw, int line_no) {
  // Taken off here because `type` and `until` use the untrimmed text, where the carriage return of
  // a CR LF file would become part of it.
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  std::string_view lead = raw;
  while (!lead.empty() && (lead.front() == ' ' || lead.front() == '\t')) lead.remove_prefix(1);
  if (lead.empty() || lead.front() == '#') return std::nullopt;
  const std::size_t sp = lead.find(' ');
  const std::string_view word = lead.substr(0, sp);
  // `type` keeps its text exactly (after one blank); other commands are trimmed.
  const std::string_view rest_raw =
      sp == std::string_view::npos ? std::string_view{} : lead.substr(sp + 1);
  const std::string_view rest = trim(rest_raw);
  Command c;
  c.line = line_no;
  if (word == "type") {
    c.kind = Command::Kind::type;
    // With the raw rest, "type  hi" (two blanks) types a blank, then h and i.
    c.keys = keys_for_text(rest_raw, line_no);
  } else if (word == "key") {
    // Runs as `type` with the same key repeated, so "key down 3" is pressed, released and waited
    // for three times like typed text.
    c.kind = Command::Kind::type;
    const std::size_t s2 = rest.find(' ');
    const std::string_view name = rest.substr(0, s2);
    auto k = keys::key_for_name(name);
    if (!k) throw ScriptError(line_no, "unknown key '" + std::string(name) + "'");
    const int count =
        s2 == std::string_view::npos ? 1 : parse_int(rest.substr(s2 + 1), line_no, "count");
    // Checked before the cast to size_t below, which would turn a negative count into a huge one.
    if (count < 1 || count > max_key_count)
      throw ScriptError(line_no, "count must be 1 to " + std::to_string(max_key_count));
    c.keys.assign(static_cast<std::size_t>(count), *k);
  } else if (word == "hold" || word == "release") {
    c.kind = word == "hold" ? Command::Kind::hold : Command::Kind::release;
    c.keys.push_back(held_key(rest, word == "release", line_no));
  } else if (word == "wait" || word == "at" || word == "wake" || word == "skip") {
    c.kind = word == "wait"   ? Command::Kind::wait
             : word == "at"   ? Command::Kind::at
             : word == "wake" ? Command::Kind::wake
                              : Command::Kind::skip;
    c.time = parse_time(rest, line_no);
  } else if (word == "until") {
    c.kind = Command::Kind::until;
    // Holds unless a `within` below replaces it.
    c.time = default_until_limit;
    std::string_view t = rest_raw;
    // The last " within " counts, so "until a within b within 5s" looks for "a within b". A text
    // containing the word therefore needs a limit of its own after it.
    const std::size_t w = t.rfind(" within ");
    if (w != std::string_view::npos) {
      // 8 is the length of " within " with both its blanks.
      c.time = parse_time(t.substr(w + 8), line_no);
      t = t.substr(0, w);
    }
    if (t.empty()) throw ScriptError(line_no, "until needs a text");
    c.text = std::string(t);
  } else if (word == "screen" || word == "tones" || word == "program" || word == "time" ||
             word == "ended") {
    if (!rest.empty()) throw ScriptError(line_no, std::string(word) + " takes nothing");
    c.kind = word == "screen"    ? Command::Kind::screen
             : word == "tones"   ? Command::Kind::tones
             : word == "program" ? Command::Kind::program
             : word == "time"    ? Command::Kind::time
                                 : Command::Kind::ended;
  } else if (word == "cell" || word == "pixel") {
    c.kind = word == "cell" ? Command::Kind::cell : Command::Kind::pixel;
    const std::size_t s2 = rest.find(' ');
    if (s2 == std::string_view::npos)
      throw ScriptError(line_no, std::string(word) + " needs two numbers");
    c.a = parse_int(rest.substr(0, s2), line_no, "number");
    c.b = parse_int(rest.substr(s2 + 1), line_no, "number");
  } else if (word == "png") {
    c.kind = Command::Kind::png;
    if (rest.empty()) throw ScriptError(line_no, "png needs a file");
    c.text = std::string(rest);
  } else if (word == "start") {
    c.kind = Command::Kind::start;
    // The result is dropped; the call is made for its exceptions, so that a bad start line fails
    // while parsing.
    parse_start(rest, line_no);  // checked here, read again by start_line()
    c.text = std::string(rest);
  } else {
    throw ScriptError(line_no, "unknown command '" + std::string(word) + "'");
  }
  return c;
}

}  // namespace

std::vector<Command> parse(std::string_view text) {
  std::vector<Command> out;
  int line_no = 0;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    const std::string_view raw = text.substr(0, nl);
    // A last line without a line end uses up all that is left, which ends the loop.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    ++line_no;
    auto c = parse_one(raw, line_no);
    // Blank lines and comments are counted in line_no but not stored, so a start line may still
    // follow them.
    if (!c) continue;
    // A second start is refused here too, as the first one is already in `out`.
    if (c->kind == Command::Kind::start && !out.empty())
      throw ScriptError(line_no, "start belongs before every other command");
    out.push_back(std::move(*c));
  }
  return out;
}

std::optional<Command> parse_line(std::string_view line) {
  if (line.find('\n') != std::string_view::npos) throw ScriptError(1, "one command a line");
  auto c = parse_one(line, 1);
  if (c && c->kind == Command::Kind::start)
    throw ScriptError(1, "start belongs at the top of a script file");
  return c;
}

std::optional<StartLine> start_line(const std::vector<Command>& commands) {
  if (commands.empty() || commands.front().kind != Command::Kind::start) return std::nullopt;
  return parse_start(commands.front().text, commands.front().line);
}

std::string format_start_line(const StartLine& start) {
  std::string out = "start";
  if (!start.program.empty()) out += " " + start.program;
  if (start.seconds_of_day) {
    // The time is moved to the middle of its BIOS tick, so that rounding to microseconds cannot
    // push it into a neighbouring tick when read back. At about 18.2 ticks a second, 1.0 s lies in
    // tick 18 and is written as 18.5 ticks, about 1.016 s, which is tick 18 again.
    const double ticks = std::floor(*start.seconds_of_day * pc::bios_tick_hz);
    const long long us = std::llround((ticks + 0.5) / pc::bios_tick_hz * 1e6);
    const long long sec = us / 1'000'000;
    char buf[40];
    // The hours wrap at 24 because parse_clock() accepts 23 at most.
    std::snprintf(buf, sizeof buf, " at %02lld:%02lld:%02lld.%06lld", sec / 3600 % 24,
                  sec / 60 % 60, sec % 60, us % 1'000'000);
    out += buf;
  }
  // Left out when unset, so reading the line back leaves it unset too.
  if (start.mono) out += *start.mono ? " mono" : " colour";
  return out;
}

Channel::Next ScriptChannel::next(Command& out) {
  if (next_ >= commands_.size()) return Next::end;
  // Moves the command out: each is handed over once, and its place in the list must not be read
  // again.
  out = std::move(commands_[next_++]);
  return Next::command;
}

// Copies the next command if it is a key press or release and leaves it in place; the caller takes
// it with next().
bool ScriptChannel::peek_key(Command& out) {
  if (next_ >= commands_.size()) return false;
  const Command& c = commands_[next_];
  if (c.kind != Command::Kind::hold && c.kind != Command::Kind::release) return false;
  out = c;
  return true;
}

void ScriptChannel::reading(const Command&, const std::vector<std::string>& lines) {
  for (const auto& line : lines) out_ << line << '\n';
  out_.flush();
}

// A script file cannot go on after a missed text: the screen is printed for the reader, then Halt
// unwinds out of the runner with its own status.
void ScriptChannel::until_failed(const Command& c, const std::vector<std::string>& screen) {
  reading(c, screen);
  throw frontends::Halt{until_failed_status};
}

void ScriptChannel::failed(const Command& c, const std::string& why) {
  std::cerr << "farnglocke: script line " << c.line << ": " << why << "\n";
  throw frontends::Halt{2};
}

Runner::Runner(std::vector<Command> commands, std::ostream& out)
    : Runner(std::make_unique<ScriptChannel>(std::move(commands), out)) {}

Runner::Runner(std::unique_ptr<Channel> channel) : channel_(std::move(channel)) {}

// One line for each tone since the last reading: its frequency in Hz and its length in ms, such as
// "440 250".
std::vector<std::string> Runner::tone_lines(const pc::Machine& m) {
  std::vector<std::string> lines;
  const pc::Speaker& s = m.speaker();
  // Starts no earlier than the first tone the speaker still offers, even if the cursor lies before
  // it.
  std::uint64_t i = std::max(tones_cursor_, s.first_index());
  for (; i < s.end_index(); ++i) {
    const pc::Tone& t = s.at(i);
    // Tones scheduled for later stay unread; the cursor stops at the first of them and the next
    // reading begins there.
    if (t.start > m.now()) break;
    // A tone still sounding is measured up to now. The cursor passes it as well, so it is not
    // listed a second time.
    const pc::Ticks end = t.end == pc::open_end ? m.now() : t.end;
    lines.push_back(std::to_string(std::lround(t.hz)) + ' ' +
                    std::to_string(std::lround(pc::ms_from_ticks(end - t.start))));
  }
  tones_cursor_ = i;
  return lines;
}

// Each key goes through three stages over several calls: pressed, released after key_hold_time,
// then left behind once the program has taken it.
bool Runner::run_keys(pc::Machine& m, const Command& c) {
  // Returns true while keys remain; presses and releases happen here.
  if (key_index_ >= c.keys.size()) return false;
  const keys::PcKey k = c.keys[key_index_];
  if (!key_down_) {
    m.press_key(k.scan, k.ascii);
    key_down_ = true;
    key_released_ = false;
    key_pressed_at_ = m.now();
    return true;
  }
  if (!key_released_ && m.now() >= key_pressed_at_ + key_hold_time) {
    m.release_key(k.scan);
    key_released_ = true;
  }
  // Waiting for an empty buffer keeps a long text from overfilling it while the program is busy.
  const bool taken = m.keyboard().idle() && m.keyboard_buffer().empty();
  // The timeout counts from the press, so a program that never reads its keys delays the script
  // but cannot stop it.
  if (key_released_ && (taken || m.now() >= key_pressed_at_ + key_take_timeout)) {
    ++key_index_;
    // Still returns true after the last key; the next call finds the index at the end and returns
    // false.
    key_down_ = false;
  }
  return true;
}

namespace {

// Searches row by row, so a text that runs over a line end is not found.
bool on_screen(const pc::Machine& m, const std::string& text) {
  for (const auto& line : render::screen_lines(m))
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// Rows and columns count from 1. In a graphics mode or outside the screen the answer is "0 0"
// instead of an error.
std::vector<std::string> cell_reading(const pc::Machine& m, int row, int col) {
  const pc::Video& v = m.video();
  int code = 0, attr = 0;
  if (!v.graphics() && row >= 1 && row <= pc::text_rows && col >= 1 && col <= v.columns()) {
    const std::uint32_t base = pc::linear(v.segment(), v.page_offset(v.shown_page()));
    // Each cell takes two bytes, the character and then its attribute: row 2, column 3 of 80
    // columns lies (80 + 2) * 2 = 164 bytes into the page.
    const std::uint32_t at =
        base + static_cast<std::uint32_t>(((row - 1) * v.columns() + (col - 1)) * 2);
    code = m.memory().read(at);
    attr = m.memory().read(at + 1);
  }
  return {std::to_string(code) + ' ' + std::to_string(attr)};
}

}  // namespace

// Carries out and answers a command that needs no time to pass. Returns false, with nothing done,
// for the kinds that step() has to follow over time.
bool Runner::run_at_once(pc::Machine& m, const Command& c) {
  switch (c.kind) {
    case Command::Kind::start:
      channel_->done(c);
      return true;
    // Only the press is sent; the key stays down until a `release`.
    case Command::Kind::hold:
      m.press_key(c.keys[0].scan, c.keys[0].ascii);
      channel_->done(c);
      return true;
    case Command::Kind::release:
      m.release_key(c.keys[0].scan);
      channel_->done(c);
      return true;
    case Command::Kind::skip:
      m.skip(c.time);
      channel_->done(c);
      return true;
    case Command::Kind::screen:
      channel_->reading(c, render::screen_lines(m));
      return true;
    case Command::Kind::cell:
      channel_->reading(c, cell_reading(m, c.a, c.b));
      return true;
    case Command::Kind::pixel:
      // -1 stands for a text mode, which has no pixels to read.
      channel_->reading(c, {std::to_string(m.video().graphics() ? m.video().pixel(c.a, c.b) : -1)});
      return true;
    case Command::Kind::png: {
      render::Picture picture;
      renderer_.render(m, m.now(), picture);
      if (render::write_png(c.text, picture)) {
        channel_->done(c);
      } else {
        channel_->failed(c, "cannot write " + c.text);
      }
      return true;
    }
    case Command::Kind::tones:
      channel_->reading(c, tone_lines(m));
      return true;
    case Command::Kind::program:
      channel_->reading(c, {m.program()});
      return true;
    case Command::Kind::time:
      channel_->reading(c, {std::to_string(std::llround(pc::ms_from_ticks(m.now())))});
      return true;
    case Command::Kind::ended:
      // An empty program name is the sign that none is running.
      channel_->reading(c, {m.program().empty() ? "true" : "false"});
      return true;
    case Command::Kind::type:
    case Command::Kind::wait:
    case Command::Kind::at:
    case Command::Kind::wake:
    case Command::Kind::until:
      return false;
  }
  return false;
}

// Destroys the current command, so a caller that still needs it must copy it first; references
// into current_ dangle afterwards.
void Runner::finish(pc::Machine& m) {
  current_.reset();
  started_ = false;
  m.watch_screen(false);
}

// Works through commands until one has to wait or the channel has none ready. Returns true if keys
// were pressed or released or the clock was skipped, which tells the caller that the machine was
// given something new.
bool Runner::step(pc::Machine& m) {
  bool acted = false;
  for (;;) {
    if (!current_) {
      Command next;
      switch (channel_->next(next)) {
        case Channel::Next::end:
          // The end of the commands ends the session with status 0, by exception through the
          // caller.
          throw frontends::Halt{0};
        case Channel::Next::later:
          return acted;
        case Channel::Next::command:
          current_ = std::move(next);
          break;
      }
    }
    const Command& c = *current_;
    // Runs once per command. started_at_ is the base for `wait` and `until`, and the key and
    // search state of the previous command is cleared.
    if (!started_) {
      started_ = true;
      started_at_ = m.now();
      key_index_ = 0;
      key_down_ = false;
      until_lines_.clear();
      until_seen_ = false;
      m.watch_screen(c.kind == Command::Kind::until);
    }
    bool done = true;
    switch (c.kind) {
      case Command::Kind::type: {
        // Compared after run_keys(), since a call may just as well find the key still waiting for
        // its time.
        const bool was_down = key_down_, was_released = key_released_;
        done = !run_keys(m, c);
        if (key_down_ != was_down || key_released_ != was_released) acted = true;
        // The key is held or not taken yet, so machine time has to pass before more can happen.
        if (!done && key_down_) return acted;
        if (!done) continue;  // next key of the same command
        channel_->done(c);
        break;
      }
      case Command::Kind::wait:
        done = m.now() >= started_at_ + c.time;
        if (done) channel_->done(c);
        break;
      case Command::Kind::at:
        // An absolute time, unlike `wait`: a moment already past is done at once.
        done = m.now() >= c.time;
        if (done) channel_->done(c);
        break;
      case Command::Kind::wake:
        // Ended by wake_within_wait(); here only when the moment has passed without a wait
        // (a frontend that does not end waits at a time of the script's choosing).
        done = m.now() > c.time;
        if (done) channel_->done(c);
        break;
      case Command::Kind::until: {
        // until_seen_ covers a text that appeared and vanished again between two steps.
        const bool found = until_seen_ || until_text_stands(m, c.text);
        done = found;
        if (found) {
          channel_->done(c);
        } else if (m.now() >= started_at_ + c.time) {
          // Copied because finish() destroys the command that c refers to. finish() comes first
          // since until_failed() may throw, as it does for a script file; otherwise the loop goes
          // on with the next command.
          const Command failed = c;
          finish(m);
          channel_->until_failed(failed, render::screen_lines(m));
          continue;
        }
        break;
      }
      default:
        if (c.kind == Command::Kind::hold || c.kind == Command::Kind::release ||
            c.kind == Command::Kind::skip)
          acted = true;
        // All kinds left over are done at once, so `done` stays true.
        run_at_once(m, c);
        break;
    }
    if (!done) return acted;
    finish(m);
  }
}

// Asks whether the wait running up to `until` should end early. It does when the current command
// is a `wake` with a moment from now to `until`, both included; that moment is returned.
std::optional<pc::Ticks> Runner::wake_within_wait(pc::Machine& m, pc::Ticks until) {
  if (!current_ || current_->kind != Command::Kind::wake || current_->time > until ||
      current_->time < m.now())
    return std::nullopt;
  const pc::Ticks at = current_->time;
  channel_->done(*current_);
  finish(m);
  Command next;
  // Keys directly after the `wake` belong to the same moment, so they are given before the caller
  // resumes the program instead of at a later step().
  while (channel_->peek_key(next)) {
    // Takes off the channel the command that peek_key() only copied.
    channel_->next(next);
    run_at_once(m, next);
  }
  return at;
}

void Runner::after_end(pc::Machine& m) {
  if (!channel_->answers_after_end()) return;
  const std::string why = "the program has ended to DOS";
  if (current_) {
    // A copy, because finish() clears current_ before the answer is given.
    const Command c = *current_;
    // Keys that were all given (the last one ended the program) count as typed.
    const bool typed =
        c.kind == Command::Kind::type && key_down_ && key_index_ + 1 >= c.keys.size();
    finish(m);
    // A text left on the final screen still satisfies an `until`.
    if (typed || (c.kind == Command::Kind::until && on_screen(m, c.text))) {
      channel_->done(c);
    } else {
      channel_->failed(c, why);
    }
  }
  for (;;) {
    Command c;
    // Returns both when input has ended and when none is there yet; in the second case a later
    // call goes on from here.
    if (channel_->next(c) != Channel::Next::command) return;
    switch (c.kind) {
      case Command::Kind::screen:
      case Command::Kind::cell:
      case Command::Kind::pixel:
      case Command::Kind::png:
      case Command::Kind::tones:
      case Command::Kind::program:
      case Command::Kind::time:
      case Command::Kind::ended:
        run_at_once(m, c);
        break;
      case Command::Kind::until:
        if (on_screen(m, c.text)) {
          channel_->done(c);
          break;
        }
        // The screen will not change any more, so waiting out the limit would be useless: it fails
        // at once.
        [[fallthrough]];
      default:
        // Commands that need a running program, such as keys and waits, are refused but still
        // answered.
        channel_->failed(c, why);
        break;
    }
  }
}

// Looks at the moment of the change and remembers a hit in until_seen_, which step() picks up.
// After a hit no more rows are read.
void Runner::screen_changed(pc::Machine& m) {
  if (!started_ || until_seen_ || !current_) return;
  if (current_->kind == Command::Kind::until) until_seen_ = until_text_stands(m, current_->text);
}

// Reads again only the rows that changed since the last look; the others were searched
// then.
bool Runner::until_text_stands(const pc::Machine& m, const std::string& text) {
  const pc::Video& v = m.video();
  if (!screen_text_) screen_text_.emplace(m.character_rom());
  std::bitset<pc::text_rows> rows;
  // Empty lines mean the first look of this `until`, as step() clears them at its start; every row
  // is then read.
  if (until_lines_.empty()) {
    until_lines_.resize(pc::text_rows);
    rows.set();
  } else {
    rows = v.rows_changed_since(until_mark_);
  }
  until_mark_ = v.mark();
  // Looking at the changed rows is enough: had an earlier look found the text in another row, the
  // command would be over or until_seen_ set.
  bool found = false;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (!rows[row]) continue;
    until_lines_[row] = screen_text_->line(m, static_cast<int>(row));
    if (until_lines_[row].find(text) != std::string::npos) found = true;
  }
  return found;
}

// The latest time at which step() should be called again. The current time means there is
// something to do at once.
pc::Ticks Runner::deadline(const pc::Machine& m) const {
  if (!current_) return m.now() + channel_->look_again_after();
  const Command& c = *current_;
  switch (c.kind) {
    case Command::Kind::type:
      if (key_down_ && !key_released_) return key_pressed_at_ + key_hold_time;
      // The latest moment for moving on; step() moves on sooner if it finds the key already taken.
      if (key_down_) return key_pressed_at_ + key_take_timeout;
      return m.now();
    case Command::Kind::wait:
    case Command::Kind::until:
      return started_at_ + c.time;
    case Command::Kind::at:
      // A moment already past becomes now, so the deadline never lies behind the clock.
      return std::max(c.time, m.now());
    case Command::Kind::wake:
      // A frontend that does not end waits where the script says lets a tick pass.
      return c.time > m.now() ? c.time : m.now() + 1;
    default:
      return m.now();
  }
}

}  // namespace script
