#pragma once
// Turns frames into terminal output: only the cells that changed since the last frame, in the
// richest colours the terminal has.

#include <string>

#include "frontends/terminal/frame.h"

namespace terminal {

enum class ColourMode { truecolour, palette256, palette16 };

// COLORTERM=truecolor or 24bit: 24-bit colour; a TERM with 256color: 256; else 16.
ColourMode detect_colour_mode(const char* colorterm, const char* term);
// The nearest colour of the xterm 256-colour cube and grey ramp (16-255).
int nearest_256(render::Rgb c);
// The nearest of the sixteen colours of the colour adapter (0-15, PC order).
int nearest_16(render::Rgb c);

class Screen {
 public:
  explicit Screen(ColourMode mode) : mode_(mode) {}
  // The bytes that change what the terminal shows into `next`; empty when nothing changed.
  std::string update(const Frame& next);
  // The terminal's contents are unknown (a resize, a redraw): the next update writes all.
  void invalidate() { valid_ = false; }

 private:
  void pen(std::string& out, const Cell& c);
  ColourMode mode_;
  Frame shown_;
  bool valid_ = false;
  bool pen_known_ = false;
  Cell pen_;
};

// Sets the terminal up for drawing and back.
inline constexpr const char* enter_sequence = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";
inline constexpr const char* leave_sequence =
    "\x1b[0m\x1b[?2026l\x1b[0 q\x1b[?7h\x1b[?25h\x1b[?1049l";

}  // namespace terminal
