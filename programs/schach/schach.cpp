// The chess dialogue: start questions, instructions, the game loop with the player's
// typed moves and commands, self-play, and the return to the menu.
#include "schach/schach.h"

#include <string>
#include <string_view>

#include "runtime/runtime.h"
#include "schach/board.h"
#include "schach/engine.h"
#include "schach/screen.h"

namespace schach {

namespace {

constexpr int panel_column = 64;
constexpr char escape_key = 27;
constexpr std::size_t name_length = 8;
constexpr std::string_view menu_program = "SPIELE";

constexpr std::string_view instruction_lines[] = {
    " 1. SPEZIAL KOMMANDS, WENN DER SPIELER AM ZUG IST:",
    "         ESC - ENDE DES SPIELES.",
    "         'W' - SEITENWECHSEL UND ZUGUEBERGABE AN COMPUTER.",
    "         'S' - SELBSTSPIEL. COMPUTER SPIELT GEGEN SICH SELBST.",
    "         'I' - DIESE INSTRUKTIONEN ANZEIGEN.",
    "         'L' - LEVEL DER SPIELSTAERKE ANZEIGEN UND AENDERN.",
    " 3. ZUGEINGABE ERFOLGT PER 'VON' - 'NACH', z.B.: E2E4",
    " 4. SPIELSTAERKE MOEGLICH VON 01 BIS 24.",
    " 5. DAS HEIMAT-SPIELFELD DES COMPUTERS IST IMMER OBEN.",
};

// "a" to "}" become upper case, as the move entry reads its keys.
char upper(char key) {
  // Keys outside the range, such as digits and Escape, pass unchanged; 'e' (101) becomes 'E' (69).
  return key >= 'a' && key <= '}' ? static_cast<char>(key - 32) : key;
}

// The numeric value of a key: 1 to 9 for those digits, 0 for every other key.
int rank_value(char key) {
  // Zero means "no rank", which poll_rank relies on to keep waiting.
  return key >= '1' && key <= '9' ? key - '0' : 0;
}

std::string letter(int file) {
  return std::string(1, static_cast<char>('@' + file));
}

// What the player typed at "ZIEHE".
struct Entry {
  // The squares count only for a move; the two commands return them unset.
  enum class Kind { move, swap, self_play } kind = Kind::move;
  Square source;
  Square target;
};

// One game from the start questions to the return to the menu. The computer moves the negative
// codes throughout, so sides change by turning the board, not by altering the loop.
class Game {
 public:
  explicit Game(runtime::Runtime& rt) : rt_(rt) {}

  // With Black the player's first turn is skipped and the computer opens. The loop has no exit of
  // its own: it ends when a turn hands control to the menu program.
  [[noreturn]] void run() {
    start_dialogue();
    if (!player_black_) player_turn();
    for (;;) {
      computer_turn();
      player_turn();
    }
  }

 private:
  // --- Start of a game ----------------------------------------------------------------------

  void start_dialogue() {
    rt_.key_line(false);
    screen_.cls();
    rt_.print();
    rt_.print();
    screen_.print_title_box();
    const std::string wants = rt_.input_text("Moechten Sie Instruktionen ");
    if (!wants.empty() && upper(wants.front()) == 'J') instructions();
    const std::string answer = rt_.input_text("Ihr Name ist ");
    // Eight characters keep the longest message, "PRUEFE " plus the name, within columns 64 to 78.
    // The default name is eight long as well.
    name_ = answer.empty() ? " Nobody " : answer.substr(0, name_length);
    strength_ = rt_.input_number("Spielstaerke ");
    // Passed by reference: an entered 0 comes back as 1, so the level shown later is the one in
    // use.
    engine_.set_threshold_at_start(strength_);
    rt_.print_("Moechten Sie Weiss ", name_, " ");
    const std::string white = rt_.input_text("");
    player_black_ = !white.empty() && white.front() == 'N';
    screen_.cls();
    // The start position must be loaded before the drawing, which reads pieces and colours from
    // the board.
    board_.load_start(player_black_);
    screen_.draw_board();
  }

