#pragma once
// State of the sound services: the one queue of tones and notes, and the music-string
// settings.

#include <cstdint>
#include <deque>

#include "pc/time.h"

namespace runtime {

enum class Articulation { normal, legato, staccato };

// What a music string can change; later strings go on from here.
struct MusicSettings {
  int octave = 4;
  int length = 4;   // default note length: 4 is a quarter note
  int tempo = 120;  // quarter notes a minute
  Articulation articulation = Articulation::normal;
  bool background = false;  // MB: queue and go on; MF (false): wait for the last note
};

struct SoundState {
  pc::Ticks queue_end = 0;            // when the last queued tone ends
  std::deque<pc::Ticks> queued_ends;  // end times of queued notes and tones, oldest first
  MusicSettings music;
};

}  // namespace runtime
