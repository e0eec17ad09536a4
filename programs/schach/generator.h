#pragma once
// The generator of pseudo-legal target squares. Every target is handed to the visitor of
// the generation's mode; a visitor may start further generations (each keeps its own
// state on its own stack frame) and may stop its generation by returning false.

#include "schach/board.h"
#include "schach/engine_host.h"

namespace schach {

// What a visit does with a target.
enum class Mode {
  evaluate = 0,     // the computer's candidate move source to target
  check_bonus = 1,  // the player's king attacked after a candidate: threat term + 1
  recapture = 2,    // the capture square under test reached
  legal = 3,        // the square the player entered reached
  check = 4,        // the player's king attacked after the computer's move
  threat = 5,       // a computer piece attacked: evaluate the threat to it
};

class Visitor {
 public:
  // Returns false to stop the generation that made the visit.
  virtual bool visit(Mode mode, Square source, Square target) = 0;

 protected:
  ~Visitor() = default;
};

class Generator {
 public:
  Generator(const Board& board, EngineHost& host, Visitor& visitor)
      : board_(board), host_(host), visitor_(visitor) {}

  // The two entry points; each returns false when a visit stopped the generation.
  bool player_targets(Square source, Mode mode);    // shows the thinking mark first
  bool computer_targets(Square source, Mode mode);  // no mark

 private:
  // The state of one generation.
  struct Generation {
    Mode mode;
    Square source;
    Square target;
    int own_sign = 1;
    bool stopped = false;  // a visit returned false
  };
  enum class Ray { go_on, stop };

  bool dispatch(Generation& g, bool player_entry);
  bool visit(Generation& g, int x, int y);
  Ray sliding_step(Generation& g, int x, int y);
  void single_step(Generation& g, int x, int y);
  void rook_targets(Generation& g);
  void bishop_targets(Generation& g);
  void knight_targets(Generation& g);
  void king_targets(Generation& g);
  void player_pawn_targets(Generation& g);
  void computer_pawn_targets(Generation& g);

  const Board& board_;
  EngineHost& host_;
  Visitor& visitor_;
};

}  // namespace schach
