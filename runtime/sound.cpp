// Tones, the beep and music strings. Tones and notes share one queue: the queue's end is
// where the next one starts, and the speaker timeline holds what is scheduled.

#include <algorithm>
#include <cmath>
#include <optional>

#include "runtime/music.h"
#include "runtime/runtime.h"

namespace runtime {

namespace {

constexpr double min_tone_hz = 37.0;
constexpr double max_tone_hz = 32767.0;
constexpr double max_tone_bios_ticks = 65535.0;
constexpr double beep_hz = 800.0;
constexpr pc::Ticks beep_length = pc::ticks_from_ms(250);

// Forgets the notes that have ended by `now`.
void forget_ended(SoundState& s, pc::Ticks now) {
  while (!s.queued_ends.empty() && s.queued_ends.front() <= now) s.queued_ends.pop_front();
}

// Tones already on the speaker (left by the program before this one) are not overlapped.
void follow_speaker(SoundState& s, const pc::Speaker& speaker) {
  if (speaker.end_index() == speaker.first_index()) return;
  const pc::Tone& last = speaker.at(speaker.end_index() - 1);
  if (last.end != pc::open_end) s.queue_end = std::max(s.queue_end, last.end);
}

}  // namespace

void Runtime::queue_tone(double hz, pc::Ticks duration) {
  const pc::Ticks start = std::max(m_.now(), sound_.queue_end);
  m_.speaker().schedule(start, start + duration, hz);
  sound_.queue_end = start + duration;
}

void Runtime::wait_for_queue_room() {
  forget_ended(sound_, m_.now());
  while (sound_.queued_ends.size() >= max_waiting_notes) {
    m_.wait_until(sound_.queued_ends.front());
    forget_ended(sound_, m_.now());
  }
}

void Runtime::start_tone(double hz, pc::Ticks duration) {
  follow_speaker(sound_, m_.speaker());
  if (sound_.music.background) {
    wait_for_queue_room();
  } else {
    m_.wait_until(sound_.queue_end);  // the tone before has to end first
  }
  queue_tone(hz, duration);
  sound_.queued_ends.push_back(sound_.queue_end);
}

void Runtime::sound(double hz, double bios_ticks) {
  statement();
  if (!(hz >= min_tone_hz && hz <= max_tone_hz))
    throw Error(ErrorCode::value_out_of_range, "sound");
  if (!(bios_ticks >= 0.0 && bios_ticks <= max_tone_bios_ticks))
    throw Error(ErrorCode::value_out_of_range, "sound");
  start_tone(hz, pc::ticks_from_bios_ticks(bios_ticks));
}

void Runtime::beep() {
  statement();
  start_tone(beep_hz, beep_length);
}

void Runtime::play(std::string_view music) {
  statement();
  const MusicResult parsed = parse_music(music, sound_.music);
  follow_speaker(sound_, m_.speaker());
  sound_.music = parsed.settings;
  std::optional<pc::Ticks> wait_end;  // the end of the last note read in wait mode
  for (const MusicTone& tone : parsed.tones) {
    if (tone.background) wait_for_queue_room();
    queue_tone(tone.hz, tone.sounding);
    if (tone.rest > 0) queue_tone(pc::silence_hz, tone.rest);
    sound_.queued_ends.push_back(sound_.queue_end);
    if (!tone.background) wait_end = sound_.queue_end;
  }
  if (wait_end) m_.wait_until(*wait_end);
}

int Runtime::notes_queued() {
  statement();
  forget_ended(sound_, m_.now());
  return static_cast<int>(sound_.queued_ends.size());
}

}  // namespace runtime
