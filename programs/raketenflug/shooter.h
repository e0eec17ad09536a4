#pragma once
// The shooter's program object: the state block shared with the interrupt handlers, the
// object table, and every step of the game as a member function. The steps live in four
// files by subject: frame.cpp (ticks, keys, sound), screen.cpp (sprites, text, title),
// play.cpp (objects, formation, collisions) and flow.cpp (screens, record, demo).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "pc/machine.h"
#include "raketenflug/sprites.h"

namespace raketenflug {

// Time. The tick runs at 1 193 182 / 1310 = 910.8 Hz; a main-loop pass lasts a quarter of a
// millisecond (about 4000 passes a second); the countdown loops of the title, the
// instruction page and the demo initials take one step each of these lengths.
inline constexpr std::uint16_t fast_tick_divisor = 1310;
inline constexpr pc::Ticks main_loop_pass = pc::ticks_from_us(250);
inline constexpr pc::Ticks title_countdown_step = pc::ticks_from_us(4.5);
inline constexpr pc::Ticks instruction_countdown_step = pc::ticks_from_us(6.9);
inline constexpr pc::Ticks initials_countdown_step = pc::ticks_from_us(6.1);

// Watched keys: bits of held_keys and toggled_keys.
namespace key {
inline constexpr std::uint8_t left = 0x01;
inline constexpr std::uint8_t right = 0x02;
inline constexpr std::uint8_t up = 0x04;
inline constexpr std::uint8_t down = 0x08;
inline constexpr std::uint8_t space = 0x10;
inline constexpr std::uint8_t scroll_lock = 0x20;  // toggled: pause
inline constexpr std::uint8_t q = 0x40;            // toggled: sound off
inline constexpr std::uint8_t esc = 0x80;
}  // namespace key

struct WatchedKey {
  std::uint8_t scan;
  std::uint8_t bit;
};
inline constexpr WatchedKey watched_keys[] = {
    {0x4B, key::left},  {0x4D, key::right},       {0x48, key::up}, {0x50, key::down},
    {0x39, key::space}, {0x46, key::scroll_lock}, {0x10, key::q},  {0x01, key::esc},
};

enum class Sound : std::uint8_t {
  fire,
  clink,
  march,
  enemy_explosion,
  ufo_hum,
  ufo_explosion,
  rocket_explosion,
  bump,
  initial,
  bonus,
  record,
  game_over,
  whoosh,
};
// A sound list: passes, then notes of (ticks, 0, divisor low, divisor high), ended by 0.
std::span<const std::uint8_t> sound_list(Sound sound);

// The seven tick timers, decremented by the tick handler without lower limit.
struct Timers {
  std::int16_t rocket = 0;
  std::int16_t sweep = 0;
  std::int16_t shot = 0;
  std::int16_t bomb = 0;
  std::int16_t drop = 0;
  std::int16_t ufo = 0;
  std::int16_t note = 0;
};

// The state block: zeroed at program start and at every game start.
struct State {
  // Frame.
  std::uint8_t tick_divider = 0;
  std::uint8_t held_keys = 0;
  std::uint8_t toggled_keys = 0;
  std::uint8_t sound_playing = 0;
  Sound sound_id = Sound::fire;  // the list the two positions below point into
  std::uint16_t sound_start = 0;
  std::uint16_t sound_next = 0;
  std::uint8_t sound_repeats = 0;
  Timers timers;
  // Play.
  std::uint8_t hold_play = 0;
  std::uint16_t start_delay = 0;
  std::uint16_t score = 0;
  std::uint16_t bonus_count = 0;
  std::uint16_t sweep_interval = 0;
  std::uint8_t sweep_next = 0;  // enemy slot 0-44
  std::int8_t sweep_slot = 0;
  std::uint8_t move_flags = 0;
  std::uint8_t edge_flags = 0;
  std::uint8_t down_sweeps = 0;
  std::uint8_t wave = 0;
  std::uint8_t descent_depth = 0;
  std::uint8_t enemies_left = 0;
  std::uint8_t bombs_flying = 0;
  std::uint8_t explosion_head = 0;  // object index; 0 (the rocket) for none
  std::uint8_t explosion_tail = 0;
  // Demo autopilot.
  std::uint8_t pilot_entry_keys = 0;  // 0 while no side is chosen
  std::uint8_t pilot_entry_column = 0;
  std::uint8_t pilot_aim = 0;
  std::uint8_t pilot_retarget = 0;
  std::uint8_t pilot_target = 0;  // enemy slot
  std::int8_t pilot_step = 0;
  std::uint8_t pilot_fallback = 0;
};
static_assert(sizeof(State) <= 64);

namespace move {
inline constexpr std::uint8_t right = 0x01;
inline constexpr std::uint8_t left = 0x02;
inline constexpr std::uint8_t down = 0x04;
inline constexpr std::uint8_t first_descent = 0x80;
}  // namespace move
namespace edge {
inline constexpr std::uint8_t right = 0x01;
inline constexpr std::uint8_t left = 0x02;
inline constexpr std::uint8_t line164 = 0x04;
inline constexpr std::uint8_t line182 = 0x08;
}  // namespace edge

enum class Kind : std::uint8_t {
  none = 0,
  rocket = 1,
  shot = 2,
  enemy = 3,
  bomb = 4,
  ufo = 5,
  tower = 6
};
namespace flag {
inline constexpr std::uint8_t active = 0x01;
inline constexpr std::uint8_t hit = 0x02;
inline constexpr std::uint8_t front = 0x04;
}  // namespace flag

struct Object {
  Kind kind = Kind::none;
  std::uint8_t anim_period = 3;
  std::uint8_t flags = 0;
  std::int8_t direction = 0;  // ufo: +1 right, -1 left
  int y = 0;                  // top line
  int x = 0;                  // byte column
  SpriteId sprite = SpriteId::rocket_a;
  std::uint8_t anim_count = 3;
  std::uint16_t points = 0;
  std::uint16_t timer = 0;    // enemy: passes to the next explosion step; ufo: spawn countdown
  std::uint16_t aux = 0;      // rocket: position before the step; shot: autofire countdown;
                              // ufo: explosion steps left
  std::uint8_t aux_byte = 0;  // rocket: reserve; shot: Space at the last look; ufo: half rate
  std::int8_t blink = 0;      // explosion steps left
  int link = 0;               // enemy: next in the explosion list; rocket: next icon x (pixels)
};

// The object table in its fixed search order.
inline constexpr int rocket_index = 0;
inline constexpr int shot_index = 1;
inline constexpr int first_enemy = 2;
inline constexpr int enemy_count = 45;
inline constexpr int first_bomb = first_enemy + enemy_count;
inline constexpr int bomb_count = 3;
inline constexpr int ufo_index = first_bomb + bomb_count;
inline constexpr int first_tower = ufo_index + 1;
inline constexpr int tower_count = 5;
inline constexpr int object_count = first_tower + tower_count;

struct Level {
  int rockets;
  int rocket_interval;
  int bomb_interval;
  int bomb_mask;
  int shot_interval;
  int fastest_sweep;
};
inline constexpr Level levels[5] = {
    {3, 15, 8, 1, 3, 2},   {3, 25, 10, 3, 7, 3},    {3, 29, 14, 15, 7, 5},
    {4, 31, 20, 31, 7, 8}, {5, 32, 30, 255, 7, 11},
};

struct HitPoint {
  int y;
  int x;  // byte column
};

// A text on the screen: colour, text row and column, characters (13 and 10 act).
struct Text {
  std::uint8_t colour;
  int row;
  int column;
  std::string_view chars;
};

struct TypedKey {
  bool interrupted = false;  // Ctrl-C
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
};

enum class PassResult { go_on, game_over, abandoned, program_end };

class Shooter {
 public:
  explicit Shooter(pc::Machine& machine);

