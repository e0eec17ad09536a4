#pragma once
// The rules of the chess program: the test and the making of the player's move (with en
// passant and promotion), the computer's move choice, and the side swap. Screen work goes
// through EngineHost only.

#include "schach/board.h"
#include "schach/engine_host.h"
#include "schach/generator.h"

namespace schach {

enum class MoveTest { illegal, legal, en_passant };

enum class ComputerOutcome { moved, resigns, mate };

struct ComputerTurn {
  ComputerOutcome outcome = ComputerOutcome::moved;
  Square source;
  Square target;
  bool check = false;  // the moved piece attacks the player's king
};

class Engine final : private Visitor {
 public:
  // The board is the program's; the engine plays on it and redraws through the host.
  Engine(Board& board, EngineHost& host)
      : host_(host), board_(board), generator_(board, host, *this) {}
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- The player's move ---------------------------------------------------------------
  // The source holds a player's piece.
  MoveTest test_player_move(Square source, Square target);
  // Moves the piece and redraws both squares; true when a pawn now stands on rank 8.
  bool make_player_move(Square source, Square target);
  // The promotion key "P", "N", "B", "R" or "Q"; false (nothing done) for any other key.
  bool promote(Square square, char key);
  // Empties the square below the target of an en passant move and redraws it.
  void finish_en_passant(Square target);

  // --- The side swap ---------------------------------------------------------------------
  void turn_board();

  // --- The computer's move ---------------------------------------------------------------
  // The acceptance threshold from the strength at a game's start; a strength of 0 becomes 1.
  void set_threshold_at_start(float& strength);
  void set_threshold_for_level(float strength) { threshold_ = strength / 2; }
  void set_threshold_for_self_play() { threshold_ = 3 * host_.random(); }
  float threshold() const { return threshold_; }

  ComputerTurn play_computer_move();

  // Scores one candidate as the move choice does, leaving the board as it was.
  float evaluate_candidate(Square source, Square target);
  Square player_king() const { return player_king_; }
  void find_player_king();

 private:
  bool visit(Mode mode, Square source, Square target) override;
  bool visit_evaluate(Square source, Square target);
  bool visit_threat(Square source, Square target);
  float score_candidate(Square source, Square target);
  bool recapture_possible(Square capture_square);
  void make_computer_move(Square source, Square target);

  EngineHost& host_;
  Board& board_;
  Generator generator_;

  // Move choice.
  float threshold_ = 1;
  Square player_king_;
  float best_score_ = -99;
  Square best_source_;
  Square best_target_;
  bool mate_found_ = false;
  int threat_ = 0;         // T of the candidate under evaluation
  Square capture_square_;  // of the recapture test
  bool recapture_found_ = false;
  bool check_flag_ = false;

  // The player's move test.
  Square entered_target_;
  bool legal_mark_ = false;
};

}  // namespace schach
