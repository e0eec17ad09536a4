#include "runtime/music.h"

#include <cmath>
#include <optional>

#include "pc/speaker.h"
#include "runtime/command_reader.h"
#include "runtime/errors.h"

namespace runtime {

namespace {

constexpr int min_octave = 0;
constexpr int max_octave = 6;
constexpr int max_note_number = 84;  // N84 is the B of octave 6
constexpr int min_length = 1;
constexpr int max_length = 64;
constexpr int min_tempo = 32;
constexpr int max_tempo = 255;
constexpr int max_dots = 8;

// Semitones above C of the note letters A to G.
constexpr int letter_semitone[7] = {9, 11, 0, 2, 4, 5, 7};

// Length of a note of length `length` (4 = quarter) with `dots`, in timer ticks.
pc::Ticks note_ticks(const MusicSettings& s, long length, int dots) {
  const double seconds =
      (4.0 / static_cast<double>(length)) * (60.0 / s.tempo) * std::pow(1.5, dots);
  return static_cast<pc::Ticks>(std::llround(seconds * pc::pit_input_hz));
}

double sounding_fraction(Articulation a) {
  switch (a) {
    case Articulation::legato:
      return 1.0;
    case Articulation::staccato:
      return 3.0 / 4.0;
    case Articulation::normal:
      break;
  }
  return 7.0 / 8.0;
}

MusicTone note(const MusicSettings& s, double hz, long length, int dots) {
  const pc::Ticks total = note_ticks(s, length, dots);
  const auto sounding = static_cast<pc::Ticks>(
      std::llround(static_cast<double>(total) * sounding_fraction(s.articulation)));
  return {hz, sounding, total - sounding, s.background};
}

MusicTone rest(const MusicSettings& s, long length, int dots) {
  return {pc::silence_hz, note_ticks(s, length, dots), 0, s.background};
}

}  // namespace

double note_hz(int octave, int semitone) {
  return 440.0 * std::pow(2.0, (octave - 3) + (semitone - 9) / 12.0);
}

MusicResult parse_music(std::string_view music, const MusicSettings& settings) {
  MusicResult result{{}, settings};
  MusicSettings& s = result.settings;
  CommandReader in(music, "play");
  for (;;) {
    in.skip_separators();
    if (in.done()) break;
    const char command = in.next();
    switch (command) {
      case 'A':
      case 'B':
      case 'C':
      case 'D':
      case 'E':
      case 'F':
      case 'G': {
        int semitone = letter_semitone[command - 'A'];
        const char accidental = in.peek();
        if (accidental == '#' || accidental == '+') {
          ++semitone;
          in.next();
        } else if (accidental == '-') {
          --semitone;
          in.next();
        }
        const long length = in.number().value_or(s.length);
        if (length < min_length || length > max_length) in.bad();
        const int dots = in.dots(max_dots);
        result.tones.push_back(note(s, note_hz(s.octave, semitone), length, dots));
        break;
      }
      case 'N': {
        const long n = in.number_in(0, max_note_number);
        const int dots = in.dots(max_dots);
        if (n == 0) {
          result.tones.push_back(rest(s, s.length, dots));
        } else {
          const int index = static_cast<int>(n - 1);
          result.tones.push_back(note(s, note_hz(index / 12, index % 12), s.length, dots));
        }
        break;
      }
      case 'O':
        s.octave = static_cast<int>(in.number_in(min_octave, max_octave));
        break;
      case '<':
        if (s.octave > min_octave) --s.octave;
        break;
      case '>':
        if (s.octave < max_octave) ++s.octave;
        break;
      case 'L':
        s.length = static_cast<int>(in.number_in(min_length, max_length));
        break;
      case 'T':
        s.tempo = static_cast<int>(in.number_in(min_tempo, max_tempo));
        break;
      case 'P': {
        const long length = in.number_in(min_length, max_length);
        const int dots = in.dots(max_dots);
        result.tones.push_back(rest(s, length, dots));
        break;
      }
      case 'M': {
        switch (in.done() ? '\0' : in.next()) {
          case 'F':
            s.background = false;
            break;
          case 'B':
            s.background = true;
            break;
          case 'N':
            s.articulation = Articulation::normal;
            break;
          case 'L':
            s.articulation = Articulation::legato;
            break;
          case 'S':
            s.articulation = Articulation::staccato;
            break;
          default:
            in.bad();
        }
        break;
      }
      default:
        in.bad();
    }
  }
  return result;
}

}  // namespace runtime