  // ---- Frame: ticks, keys, sound (frame.cpp) ----
  void start_up();
  [[noreturn]] void exit_program();
  // Puts back what start_up changed without touching the PC's clock (for unwinding).
  void restore_quietly();
  void tick_handler();
  void keyboard_handler();
  void start_sound(Sound sound);
  void start_sound_if_idle(Sound sound);
  void play_sound_and_wait(Sound sound);
  std::uint16_t random();
  std::uint16_t random_range(std::uint16_t low, std::uint16_t high);
  std::optional<TypedKey> poll_key();
  TypedKey wait_key(std::optional<std::uint8_t> wanted = std::nullopt);
  void flush_keys();
  void set_note_divisor(std::uint16_t divisor);
  // Lets time pass until the next tick (a waiting loop's round).
  void await_tick();
  void busy_wait(int count, pc::Ticks step);
  void zero_state() { s = State{}; }

  // ---- Screen: sprites, text, title (screen.cpp) ----
  std::uint8_t screen_byte(int y, int x) const;
  void set_screen_byte(int y, int x, std::uint8_t value);
  std::uint8_t screen_at(std::uint16_t address) const;
  void set_screen_at(std::uint16_t address, std::uint8_t value);
  void draw_sprite(SpriteId id, int y, int x);
  void erase_sprite(SpriteId id, int y, int x);
  void erase_rect(int height, int width, int y, int x);
  void recolour(int height, int width, int y, int x, int from, int to);
  void recolour(SpriteId id, int y, int x, int from, int to);
  std::optional<HitPoint> step_up(SpriteId id, int y, int x);
  std::optional<HitPoint> step_down(SpriteId id, int y, int x);
  std::optional<HitPoint> step_left(SpriteId id, int y, int x);
  std::optional<HitPoint> step_right(SpriteId id, int y, int x);
  void draw_number(std::uint32_t value, int px, int py);
  void print_text(const Text& text);
  void erase_text(const Text& text);
  void blink_text(const Text& text, int count, Sound sound);
  void draw_char(int px, int py, std::uint8_t ch, std::uint8_t colour);
  void set_background(int colour);
  void set_palette(int palette);
  void set_scheme(int n);
  void use_monochrome_sprites();
  void clear_screen();
  std::optional<TypedKey> show_title();

