#pragma once
// The music-string interpreter: a pure function from a string and the current settings to
// the tones to play and the settings that follow.

#include <cstddef>
#include <string_view>
#include <vector>

#include "pc/time.h"
#include "runtime/sound_state.h"

namespace runtime {

// Background mode holds at most this many unfinished notes; a further one waits for room.
inline constexpr std::size_t max_waiting_notes = 32;

// One note or rest: `hz` for `sounding` ticks, then silence for `rest` ticks. A rest (P, N0)
// has the silence frequency and no unsounded part.
struct MusicTone {
  double hz = 0.0;
  pc::Ticks sounding = 0;
  pc::Ticks rest = 0;
  bool background = false;  // the mode in force when the note was read
};

struct MusicResult {
  std::vector<MusicTone> tones;
  MusicSettings settings;
};

// Frequency of `semitone` (0 = C, 11 = B; -1 and 12 reach into the octaves around) in
// `octave`; octave 3 begins with middle C and its A is 440 Hz.
double note_hz(int octave, int semitone);

// Reads the whole string before anything is played: an unknown command or a number out of
// range throws Error(value_out_of_range, "play") and nothing is changed.
MusicResult parse_music(std::string_view music, const MusicSettings& settings);

}  // namespace runtime
