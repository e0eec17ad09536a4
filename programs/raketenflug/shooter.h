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

// Watched keys: bits of heldKeys and toggledKeys.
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
  enemyExplosion,
  ufoHum,
  ufoExplosion,
  rocketExplosion,
  bump,
  initial,
  bonus,
  record,
  gameOver,
  whoosh,
};
// A sound list: passes, then notes of (ticks, 0, divisor low, divisor high), ended by 0.
std::span<const std::uint8_t> soundList(Sound sound);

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
  std::uint8_t tickDivider = 0;
  std::uint8_t heldKeys = 0;
  std::uint8_t toggledKeys = 0;
  std::uint8_t soundPlaying = 0;
  Sound soundId = Sound::fire;  // the list the two positions below point into
  std::uint16_t soundStart = 0;
  std::uint16_t soundNext = 0;
  std::uint8_t soundRepeats = 0;
  Timers timers;
  // Play.
  std::uint8_t holdPlay = 0;
  std::uint16_t startDelay = 0;
  std::uint16_t score = 0;
  std::uint16_t bonusCount = 0;
  std::uint16_t sweepInterval = 0;
  std::uint8_t sweepNext = 0;  // enemy slot 0-44
  std::int8_t sweepSlot = 0;
  std::uint8_t moveFlags = 0;
  std::uint8_t edgeFlags = 0;
  std::uint8_t downSweeps = 0;
  std::uint8_t wave = 0;
  std::uint8_t descentDepth = 0;
  std::uint8_t enemiesLeft = 0;
  std::uint8_t bombsFlying = 0;
  std::uint8_t explosionHead = 0;  // object index; 0 (the rocket) for none
  std::uint8_t explosionTail = 0;
  // Demo autopilot.
  std::uint8_t pilotEntryKeys = 0;  // 0 while no side is chosen
  std::uint8_t pilotEntryColumn = 0;
  std::uint8_t pilotAim = 0;
  std::uint8_t pilotRetarget = 0;
  std::uint8_t pilotTarget = 0;  // enemy slot
  std::int8_t pilotStep = 0;
  std::uint8_t pilotFallback = 0;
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
  std::uint8_t animPeriod = 3;
  std::uint8_t flags = 0;
  std::int8_t direction = 0;  // ufo: +1 right, -1 left
  int y = 0;                  // top line
  int x = 0;                  // byte column
  SpriteId sprite = SpriteId::rocketA;
  std::uint8_t animCount = 3;
  std::uint16_t points = 0;
  std::uint16_t timer = 0;   // enemy: passes to the next explosion step; ufo: spawn countdown
  std::uint16_t aux = 0;     // rocket: position before the step; shot: autofire countdown;
                             // ufo: explosion steps left
  std::uint8_t auxByte = 0;  // rocket: reserve; shot: Space at the last look; ufo: half rate
  std::int8_t blink = 0;     // explosion steps left
  int link = 0;              // enemy: next in the explosion list; rocket: next icon x (pixels)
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
  int rocketInterval;
  int bombInterval;
  int bombMask;
  int shotInterval;
  int fastestSweep;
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

enum class PassResult { goOn, gameOver, abandoned, programEnd };

class Shooter {
 public:
  explicit Shooter(pc::Machine& machine);

  // ---- Frame: ticks, keys, sound (frame.cpp) ----
  void startUp();
  [[noreturn]] void exitProgram();
  // Puts back what startUp changed without touching the PC's clock (for unwinding).
  void restoreQuietly();
  void tickHandler();
  void keyboardHandler();
  void startSound(Sound sound);
  void startSoundIfIdle(Sound sound);
  void playSoundAndWait(Sound sound);
  std::uint16_t random();
  std::uint16_t randomRange(std::uint16_t low, std::uint16_t high);
  std::optional<TypedKey> pollKey();
  TypedKey waitKey(std::optional<std::uint8_t> wanted = std::nullopt);
  void flushKeys();
  void setNoteDivisor(std::uint16_t divisor);
  // Lets time pass until the next tick (a waiting loop's round).
  void awaitTick();
  void busyWait(int count, pc::Ticks step);
  void zeroState() { s = State{}; }

