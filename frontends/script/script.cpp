#include "frontends/script/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <ostream>

#include "pc/cp437.h"

namespace script {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

int parse_int(std::string_view s, int line, const char* what) {
  s = trim(s);
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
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
      if (!cp || c == U'\uFFFD') throw ScriptError(line, "a character code page 437 does not have");
      code = *cp;
    }
    auto k = keys::key_for_char(code);
    out.push_back(*k);
  }
  return out;
}

}  // namespace

pc::Ticks parse_time(std::string_view text, int line) {
  text = trim(text);
  double factor = 0;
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
  if (ec != std::errc() || p != text.data() + text.size() || v < 0 || !std::isfinite(v))
    throw ScriptError(line, "bad time: '" + std::string(text) + "'");
  // Beyond this the tick count would overflow.
  if (v * factor > max_script_seconds)
    throw ScriptError(line, "a time beyond " + std::to_string(max_script_seconds) + " s");
  return pc::ticks_from_s(v * factor);
}

std::vector<Command> parse(std::string_view text) {
  std::vector<Command> out;
  int line_no = 0;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view raw = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    ++line_no;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string_view lead = raw;
    while (!lead.empty() && (lead.front() == ' ' || lead.front() == '\t')) lead.remove_prefix(1);
    if (lead.empty() || lead.front() == '#') continue;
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
      c.keys = keys_for_text(rest_raw, line_no);
    } else if (word == "key") {
      c.kind = Command::Kind::type;
      const std::size_t s2 = rest.find(' ');
      const std::string_view name = rest.substr(0, s2);
      auto k = keys::key_for_name(name);
      if (!k) throw ScriptError(line_no, "unknown key '" + std::string(name) + "'");
      const int count =
          s2 == std::string_view::npos ? 1 : parse_int(rest.substr(s2 + 1), line_no, "count");
      if (count < 1 || count > max_key_count)
        throw ScriptError(line_no, "count must be 1 to " + std::to_string(max_key_count));
      c.keys.assign(static_cast<std::size_t>(count), *k);
    } else if (word == "hold" || word == "release") {
      c.kind = word == "hold" ? Command::Kind::hold : Command::Kind::release;
      auto k = keys::key_for_name(rest);
      if (!k && rest.size() == 1) k = keys::key_for_char(static_cast<std::uint8_t>(rest[0]));
      if (!k) throw ScriptError(line_no, "unknown key '" + std::string(rest) + "'");
      c.keys.push_back(*k);
    } else if (word == "wait") {
      c.kind = Command::Kind::wait;
      c.time = parse_time(rest, line_no);
    } else if (word == "until") {
      c.kind = Command::Kind::until;
      c.time = default_until_limit;
      std::string_view t = rest_raw;
      const std::size_t w = t.rfind(" within ");
      if (w != std::string_view::npos) {
        c.time = parse_time(t.substr(w + 8), line_no);
        t = t.substr(0, w);
      }
      if (t.empty()) throw ScriptError(line_no, "until needs a text");
      c.text = std::string(t);
    } else if (word == "screen" || word == "tones" || word == "program") {
      if (!rest.empty()) throw ScriptError(line_no, std::string(word) + " takes nothing");
      c.kind = word == "screen"  ? Command::Kind::screen
               : word == "tones" ? Command::Kind::tones
                                 : Command::Kind::program;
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
    } else {
      throw ScriptError(line_no, "unknown command '" + std::string(word) + "'");
    }
    out.push_back(std::move(c));
  }
  return out;
}

Runner::Runner(std::vector<Command> commands, std::ostream& out)
    : commands_(std::move(commands)), out_(out) {}

void Runner::print_screen(const pc::Machine& m) {
  for (const auto& line : render::screen_lines(m)) out_ << line << '\n';
  out_.flush();
}

void Runner::print_tones(const pc::Machine& m) {
  const pc::Speaker& s = m.speaker();
  std::uint64_t i = std::max(tones_cursor_, s.first_index());
  for (; i < s.end_index(); ++i) {
    const pc::Tone& t = s.at(i);
    if (t.start > m.now()) break;
    const pc::Ticks end = t.end == pc::open_end ? m.now() : t.end;
    out_ << std::lround(t.hz) << ' ' << std::lround(pc::ms_from_ticks(end - t.start)) << '\n';
  }
  tones_cursor_ = i;
  out_.flush();
}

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
  const bool taken = m.keyboard().idle() && m.keyboard_buffer().empty();
  if (key_released_ && (taken || m.now() >= key_pressed_at_ + key_take_timeout)) {
    ++key_index_;
    key_down_ = false;
  }
  return true;
}

