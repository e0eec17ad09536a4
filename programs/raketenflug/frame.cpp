// Frame: start-up and exit, the tick and keyboard handlers, the sound sequencer, the
// random generator and the typed keys.

#include <limits>

#include "raketenflug/shooter.h"

namespace raketenflug {

namespace {

// Ties the game to the PC's timer, keyboard and speaker. start_up saves the system's interrupt
// handlers and puts tick_handler and keyboard_handler in their place; exit_program or
// restore_quietly gives them back, with the installed flag recording whether that is still due.
// The tick handler counts the game's timers down and steps through the byte list of the sound that
// start_sound chose, both kept in the shared state s. Game code that waits idles tick by tick and
// watches that state change. The random generator and the typed-key helpers stand beside this
// machinery.
constexpr std::uint16_t port_pit0 = pc::port_timer_channel0;
constexpr std::uint16_t port_pit2 = pc::port_timer_channel2;
constexpr std::uint16_t port_pit_control = pc::port_timer_control;
constexpr std::uint8_t pit0_square_wave = 0x36;  // channel 0, low then high byte, mode 3
constexpr std::uint8_t pit2_square_wave = 0xB6;  // channel 2, low then high byte, mode 3
constexpr std::uint16_t silent_divisor = 4;      // far above hearing
constexpr std::uint8_t speaker_on = pc::speaker_gate_bit | pc::speaker_data_bit;
constexpr std::uint8_t end_of_interrupt = 0x20;
// The saved timer handler runs once in this many ticks, so changing the number without
// fast_tick_divisor would alter the speed of the time of day.
constexpr std::uint8_t ticks_per_system_tick = 50;

struct Note {
  // Must not be 0: in the packed list a zero in this place marks the end.
  std::uint8_t ticks;
  // The timer's input clock of about 1.19 MHz is divided by this, so larger numbers sound lower:
  // 3000 gives roughly 398 Hz.
  std::uint16_t divisor;
};

// A sound list as bytes: passes, then (ticks, 0, divisor low, divisor high) per note, then 0.
template <std::size_t N>
consteval std::array<std::uint8_t, 2 + 4 * N> sound(std::uint8_t passes, const Note (&notes)[N]) {
  // A list of one note {2, 8500} with 2 passes becomes the six bytes 2, 2, 0, 0x34, 0x21, 0, since
  // 8500 is 0x2134. The first note therefore starts at index 1 and each further one 4 bytes on.
  std::array<std::uint8_t, 2 + 4 * N> bytes{};
  bytes[0] = passes;
  for (std::size_t k = 0; k < N; ++k) {
    bytes[1 + 4 * k] = notes[k].ticks;
    bytes[2 + 4 * k] = 0;
    bytes[3 + 4 * k] = static_cast<std::uint8_t>(notes[k].divisor & 0xFF);
    bytes[4 + 4 * k] = static_cast<std::uint8_t>(notes[k].divisor >> 8);
  }
  bytes[1 + 4 * N] = 0;
  return bytes;
}

// Durations in ticks, tones as divisors; divisor 10 is an inaudible rest.
constexpr auto fire_sound = sound(1, {{5, 1000},
                                      {6, 1250},
                                      {7, 1500},
                                      {8, 1750},
                                      {9, 2000},
                                      {10, 2250},
                                      {11, 2500},
                                      {12, 2750},
                                      {13, 3000},
                                      {14, 3500}});
constexpr auto clink_sound = sound(5, {{2, 3900}, {2, 1000}, {2, 1500}});
constexpr auto march_sound = sound(2, {{2, 8500}});
constexpr auto enemy_explosion_sound =
    sound(1, {{3, 1800}, {2, 1535}, {3, 1279}, {2, 1023}, {3, 767}, {2, 511}, {3, 255}});
// One pass lasts 30 + 45 + 30 + 20 = 125 ticks, of which the first 30 are a rest, so each hum is
// preceded by a pause.
constexpr auto ufo_hum_sound = sound(2, {{30, 10}, {45, 1900}, {30, 1400}, {20, 1200}});
constexpr auto ufo_explosion_sound = sound(2, {{5, 1670}, {8, 1400}, {16, 1120}});
constexpr auto rocket_explosion_sound = sound(2, {{3, 2550},
                                                  {4, 2650},
                                                  {5, 2750},
                                                  {6, 2850},
                                                  {7, 2950},
                                                  {8, 3000},
                                                  {9, 3100},
                                                  {10, 3200},
                                                  {11, 3300},
                                                  {12, 3400},
                                                  {13, 3500},
                                                  {14, 3600}});
constexpr auto bump_sound = sound(3, {{3, 5500}, {2, 4500}, {1, 4000}, {1, 3500}});
constexpr auto initial_sound = sound(2, {{50, 2000}, {25, 1800}, {10, 1500}, {5, 1200}, {2, 1100}});
constexpr auto bonus_sound = sound(1, {{10, 3000},
                                       {15, 2000},
                                       {18, 1200},
                                       {20, 1500},
                                       {18, 2000},
                                       {3, 2000},
                                       {6, 1200},
                                       {10, 1500},
                                       {3, 2000}});
// The rests keep the two equal tones apart; without them they would run together into one tone of
// 50 ticks.
constexpr auto record_sound = sound(1, {{25, 1700}, {10, 10}, {25, 1700}, {10, 10}});
constexpr auto game_over_sound = sound(1, {{100, 3000}, {10, 10}, {120, 4800}, {10, 10}});
constexpr auto whoosh_sound = sound(1, {{1, 800},
                                        {2, 900},
                                        {3, 1000},
                                        {4, 1100},
                                        {5, 1200},
                                        {6, 1400},
                                        {7, 1600},
                                        {8, 1800},
                                        {9, 2000},
                                        {10, 2200},
                                        {12, 3000},
                                        {14, 3500},
                                        {20, 4000}});

// A count passes through 0 on a single tick and then goes negative, so a test for exactly 0
// succeeds once per count, which the note sequencer relies on.
void decrement(std::int16_t& timer) {
  // Timers run on below zero; they stop at the bottom of their range instead of wrapping
  // round to a large positive count.
  if (timer > std::numeric_limits<std::int16_t>::min()) --timer;
}

}  // namespace

// The arrays differ in length, hence the span. They have static storage, so the span stays valid
// after the return.
std::span<const std::uint8_t> sound_list(Sound sound) {
  switch (sound) {
    case Sound::fire:
      return fire_sound;
    case Sound::clink:
      return clink_sound;
    case Sound::march:
      return march_sound;
    case Sound::enemy_explosion:
      return enemy_explosion_sound;
    case Sound::ufo_hum:
      return ufo_hum_sound;
    case Sound::ufo_explosion:
      return ufo_explosion_sound;
    case Sound::rocket_explosion:
      return rocket_explosion_sound;
    case Sound::bump:
      return bump_sound;
    case Sound::initial:
      return initial_sound;
    case Sound::bonus:
      return bonus_sound;
    case Sound::record:
      return record_sound;
    case Sound::game_over:
      return game_over_sound;
    case Sound::whoosh:
      return whoosh_sound;
  }
  // Reached only by a value outside the enumerators; it gives the function a result on that path
  // too.
  return fire_sound;
}

// Gives each object slot its kind from its index. The tower and ufo tests come before the bomb
// test, which has no upper bound and would otherwise claim their slots; what no test claims stays
// an enemy.
Shooter::Shooter(pc::Machine& m) : machine(m) {
  constexpr Kind kinds[] = {Kind::rocket, Kind::shot};
  for (int i = 0; i < object_count; ++i) {
    Kind k = Kind::enemy;
    if (i < first_enemy)
      k = kinds[i];
    else if (i >= first_tower)
      k = Kind::tower;
    else if (i == ufo_index)
      k = Kind::ufo;
    else if (i >= first_bomb)
      k = Kind::bomb;
    objects[static_cast<std::size_t>(i)].kind = k;
    objects[static_cast<std::size_t>(i)].anim_period = 3;
  }
}

void Shooter::start_up() {
  zero_state();
  // Each old handler is saved before its vector is replaced, because the new handlers call it and
  // the exit paths put it back.
  saved_keyboard = machine.vector(pc::keyboard_vector);
  machine.set_vector(pc::keyboard_vector, [this] { keyboard_handler(); });
  saved_timer = machine.vector(pc::timer_vector);
  machine.set_vector(pc::timer_vector, [this] { tick_handler(); });
  installed = true;
  // The seed is the running count of timer channel 0, the first byte read taken as high.
  const std::uint8_t high = machine.in(port_pit0);
  const std::uint8_t low = machine.in(port_pit0);
  random_state = random_seed = static_cast<std::uint16_t>(high << 8 | low);
  reseed_counter = 1;
  // The control byte announces a low and a high byte, so the two writes after it must follow in
  // that order.
  machine.out(port_pit_control, pit0_square_wave);
  machine.out(port_pit0, static_cast<std::uint8_t>(fast_tick_divisor & 0xFF));
  machine.out(port_pit0, static_cast<std::uint8_t>(fast_tick_divisor >> 8));
  machine.out(port_pit_control, pit2_square_wave);
  set_note_divisor(silent_divisor);
  // The speaker stays connected from here on; silence is made by an inaudible divisor, not by
  // switching it off. The port's other bits are kept.
  machine.out(pc::port_system_control, machine.in(pc::port_system_control) | speaker_on);
  machine.video_bios().set_mode(pc::mode_graphics320_grey);
}

// Undoes start_up. The timer gets its normal rate back before its vector is restored, so the
// system's handler is not called at the fast rate.
void Shooter::exit_program() {
  machine.video_bios().set_mode(pc::mode_text80_grey);
  machine.set_vector(pc::keyboard_vector, saved_keyboard);
  machine.out(port_pit_control, pit0_square_wave);
  // A divisor written as 0 counts as 65536, the PC's standard rate of about 18.2 ticks a second.
  machine.out(port_pit0, 0);
  machine.out(port_pit0, 0);
  machine.set_vector(pc::timer_vector, saved_timer);
  machine.out(pc::port_system_control,
              static_cast<std::uint8_t>(machine.in(pc::port_system_control) & ~speaker_on));
  // Cleared before terminating, so that a later restore_quietly returns at once.
  installed = false;
  machine.dos().terminate();
}

void Shooter::restore_quietly() {
  // Runs while the program unwinds: nothing here may let the clock (and the frontend) in.
  if (!installed) return;
  installed = false;
  machine.set_vector(pc::keyboard_vector, saved_keyboard);
  machine.set_vector(pc::timer_vector, saved_timer);
  machine.timer().load(0, 0, machine.now());
  machine.speaker().drive(machine.now(), std::nullopt);
}

// Sets the speaker's pitch. Channel 2 expects the low byte first: 3000, which is 0x0BB8, goes out
// as 0xB8 and then 0x0B.
void Shooter::set_note_divisor(std::uint16_t divisor) {
  machine.out(port_pit2, static_cast<std::uint8_t>(divisor & 0xFF));
  machine.out(port_pit2, static_cast<std::uint8_t>(divisor >> 8));
}

// Runs on each fast timer interrupt: it counts the timers down, moves the sound on when its note
// has run out, then passes the tick to the system or acknowledges it.
void Shooter::tick_handler() {
  Timers& t = s.timers;
  for (std::int16_t* timer : {&t.rocket, &t.sweep, &t.shot, &t.bomb, &t.drop, &t.ufo, &t.note})
    decrement(*timer);
  if (t.note == 0 && s.sound_playing) {
    const auto list = sound_list(s.sound_id);
    // Loads the note at sound_next and moves the index to the following one. The byte at offset 1
    // is skipped, as it is always 0.
    auto play_note = [&] {
      const std::size_t at = s.sound_next;
      t.note = list[at];
      set_note_divisor(static_cast<std::uint16_t>(list[at + 2] | list[at + 3] << 8));
      s.sound_next = static_cast<std::uint16_t>(at + 4);
    };
    // A zero here ends the pass. With 2 repeats the first end lowers the count to 1 and starts
    // again at sound_start; the second lowers it to 0 and silences the speaker.
    if (list[s.sound_next] != 0) {
      play_note();
    } else if (--s.sound_repeats != 0) {
      s.sound_next = s.sound_start;
      play_note();
    } else {
      set_note_divisor(silent_divisor);
      s.sound_playing = 0;
    }
  }
  if (--s.tick_divider == 0) {
    s.tick_divider = ticks_per_system_tick;
    if (saved_timer) saved_timer();  // keeps the time of day and acknowledges the interrupt
  } else {
    // On the ticks the saved handler does not see, the interrupt controller must be told here, or
    // it would hold back further timer interrupts.
    machine.out(pc::port_pic_command, end_of_interrupt);
  }
}

// Keeps two views of the watched keys: held_keys follows press and release, while toggled_keys
// flips on each press code and ignores releases.
void Shooter::keyboard_handler() {
  const std::uint8_t code = machine.in(pc::port_keyboard_data);
  const bool released = (code & pc::scan_release_bit) != 0;
  const std::uint8_t scan = code & 0x7F;
  for (const WatchedKey& k : watched_keys) {
    if (k.scan != scan) continue;
    if (released) {
      s.held_keys = static_cast<std::uint8_t>(s.held_keys & ~k.bit);
    } else {
      s.held_keys |= k.bit;
      s.toggled_keys ^= k.bit;
    }
  }
  if (saved_keyboard) saved_keyboard();  // typed characters reach the keyboard buffer
}

// Replaces whatever is playing. While the Q toggle is set nothing new starts, but a sound already
// running plays to its end.
void Shooter::start_sound(Sound sound) {
  if (s.toggled_keys & key::q) return;
  s.sound_repeats = sound_list(sound)[0];
  s.sound_id = sound;
  s.sound_start = s.sound_next = 1;
  // The next tick brings this to 0, which makes the tick handler load the first note.
  s.timers.note = 1;
  s.sound_playing = 1;
}

void Shooter::start_sound_if_idle(Sound sound) {
  if (!s.sound_playing) start_sound(sound);
}

void Shooter::play_sound_and_wait(Sound sound) {
  // If the Q toggle suppresses the sound, the wait lasts only as long as an earlier sound is still
  // playing.
  start_sound(sound);
  while (s.sound_playing) await_tick();
}

// Multiplies the state by 5 modulo 65536 and swaps the two bytes: state 1 gives 5, then 0x0500, so
// 1280; the next call gives 25.
std::uint16_t Shooter::random() {
  const auto times5 = static_cast<std::uint16_t>(random_state * 5u);
  std::uint16_t value = static_cast<std::uint16_t>(times5 << 8 | times5 >> 8);
  // Only a state of 0 leads here, since multiplying by the odd 5 loses nothing in 16 bits. Left
  // alone, 0 would repeat forever; the counter supplies a new start, 2 the first time.
  if (value == 0) {
    ++reseed_counter;
    value = reseed_counter;
    random_seed = reseed_counter;
  }
  random_state = value;
  return value;
}

// Both ends are included: for 10 to 15 the span is 6, and a random value of 1280 leaves 2, giving
// 12. The span must not come to 0, as it would for 0 to 65535.
std::uint16_t Shooter::random_range(std::uint16_t low, std::uint16_t high) {
  const auto span = static_cast<std::uint16_t>(high - low + 1);
  return static_cast<std::uint16_t>(random() % span + low);
}

// Takes one key out of the buffer without waiting, or returns nothing if it is empty. Ctrl-C is
// only flagged; the caller decides whether it ends anything.
std::optional<TypedKey> Shooter::poll_key() {
  machine.charge(pc::bios_call_cost);
  const auto k = machine.keyboard_buffer().pop();
  if (!k) return std::nullopt;
  return TypedKey{k->ascii == pc::ctrl_c, k->ascii, k->scan};
}

TypedKey Shooter::wait_key(std::optional<std::uint8_t> wanted) {
  for (;;) {
    if (const auto k = poll_key()) {
      // Ctrl-C gets through even when a particular key is wanted; other unwanted keys are taken
      // from the buffer and lost.
      if (k->interrupted || !wanted || k->ch == *wanted) return *k;
    } else {
      await_tick();
    }
  }
}

// Discards a waiting Ctrl-C like any other key.
void Shooter::flush_keys() {
  while (poll_key()) {
  }
}

void Shooter::await_tick() {
  // The period is read afresh on each call, so the wait follows whatever rate channel 0 is set to.
  machine.idle(machine.now() + machine.timer().period(0));
}

// Waits for count times step, standing for a countdown loop whose single pass costs step.
void Shooter::busy_wait(int count, pc::Ticks step) {
  machine.wait(static_cast<pc::Ticks>(count) * step);
}

}  // namespace raketenflug