  void instructions() {
    screen_.cls();
    screen_.print_title_box();
    for (const std::string_view line : instruction_lines) rt_.print(line);
    rt_.print();
    rt_.print();
    rt_.input_text("<RETURN> UM FORTZUFAHREN");
    rt_.print();
    rt_.print();
  }

  // --- The game loop ------------------------------------------------------------------------

  void computer_turn() {
    // For a normal move the engine has already changed the board and redrawn both squares, so only
    // the messages remain. On mate or resignation it returns before making a move. Both of those
    // cases end in a call that does not return, hence no break.
    const ComputerTurn turn = engine_.play_computer_move();
    switch (turn.outcome) {
      case ComputerOutcome::mate:
        screen_.draw_board();
        screen_.show(4, panel_column, "MATT ", name_);
        leave_after_game_over();
      case ComputerOutcome::resigns:
        screen_.draw_board();
        screen_.show(4, panel_column, "Ich gebe auf  ");
        leave_after_game_over();
      case ComputerOutcome::moved:
        break;
    }
    // Padded to 15 characters, enough to cover a check message with a full-length name on the same
    // row.
    screen_.show(4, panel_column, "Mein Zug       ");
    screen_.show_move(turn.source, turn.target);
    if (turn.check) screen_.show(4, panel_column, "PRUEFE ", name_);
  }

  void player_turn() {
    if (self_play_) {
      self_play_move();
      return;
    }
    for (;;) {
      screen_.show(2, panel_column, "ZIEHE ", name_);
      const Entry entry = read_move_or_command();
      // The board was already turned while the command was read, so returning lets the computer
      // move the pieces that were the player's.
      if (entry.kind == Entry::Kind::swap) return;
      if (entry.kind == Entry::Kind::self_play) {
        // Nothing resets this flag: from here on player_turn goes straight to self_play_move,
        // until Escape, mate or resignation ends the game.
        self_play_ = true;
        self_play_move();
        return;
      }
      // Tested before anything moves, so an illegal entry leaves the board as it was and simply
      // asks again. The result is kept because an en passant capture is finished only after the
      // pawn has moved.
      const MoveTest test = engine_.test_player_move(entry.source, entry.target);
      if (test == MoveTest::illegal) {
        screen_.show(3, panel_column, "ILLEGAL");
        continue;
      }
      screen_.show(2, panel_column, "OK            ");
      if (engine_.make_player_move(entry.source, entry.target)) promotion(entry.target);
      if (test == MoveTest::en_passant) engine_.finish_en_passant(entry.target);
      return;
    }
  }

  void promotion(Square square) {
    screen_.show(2, panel_column, "WELCHE FIGUR");
    screen_.show(3, panel_column, "P, N, B, R, Q");
    // promote changes nothing and returns false for a key it does not know, so the loop waits for
    // a valid one. Function keys, whose first character is zero, are refused the same way.
    while (!engine_.promote(square, rt_.wait_key().front())) {
    }
    screen_.show(2, panel_column, std::string(14, ' '));
    screen_.show(3, panel_column, std::string(14, ' '));
  }

  // The computer plays the player's side too: the board turns before each of its moves.
  // Escape still leaves, so that a game without an end can be stopped.
  void self_play_move() {
    // Looked at once per self-play turn. Comparing whole strings also copes with an empty result,
    // where front() would be undefined.
    if (rt_.inkey() == std::string(1, escape_key)) leave();
    screen_.clear_panel();
    // A new draw each time: 0.5 gives a threshold of 1.5. The engine stops searching once a
    // piece's scan leaves a best score at or above it, so the draw affects how soon a move is
    // accepted.
    engine_.set_threshold_for_self_play();
    screen_.show(1, panel_column, "SELBST-SPIEL");
    // No move is made here; the computer_turn that follows in run makes it for the side just
    // turned.
    engine_.turn_board();
  }

  // --- Reading a move or command ------------------------------------------------------------