bool Runner::step(pc::Machine& m) {
  bool acted = false;
  for (;;) {
    if (next_ >= commands_.size()) throw pc::Halt{0};
    const Command& c = commands_[next_];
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
        const bool was_down = key_down_, was_released = key_released_;
        done = !run_keys(m, c);
        if (key_down_ != was_down || key_released_ != was_released) acted = true;
        if (!done && key_down_) return acted;
        if (!done) continue;  // next key of the same command
        break;
      }
      case Command::Kind::hold:
        m.press_key(c.keys[0].scan, c.keys[0].ascii);
        acted = true;
        break;
      case Command::Kind::release:
        m.release_key(c.keys[0].scan);
        acted = true;
        break;
      case Command::Kind::wait:
        done = m.now() >= started_at_ + c.time;
        break;
      case Command::Kind::until: {
        const bool found = until_seen_ || until_text_stands(m, c.text);
        done = found;
        if (!found && m.now() >= started_at_ + c.time) {
          print_screen(m);
          out_.flush();
          throw pc::Halt{until_failed_status};
        }
        break;
      }
      case Command::Kind::screen:
        print_screen(m);
        break;
      case Command::Kind::cell: {
        const pc::Video& v = m.video();
        int code = 0, attr = 0;
        if (!v.graphics() && c.a >= 1 && c.a <= pc::text_rows && c.b >= 1 && c.b <= v.columns()) {
          const std::uint32_t base = pc::linear(v.segment(), v.page_offset(v.shown_page()));
          const std::uint32_t at =
              base + static_cast<std::uint32_t>(((c.a - 1) * v.columns() + (c.b - 1)) * 2);
          code = m.memory().read(at);
          attr = m.memory().read(at + 1);
        }
        out_ << code << ' ' << attr << '\n';
        out_.flush();
        break;
      }
      case Command::Kind::pixel:
        out_ << (m.video().graphics() ? m.video().pixel(c.a, c.b) : -1) << '\n';
        out_.flush();
        break;
      case Command::Kind::png: {
        render::Picture picture;
        renderer_.render(m, m.now(), picture);
        if (!render::write_png(c.text, picture)) {
          std::cerr << "farnglocke: script line " << c.line << ": cannot write " << c.text << "\n";
          throw pc::Halt{2};
        }
        break;
      }
      case Command::Kind::tones:
        print_tones(m);
        break;
      case Command::Kind::program:
        out_ << m.program() << '\n';
        out_.flush();
        break;
    }
    if (!done) return acted;
    ++next_;
    started_ = false;
    m.watch_screen(false);
  }
}

void Runner::screen_changed(pc::Machine& m) {
  if (!started_ || until_seen_ || next_ >= commands_.size()) return;
  const Command& c = commands_[next_];
  if (c.kind == Command::Kind::until) until_seen_ = until_text_stands(m, c.text);
}

// Reads again only the rows that changed since the last look; the others were searched
// then.
bool Runner::until_text_stands(const pc::Machine& m, const std::string& text) {
  const pc::Video& v = m.video();
  if (!screen_text_) screen_text_.emplace(m.character_rom());
  std::bitset<pc::text_rows> rows;
  if (until_lines_.empty()) {
    until_lines_.resize(pc::text_rows);
    rows.set();
  } else {
    rows = v.rows_changed_since(until_mark_);
  }
  until_mark_ = v.mark();
  bool found = false;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (!rows[row]) continue;
    until_lines_[row] = screen_text_->line(m, static_cast<int>(row));
    if (until_lines_[row].find(text) != std::string::npos) found = true;
  }
  return found;
}

pc::Ticks Runner::deadline(const pc::Machine& m) const {
  if (next_ >= commands_.size()) return m.now();
  const Command& c = commands_[next_];
  switch (c.kind) {
    case Command::Kind::type:
      if (key_down_ && !key_released_) return key_pressed_at_ + key_hold_time;
      if (key_down_) return key_pressed_at_ + key_take_timeout;
      return m.now();
    case Command::Kind::wait:
    case Command::Kind::until:
      return started_at_ + c.time;
    default:
      return m.now();
  }
}

}  // namespace script
