#include "zugwelt/zugwelt.h"

#include <array>
#include <string>
#include <string_view>

#include "pc/machine.h"
#include "zugwelt/pieces.h"
#include "zugwelt/rules.h"
#include "zugwelt/search.h"

namespace zugwelt {

namespace {

// One pass of the blink delay loop; 10000 passes took about 36 ms on the 4.77 MHz PC.
constexpr pc::Ticks busy_wait_pass = pc::ticks_from_us(3.6);
constexpr int blink_wait_passes = 10000;
constexpr int move_blink_count = 10;

constexpr int graphics_mode = 5;  // 320x200, four colours, colour burst off
constexpr int text_mode = 2;      // 80x25 text, for the return to DOS
constexpr int message_row = 24;
constexpr int message_width = 39;
constexpr int time_column = 29;  // right behind the working text
// The clock is looked at on every this many deeper plies of the search (and the elapsed time
// rewritten when it changed): often enough for a steady display, cheap for the search.
constexpr int progress_interval = 16;

constexpr std::uint8_t scan_up = 72, scan_down = 80, scan_left = 75, scan_right = 77;
constexpr std::uint8_t scan_home = 71, scan_pgup = 73, scan_end = 79, scan_pgdn = 81;
constexpr std::uint8_t scan_del = 83, scan_ins = 82;

constexpr std::string_view banner = "ZUGWELT V2.0 - A CHESS PROGRAM FOR THE IBM PERSONAL COMPUTER";
constexpr std::string_view colour_question = "WHICH COLOR DO YOU SELECT (W/B)? ";
constexpr std::string_view level_question = "WHICH LOOK AHEAD LEVEL DO YOU SELECT (1-6)? ";
constexpr std::string_view working_text = "COMPUTER(W): WORKING LEVEL X ";
constexpr std::string_view computer_text = "COMPUTER(W): ";
constexpr std::string_view castle_king_side = "O-O ";
constexpr std::string_view castle_queen_side = "O-O-O ";
constexpr std::string_view en_passant_text = "PxPep ";
constexpr std::string_view check_text = "CHECK ";
constexpr std::string_view mate_in_text = "MATE IN X MOVES";
constexpr std::string_view computer_wins = "MATE - I WIN";
constexpr std::string_view player_wins = "MATE - YOU WIN";
constexpr std::string_view stalemate_text = "STALEMATE - DRAW";
constexpr std::string_view pick_up_text = "PLAYER(B): PICK UP PIECE USING \"DEL\"";
constexpr std::string_view place_text = "PLAYER(B): PLACE PIECE USING \"INS\"";
constexpr std::string_view invalid_text = "INVALID MOVE - TRY AGAIN ";

constexpr std::size_t colour_letter_at = 9;  // the W or B in "COMPUTER(W)"
constexpr std::size_t player_letter_at = 7;  // the B in "PLAYER(B)"
constexpr std::size_t level_digit_at = 27;   // the X in the working text
constexpr std::size_t mate_digit_at = 8;     // the X in "MATE IN X MOVES"

// Four pixels of one bitmap nibble as one screen byte: a set bit becomes colour 3.
constexpr std::array<std::uint8_t, 16> nibble_pixels = [] {
  std::array<std::uint8_t, 16> table{};
  for (int n = 0; n < 16; ++n) {
    int byte = 0;
    for (int bit = 0; bit < 4; ++bit)
      if (n & (8 >> bit)) byte |= 3 << (6 - 2 * bit);
    table[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(byte);
  }
  return table;
}();

char colour_letter(Byte colour) {
  return colour == white ? 'W' : 'B';
}

std::string with_char(std::string_view text, std::size_t at, char c) {
  std::string s(text);
  s[at] = c;
  return s;
}

std::string square_name(Square s) {
  return {static_cast<char>('A' + file_of(s) - 1), static_cast<char>('0' + rank_of(s))};
}

enum class Input { done = 0, lift = 1, carry = 2 };

class Game {
 public:
  explicit Game(pc::Machine& machine) : m_(machine), search_(rules_) {
    search_.set_progress([this] { show_progress(); });
  }

  void run() {
    start();
    for (;;) {
      if (player_ == white) {
        player_turn();
        computer_turn();
      } else {
        computer_turn();
        player_turn();
      }
      ++move_number_;
    }
  }

 private:
  // --- Start -------------------------------------------------------------------------------

  void start() {
    pc::Dos& dos = m_.dos();
    dos.write_string(banner);
    for (;;) {
      dos.write_string("\r\n");
      dos.write_string(colour_question);
      const std::uint8_t key = read_key_echo();
      if (key == 'W' || key == 'B') {
        player_ = key == 'W' ? white : black;
        break;
      }
    }
    computer_ = other(player_);
    for (;;) {
      dos.write_string("\r\n");
      dos.write_string(level_question);
      const std::uint8_t key = read_key_echo();
      if (key >= '1' && key <= '6') {
        level_ = key - '0';
        break;
      }
    }
    rules_.set_up();
    m_.video_bios().set_mode(graphics_mode);
    draw_board();
  }

  // A key with echo; a key without a character (0, then its scan code) counts as none.
  std::uint8_t read_key_echo() {
    const std::uint8_t key = m_.dos().read_char_echo();
    if (key == 0) m_.dos().read_char();
    return key;
  }

  // Waits for any key, without echo.
  void wait_for_key() {
    if (m_.dos().read_char() == 0) m_.dos().read_char();
  }

  // --- Board -------------------------------------------------------------------------------

  // Draws a square with a picture: a piece byte (colour and kind count), or an empty one,
  // whose colour bit turns the square's shade over (the cursor picture of an empty square).
  void draw_square(Square s, Byte picture) {
    const int f = file_of(s) - 1;
    const int r = 8 - rank_of(s);
    const bool light = (f + r) % 2 == 0;
    const Byte kind = kind_of(picture);
    const bool black_picture = colour_of(picture) == black;
    const Bitmap* bitmap = nullptr;
    bool inverted = false;
    std::uint8_t fill = 0;
    if (kind == empty) {
      fill = (light != black_picture) ? 0xFF : 0x00;
    } else {
      // On a dark square its own bitmap; on a light one the other colour's, inverted.
      int index = 2 * (kind - 1) + (black_picture ? 1 : 0);
      if (light) {
        index ^= 1;
        inverted = true;
      }
      bitmap = &piece_bitmap(index);
    }
    for (int y = 0; y < bitmap_height; ++y) {
      const int py = 24 * r + y;
      for (int k = 0; k < bitmap_row_bytes; ++k) {
        std::uint8_t hi = fill, lo = fill;
        if (bitmap) {
          std::uint8_t bits = (*bitmap)[static_cast<std::size_t>(y)][static_cast<std::size_t>(k)];
          if (inverted) bits = static_cast<std::uint8_t>(~bits);
          hi = nibble_pixels[bits >> 4];
          lo = nibble_pixels[bits & 0x0F];
        }
        const std::uint16_t at = pc::Video::pixel_offset(40 * f + 8 * k, py);
        m_.poke(pc::colour_video_segment, at, hi);
        m_.poke(pc::colour_video_segment, static_cast<std::uint16_t>(at + 1), lo);
      }
    }
  }

  void draw_board() {
    for (int rank = 1; rank <= 8; ++rank)
      for (int file = 1; file <= 8; ++file) {
        const Square s = square_of(file, rank);
        draw_square(s, rules_.cell(s));
      }
  }

  // --- Message line ------------------------------------------------------------------------

  void clear_message_line() {
    m_.video_bios().set_cursor(0, message_row, 0);
    for (int i = 0; i < message_width; ++i) m_.dos().write_char(' ');
    m_.video_bios().set_cursor(0, message_row, 0);
  }

  void write(std::string_view text) {
    for (char c : text) m_.dos().write_char(static_cast<std::uint8_t>(c));
  }

  void bell() { m_.dos().write_char(pc::bell_char); }

  // "HH:MM:SS " of the time since the search started.
  std::string elapsed_time() {
    const pc::TimeOfDay now = m_.dos().time();
    int seconds = now.seconds - start_time_.seconds;
    int minutes = now.minutes - start_time_.minutes;
    int hours = now.hours - start_time_.hours;
    if (seconds < 0) {
      seconds += 60;
      --minutes;
    }
    if (minutes < 0) {
      minutes += 60;
      --hours;
    }
    if (hours < 0) hours += 24;
    std::string text;
    for (int field : {hours, minutes, seconds}) {
      if (!text.empty()) text += ':';
      text += static_cast<char>('0' + field / 10);
      text += static_cast<char>('0' + field % 10);
    }
    return text + ' ';
  }

  void write_elapsed_time() { write(elapsed_time()); }

  // The search has gone one ply deeper: show the elapsed time behind the working text.
  void show_progress() {
    if (progress_calls_++ % progress_interval != 0) return;
    const std::string text = elapsed_time();
    if (text == shown_time_) return;
    shown_time_ = text;
    m_.video_bios().set_cursor(0, message_row, time_column);
    write(text);
  }

  // --- Keyboard and blinking ---------------------------------------------------------------

  void blink(Square s, Byte first, Byte second, int count) {
    for (int i = 0; i < count; ++i) {
      for (Byte picture : {second, first}) {
        poll_keyboard();
        m_.wait(blink_wait_passes * busy_wait_pass);
        draw_square(s, picture);
      }
    }
  }

  void cursor_rank(int step) {
    int s = cursor_ + 10 * step;
    if (rank_of(static_cast<Square>(s)) > 8) s -= 80;
    if (s < first_square) s += 80;
    cursor_ = static_cast<Square>(s);
  }

  void cursor_file(int step) {
    int s = cursor_ + step;
    if (file_of(static_cast<Square>(s)) > 8) s -= 8;
    if (file_of(static_cast<Square>(s)) < 1) s += 8;
    cursor_ = static_cast<Square>(s);
  }

  void poll_keyboard() {
    pc::Dos& dos = m_.dos();
    if (!dos.input_ready()) return;
    if (dos.read_char() != 0) return;  // an ordinary key is dropped
    switch (dos.read_char()) {
      case scan_up:
        cursor_rank(1);
        break;
      case scan_down:
        cursor_rank(-1);
        break;
      case scan_left:
        cursor_file(-1);
        break;
      case scan_right:
        cursor_file(1);
        break;
      case scan_home:
        cursor_rank(1), cursor_file(-1);
        break;
      case scan_pgup:
        cursor_rank(1), cursor_file(1);
        break;
      case scan_end:
        cursor_rank(-1), cursor_file(-1);
        break;
      case scan_pgdn:
        cursor_rank(-1), cursor_file(1);
        break;
      case scan_del: {
        const Byte piece = rules_.cell(cursor_);
        if (input_ == Input::lift && piece != empty && colour_of(piece) == player_) {
          carried_ = piece;
          source_ = cursor_;
          rules_.set_cell(cursor_, empty);
          input_ = Input::carry;
        }
        break;
      }
      case scan_ins:
        if (input_ == Input::carry) {
          target_ = cursor_;
          input_ = Input::done;
        }
        break;
      default:
        break;
    }
  }

  // --- Moves on the screen -----------------------------------------------------------------

  // Blinks a made record on the board: its source (empty against the moved piece, shown as a
  // pawn when promoted), then its target (the new piece against what stood there). A
  // companion that removes a piece has only the target step.
  void show_record(const MoveRecord& r) {
    const Byte now = rules_.cell(r.to);
    const Byte before = static_cast<Byte>(r.flags & ~flag_bits);
    if (r.from != r.to) {
      Byte moved = now;
      if (r.flags & promotion_flag) moved = static_cast<Byte>((moved & ~kind_mask) | pawn);
      blink(r.from, empty, moved, move_blink_count);
    }
    blink(r.to, now, before, move_blink_count);
  }

  void show_companion(RecordIndex i) {
    if (rules_.record(i).flags & companion_flag)
      show_record(rules_.record(static_cast<RecordIndex>(i + 1)));
  }

  std::string move_text(RecordIndex i) {
    const MoveRecord& r = rules_.record(i);
    if (r.flags & companion_flag) {
      const MoveRecord& c = rules_.record(static_cast<RecordIndex>(i + 1));
      if (c.from == c.to) return std::string(en_passant_text);
      if (file_of(c.to) == 6) return std::string(castle_king_side);
      return std::string(castle_queen_side);
    }
    return square_name(r.from) + "-" + square_name(r.to) + " ";
  }

  // --- Turns -------------------------------------------------------------------------------

  void player_turn() {
    const std::string pick_up = with_char(pick_up_text, player_letter_at, colour_letter(player_));
    const std::string place = with_char(place_text, player_letter_at, colour_letter(player_));
    cursor_ = rules_.royal().king[static_cast<std::size_t>(side_index(player_))];
    if (!rules_.has_legal_move(player_, player_list_start)) player_cannot_move();
    for (;;) {
      input_ = Input::lift;
      clear_message_line();
      write(pick_up);
      while (input_ == Input::lift)
        blink(cursor_, rules_.cell(cursor_), rules_.cell(cursor_) ^ black_bit, 1);
      clear_message_line();
      write(place);
      draw_square(source_, empty);  // the lifted piece has left its square
      while (input_ == Input::carry) blink(cursor_, rules_.cell(cursor_), carried_, 1);
      rules_.set_cell(source_, carried_);
      if (target_ == source_) continue;
      const RecordIndex made = rules_.test_player_move(player_, source_, target_);
      if (made == 0) {
        clear_message_line();
        write(invalid_text);
        bell();
        cursor_ = source_;
        draw_square(source_, carried_);
        continue;
      }
      draw_square(target_, rules_.cell(target_));
      show_companion(made);
      return;
    }
  }

  // Every move the player could try would be rejected: the game is over.
  [[noreturn]] void player_cannot_move() {
    clear_message_line();
    if (rules_.in_check(player_)) {
      write(computer_wins);
      for (int i = 0; i < 3; ++i) bell();
    } else {
      write(stalemate_text);
    }
    end_program();
  }

  void computer_turn() {
    const char letter = colour_letter(computer_);
    if (!(computer_ == white && move_number_ == 1)) {
      clear_message_line();
      write(with_char(with_char(working_text, colour_letter_at, letter), level_digit_at,
                      static_cast<char>('0' + level_)));
    }
    start_time_ = m_.dos().time();
    shown_time_.clear();
    progress_calls_ = 0;
    const SearchResult result =
        search_.choose(computer_, move_number_, level_, start_time_.hundredths);

    clear_message_line();
    bell();
    write(with_char(computer_text, colour_letter_at, letter));
    if (result.score == score_mated && result.mate_move == move_number_) {
      write(player_wins);
      for (int i = 0; i < 2; ++i) bell();
      end_program();
    }
    if (result.best == 0) {
      // No legal move and not in check.
      write(stalemate_text);
      end_program();
    }
    rules_.make(result.best);
    rules_.set_last_move(rules_.record(result.best));
    show_record(rules_.record(result.best));
    show_companion(result.best);
    write(move_text(result.best));
    if (result.score == score_mate) {
      if (result.mate_move == move_number_) {
        write(computer_wins);
        for (int i = 0; i < 3; ++i) bell();
        end_program();
      }
      const int moves = result.mate_move - move_number_;
      write(with_char(mate_in_text, mate_digit_at, static_cast<char>('0' + moves % 10)));
      wait_for_key();
      return;
    }
    write_elapsed_time();
    if (rules_.in_check(player_)) write(check_text);
    wait_for_key();
  }

  [[noreturn]] void end_program() {
    wait_for_key();
    m_.video_bios().set_mode(text_mode);
    m_.dos().terminate();
  }

  pc::Machine& m_;
  Rules rules_;
  Search search_;
  Byte player_ = white;
  Byte computer_ = black;
  int level_ = 1;
  int move_number_ = 1;

  Square cursor_ = 25;
  Input input_ = Input::lift;
  Byte carried_ = empty;
  Square source_ = 0;
  Square target_ = 0;

  pc::TimeOfDay start_time_;
  std::string shown_time_;
  int progress_calls_ = 0;
};

}  // namespace

void run(pc::Machine& machine) {
  Game game(machine);
  game.run();
}

}  // namespace zugwelt