  Entry read_move_or_command() {
    for (;;) {
      screen_.clear_row1();
      Entry entry;
      for (;;) {
        const char key = upper(poll_key());
        if (key == escape_key) leave();
        if (key >= 'A' && key <= 'H') {
          entry.source.x = key - '@';
          break;
        }
        if (key == 'W') {
          screen_.clear_panel();
          screen_.show(1, panel_column, "WECHSEL      ");
          engine_.turn_board();
          return {Entry::Kind::swap, {}, {}};
        }
        // Unlike 'W', the board is not turned here, because self_play_move does it; turning in
        // both places would undo the swap.
        if (key == 'S') return {Entry::Kind::self_play, {}, {}};
        if (key == 'I') {
          instructions();
          screen_.cls();
          screen_.draw_board();
          screen_.show(1, panel_column, "ZIEHE ", name_);
        }
        if (key == 'L') strength_dialogue();
      }
      screen_.show(1, 65, letter(entry.source.x));
      entry.source.y = poll_rank();
      screen_.show(1, 66, entry.source.y);
      screen_.show(1, 69, "-");
      const Code code = board_.at(entry.source);
      // Keeps the precondition of test_player_move that the source holds a player's piece. An
      // empty square or a computer piece restarts the entry at the file letter.
      if (code < pawn || code > king) {
        screen_.show(4, panel_column, "EINGABEFEHLER");
        continue;
      }
      entry.target.x = poll_file();
      screen_.show(1, 71, letter(entry.target.x));
      entry.target.y = poll_rank();
      screen_.show(1, 72, entry.target.y);
      // Cleared only once all four keys are in, so "ILLEGAL" or an input error stays readable
      // during the next entry.
      screen_.clear_panel();
      return entry;
    }
  }

  char poll_key() {
    for (;;) {
      const std::string key = rt_.wait_key();
      if (key.front() != '\0') return key.front();  // cursor and function keys count for nothing
    }
  }

  int poll_rank() {
    for (;;)
      if (const int rank = rank_value(poll_key()); rank != 0) return rank;
  }

  int poll_file() {
    for (;;)
      if (const char key = upper(poll_key()); key >= 'A' && key <= 'H') return key - '@';
  }

  void strength_dialogue() {
    screen_.show(1, panel_column, "LEVEL=", strength_, "   ");
    screen_.show(2, panel_column, "LEVEL AENDERN?");
    for (;;) {
      const char key = poll_key();
      if (key == 'N') break;
      if (key != 'J') continue;
      screen_.show(1, 71, std::string(7, ' '));
      screen_.clear_panel();
      // The zero start value fails the digit test, so at least one key is read; keys other than 0
      // to 8 are ignored.
      char first = 0;
      while (first < '0' || first > '8') first = poll_key();
      screen_.show(1, 71, std::string(1, first));
      const char second = poll_key();
      char tens = first;
      char units = second;
      // A second key that is no digit ends a one-digit level: '7' and Return give tens '0' and
      // units '7', level 7, while '1' and '2' give 12.
      if (second < '0' || second > '9') {
        tens = '0';
        units = first;
      }
      strength_ = static_cast<float>(10 * (tens - '0') + (units - '0'));
      // The threshold becomes half the level, 6 for level 12, and applies from the next computer
      // move.
      engine_.set_threshold_for_level(strength_);
      screen_.show(1, 71, std::string{tens, units});
      break;
    }
    screen_.clear_panel();
    screen_.clear_row1();
    screen_.show(2, panel_column, "ZIEHE ", name_);
  }

  // --- Leaving ------------------------------------------------------------------------------

  [[noreturn]] void leave() { rt_.run(menu_program); }

  // The message stays on the screen until the menu clears it: the width is set only when
  // it differs, since setting it clears the screen.
  [[noreturn]] void leave_after_game_over() {
    if (rt_.width() != 80) rt_.width(80);
    rt_.run(menu_program);
  }

  runtime::Runtime& rt_;
  // Members are built in this order: the screen refers to the board, and the engine to both, so
  // the board must come first and the engine last.
  Board board_;
  Screen screen_{rt_, board_};
  Engine engine_{board_, screen_};
  std::string name_;
  float strength_ = 0;
  bool player_black_ = false;
  bool self_play_ = false;
};

}  // namespace

void run(pc::Machine& machine) {
  runtime::Runtime rt(machine);
  Game game(rt);
  game.run();
}

}  // namespace schach