  // ---- Screen: sprites, text, title (screen.cpp) ----
  std::uint8_t screenByte(int y, int x) const;
  void setScreenByte(int y, int x, std::uint8_t value);
  std::uint8_t screenAt(std::uint16_t address) const;
  void setScreenAt(std::uint16_t address, std::uint8_t value);
  void drawSprite(SpriteId id, int y, int x);
  void eraseSprite(SpriteId id, int y, int x);
  void eraseRect(int height, int width, int y, int x);
  void recolour(int height, int width, int y, int x, int from, int to);
  void recolour(SpriteId id, int y, int x, int from, int to);
  std::optional<HitPoint> stepUp(SpriteId id, int y, int x);
  std::optional<HitPoint> stepDown(SpriteId id, int y, int x);
  std::optional<HitPoint> stepLeft(SpriteId id, int y, int x);
  std::optional<HitPoint> stepRight(SpriteId id, int y, int x);
  void drawNumber(std::uint32_t value, int px, int py);
  void printText(const Text& text);
  void eraseText(const Text& text);
  void blinkText(const Text& text, int count, Sound sound);
  void drawChar(int px, int py, std::uint8_t ch, std::uint8_t colour);
  void setBackground(int colour);
  void setPalette(int palette);
  void setScheme(int n);
  void useMonochromeSprites();
  void clearScreen();
  std::optional<TypedKey> showTitle();

  // ---- Play: objects, formation, collisions (play.cpp) ----
  void startGame();
  PassResult playPass();
  int findObjectAt(HitPoint point, int mover) const;  // object index, or -1
  Kind kindAt(HitPoint point, int mover) const;
  void destroyRocket();
  void destroyEnemy(int index);
  void hitUfo();
  void removeShot();
  void removeBomb(int index);
  void removeAllTowers();
  void addScore(int points);
  void addReserveRocket();
  void advanceFrame(Object& o);
  void nextFrame(Object& o) { o.sprite = sprites[o.sprite].next; }
  void newWave();
  bool launchRocket();   // false: no rocket left
  bool formationStep();  // true: the enemies have invaded
  bool invasion();       // runs the invasion; always ends the game
  void rocketStep();
  void rocketExplosionStep();
  void fireControl();
  void fire();
  void shotStep();
  void enemyStep();
  void bombDrop(const Object& enemy);
  void bombStep();
  void ufoSpawnCountdown();
  void ufoStep();
  void explosionStep();
  void finishExplosion(int index, int previous);
  void recomputeHold();
  void holdUpdate();
  void handleRocketHit(HitPoint point);
  void handleShotHit(HitPoint point);
  void handleEnemyHit(int index, HitPoint point);
  void handleBombHit(int index, HitPoint point);
  void handleUfoHit(HitPoint point);
  Object& rocket() { return objects[rocket_index]; }
  Object& shot() { return objects[shot_index]; }
  Object& ufo() { return objects[ufo_index]; }
  Object& enemy(int slot) { return objects[static_cast<std::size_t>(first_enemy + slot)]; }

  // ---- Flow: screens, record, demo (flow.cpp) ----
  void runShooter();
  void monitorQuestion();
  // Returns false when the program is to end.
  bool titleCycle();
  void endOfGame();
  void showRecord();
  void showInitials();
  void enterInitials();
  void typeDemoInitials();
  void runAutopilot();
  void chooseLevel(int number);

  pc::Machine& machine;
  SpriteSet sprites;
  State s;
  std::array<Object, object_count> objects{};
  Level level = levels[2];
  int levelNumber = 3;
  // Kept for the whole run.
  bool colourMonitor = false;
  std::uint8_t gamesStarted = 0;
  bool demoMode = false;
  std::uint16_t record = 0;
  std::array<std::uint8_t, 3> recordInitials{' ', ' ', ' '};
  std::uint16_t randomState = 0;
  std::uint16_t randomSeed = 0;
  std::uint16_t reseedCounter = 1;
  // What startUp replaced.
  pc::InterruptHandler savedKeyboard;
  pc::InterruptHandler savedTimer;
  bool installed = false;
  std::uint8_t colourOfBonusTexts = 2;

 private:
  void printChars(const Text& text, bool erase);
  std::optional<HitPoint> testByte(int y, int x, std::optional<HitPoint> hit) const;
};

// Keeps the PC's timer, vectors and speaker as the program found them on every way out.
class HardwareGuard {
 public:
  explicit HardwareGuard(Shooter& shooter) : shooter_(shooter) {}
  ~HardwareGuard() { shooter_.restoreQuietly(); }
  HardwareGuard(const HardwareGuard&) = delete;
  HardwareGuard& operator=(const HardwareGuard&) = delete;

 private:
  Shooter& shooter_;
};

}  // namespace raketenflug
