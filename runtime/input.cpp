#include <optional>
#include <vector>

#include "runtime/answers.h"
#include "runtime/runtime.h"

namespace runtime {

namespace {

constexpr std::size_t max_answer = 255;
constexpr std::uint8_t enter_code = 13;
constexpr std::uint8_t backspace_code = 8;
constexpr std::uint8_t escape_code = 27;
constexpr std::string_view redo_text = "?Eingabe wiederholen";

}  // namespace

void Runtime::erase_echo(long row, int column) {
  pending_wrap_ = false;
  const long shown_row = row - scroll_count_;
  if (shown_row < 0) return;  // scrolled off the top
  m_.video().set_cursor(text_page(), pc::Cursor{static_cast<int>(shown_row), column});
  put_cell(static_cast<int>(shown_row), column, ' ');
}

// Prints the prompt (and "? "), then reads a line with echo in the current colour:
// printable keys append, Backspace deletes the last character, Esc clears the line, Enter
// ends it and the line. Keys without a character (cursor, function keys) are not typed;
// a trapped one waits for its trap.
std::optional<std::string> Runtime::read_line(bool echo_question, std::string_view prompt,
                                              bool escape_gives_up) {
  if (!prompt.empty()) emit(prompt);
  if (echo_question) emit(std::string_view("? "));
  // The cursor shows where the answer goes, and is put back as it was afterwards.
  const pc::Video& v = m_.video();
  const bool hidden = !v.cursor_visible();
  if (hidden) m_.video_bios().set_cursor_shape(v.cursor_start_line(), v.cursor_end_line());

  // Where each typed character stands; rows count scrolls, so they stay right.
  struct Place {
    long row;
    int column;
  };
  std::vector<Place> places;
  std::string answer;
  for (;;) {
    m_.charge(statement_cost);
    collect_trapped_keys();
    const auto key = m_.keyboard_buffer().pop();
    if (!key) {
      m_.idle(m_.now() + key_wait_slice);
      continue;
    }
    if (key->ascii == enter_code) break;
    if (key->ascii == escape_code && escape_gives_up) {
      if (hidden)
        m_.video_bios().set_cursor_shape(v.cursor_start_line() | 0x20, v.cursor_end_line());
      newline();
      return std::nullopt;
    }
    if (key->ascii == backspace_code || key->ascii == escape_code) {
      const std::size_t keep =
          key->ascii == escape_code ? 0 : (answer.empty() ? 0 : answer.size() - 1);
      while (answer.size() > keep) {
        erase_echo(places.back().row, places.back().column);
        places.pop_back();
        answer.pop_back();
      }
      continue;
    }
    if (key->ascii < 32 || key->ascii == 127 || answer.size() >= max_answer) continue;
    emit_char(key->ascii);
    const pc::Cursor c = v.cursor(text_page());
    places.push_back({c.row + scroll_count_, pending_wrap_ ? c.column : c.column - 1});
    answer += static_cast<char>(key->ascii);
  }
  if (hidden) m_.video_bios().set_cursor_shape(v.cursor_start_line() | 0x20, v.cursor_end_line());
  newline();
  return answer;
}

std::string Runtime::input_line(std::string_view prompt) {
  statement();
  return *read_line(false, prompt);
}

std::optional<std::string> Runtime::input_line_or_escape(std::string_view prompt) {
  statement();
  return read_line(false, prompt, true);
}

std::string Runtime::input_text(std::string_view prompt, bool question) {
  statement();
  return parse_text_answer(*read_line(question, prompt));
}

float Runtime::input_number(std::string_view prompt, bool question) {
  return input_numbers(prompt, 1, question).front();
}

std::vector<float> Runtime::input_numbers(std::string_view prompt, int count, bool question) {
  statement();
  if (count < 1) throw Error(ErrorCode::value_out_of_range, "input");
  for (;;) {
    if (const auto values = parse_numeric_answer(*read_line(question, prompt), count)) {
      std::vector<float> out;
      out.reserve(values->size());
      for (double d : *values) out.push_back(static_cast<float>(d));
      return out;
    }
    emit(redo_text);
    newline();
  }
}

}  // namespace runtime
