#include "music/klavier/klavier.h"

#include <array>
#include <string>
#include <string_view>

#include "runtime/runtime.h"

namespace klavier {

namespace {

struct PianoKey {
  unsigned char character;  // as the keyboard delivers it, letters in lower case
  std::string_view music;
};

// The German layout's rows: the lower letter row and the one above it, then the top
// letter row and the digit row. The umlauts and sharp s are code page 437.
constexpr std::array<PianoKey, 32> key_table = {{
    {'<', "o2l16g"},  {'a', "o2l16a-"}, {'y', "o2l16a"}, {'s', "o2l16a#"}, {'x', "o2l16b"},
    {'c', "o3l16c"},  {'f', "o3l16c#"}, {'v', "o3l16d"}, {'g', "o3l16d#"}, {'b', "o3l16e"},
    {'n', "o3l16f"},  {'j', "o3l16f#"}, {'m', "o3l16g"}, {'k', "o3l16g#"}, {',', "o3l16a"},
    {'l', "o3l16a#"}, {'.', "o3l16b"},  {'-', "o4l16c"}, {132, "o4l16c#"}, {142, "o4l16c#"},
    {'z', "o4l16d"},  {'7', "o4l16d#"}, {'u', "o4l16e"}, {'i', "o4l16f"},  {'9', "o4l16f#"},
    {'o', "o4l16g"},  {'0', "o4l16g#"}, {'p', "o4l16a"}, {225, "o4l16a#"}, {129, "o4l16b"},
    {154, "o4l16b"},  {'+', "o5l16c"},
}};

constexpr unsigned char esc = 27;

class Piano {
 public:
  explicit Piano(runtime::Runtime& rt) : rt_(rt) {}

  void run() {
    show_instructions();
    for (;;) {
      unsigned char ch = wait_for_character();
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<unsigned char>(ch + 32);
      play_key(ch);
      if (ch == esc) leave();
    }
  }

 private:
  void show_instructions() {
    rt_.cls();
    // The monochrome adapter has no 40-column mode: the 40-column texts stand in its 80.
    if (!rt_.monochrome_display()) rt_.width(40);
    rt_.cursor(false);
    rt_.locate(1, 1);
    rt_.print("                KLAVIER ");
    rt_.key_line(false);
    rt_.print();
    rt_.print("Die Tastenanordung aehnelt der einer");
    rt_.print("Klavier-Tastatur. Das Zeichen C ist");
    rt_.print("das mittlere 'c'.          <ESC> = Ende");
    rt_.locate(19, 1);
    rt_.print("                  7    9  0  \xE1    ");
    rt_.print("                 Z U  I  O  P  \x9A  +");
    rt_.print("   A S     F   G    J  K  L     \x8E");
    rt_.print("  < Y  X  C  V  B  N  M  ,  .  -");
  }

  // Polls until a key delivers a character (keys without one, like the cursor keys, too).
  unsigned char wait_for_character() {
    for (;;) {
      const std::string key = rt_.inkey();
      if (!key.empty()) return static_cast<unsigned char>(key[0]);
    }
  }

  void play_key(unsigned char ch) {
    for (const PianoKey& k : key_table) {
      if (k.character == ch) {
        rt_.play(k.music);
        return;
      }
    }
  }

  [[noreturn]] void leave() {
    rt_.width(80);
    rt_.cursor(true);
    rt_.run("spiele");
  }

  runtime::Runtime& rt_;
};

}  // namespace

void run(pc::Machine& machine) {
  runtime::Runtime rt(machine);
  Piano piano(rt);
  piano.run();
}

}  // namespace klavier