  // ---- Play: objects, formation, collisions (play.cpp) ----
  void start_game();
  PassResult play_pass();
  int find_object_at(HitPoint point, int mover) const;  // object index, or -1
  Kind kind_at(HitPoint point, int mover) const;
  void destroy_rocket();
  void destroy_enemy(int index);
  void hit_ufo();
  void remove_shot();
  void remove_bomb(int index);
  void remove_all_towers();
  void add_score(int points);
  void add_reserve_rocket();
  void advance_frame(Object& o);
  void next_frame(Object& o) { o.sprite = sprites[o.sprite].next; }
  void new_wave();
  bool launch_rocket();   // false: no rocket left
  bool formation_step();  // true: the enemies have invaded
  bool invasion();        // runs the invasion; always ends the game
  void rocket_step();
  void rocket_explosion_step();
  void fire_control();
  void fire();
  void shot_step();
  void enemy_step();
  void bomb_drop(const Object& enemy);
  void bomb_step();
  void ufo_spawn_countdown();
  void ufo_step();
  void explosion_step();
  void finish_explosion(int index, int previous);
  void recompute_hold();
  void hold_update();
  void handle_rocket_hit(HitPoint point);
  void handle_shot_hit(HitPoint point);
  void handle_enemy_hit(int index, HitPoint point);
  void handle_bomb_hit(int index, HitPoint point);
  void handle_ufo_hit(HitPoint point);
  Object& rocket() { return objects[rocket_index]; }
  Object& shot() { return objects[shot_index]; }
  Object& ufo() { return objects[ufo_index]; }
  Object& enemy(int slot) { return objects[static_cast<std::size_t>(first_enemy + slot)]; }

  // ---- Flow: screens, record, demo (flow.cpp) ----
  void run_shooter();
  void monitor_question();
  // Returns false when the program is to end.
  bool title_cycle();
  void end_of_game();
  void show_record();
  void show_initials();
  void enter_initials();
  void type_demo_initials();
  void run_autopilot();
  void choose_level(int number);

  pc::Machine& machine;
  SpriteSet sprites;
  State s;
  std::array<Object, object_count> objects{};
  Level level = levels[2];
  int level_number = 3;
  // Kept for the whole run.
  bool colour_monitor = false;
  std::uint8_t games_started = 0;
  bool demo_mode = false;
  std::uint16_t record = 0;
  std::array<std::uint8_t, 3> record_initials{' ', ' ', ' '};
  std::uint16_t random_state = 0;
  std::uint16_t random_seed = 0;
  std::uint16_t reseed_counter = 1;
  // What start_up replaced.
  pc::InterruptHandler saved_keyboard;
  pc::InterruptHandler saved_timer;
  bool installed = false;
  std::uint8_t colour_of_bonus_texts = 2;

 private:
  void print_chars(const Text& text, bool erase);
  std::optional<HitPoint> test_byte(int y, int x, std::optional<HitPoint> hit) const;
};

// Keeps the PC's timer, vectors and speaker as the program found them on every way out.
class HardwareGuard {
 public:
  explicit HardwareGuard(Shooter& shooter) : shooter_(shooter) {}
  ~HardwareGuard() { shooter_.restore_quietly(); }
  HardwareGuard(const HardwareGuard&) = delete;
  HardwareGuard& operator=(const HardwareGuard&) = delete;

 private:
  Shooter& shooter_;
};

}  // namespace raketenflug
