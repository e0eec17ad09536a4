#include "frontends/web/keymap.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

struct Case {
  std::string_view code, key;
  web::Modifiers mods;
  std::uint8_t scan;
  std::optional<std::uint8_t> ch;
};

constexpr web::Modifiers none{};
constexpr web::Modifiers shift{.shift = true};
constexpr web::Modifiers ctrl{.ctrl = true};
constexpr web::Modifiers alt{.alt = true};
// Alt Gr as Windows reports it: Ctrl and Alt held, and AltGraph.
constexpr web::Modifiers alt_gr{.ctrl = true, .alt = true, .alt_gr = true};

// The German layout where it differs from the US places: the key's place gives the scan
// code, the typed text the character.
constexpr Case cases[] = {
    {"Digit1", "1", none, 2, '1'},
    {"KeyZ", "y", none, 44, 'y'},
    {"KeyY", "Z", shift, 21, 'Z'},
    {"Quote", "\u00e4", none, 40, 132},
    {"Semicolon", "\u00f6", none, 39, 148},
    {"BracketLeft", "\u00fc", none, 26, 129},
    {"Quote", "\u00c4", shift, 40, 142},
    {"Minus", "\u00df", none, 12, 225},
    {"Space", " ", none, 57, ' '},
    {"Enter", "Enter", none, 28, 13},
    {"NumpadEnter", "Enter", none, 28, 13},
    {"Escape", "Escape", none, 1, 27},
    {"Backspace", "Backspace", none, 14, 8},
    {"Tab", "Tab", none, 15, 9},
    {"Tab", "Tab", shift, 15, 0},
    {"ArrowUp", "ArrowUp", none, 72, 0},
    {"ArrowLeft", "ArrowLeft", none, 75, 0},
    {"F1", "F1", none, 59, 0},
    {"F10", "F10", none, 68, 0},
    {"Numpad7", "7", none, 71, '7'},
    {"Numpad7", "Home", none, 71, 0},
    {"ShiftLeft", "Shift", shift, 42, 0},
    {"ScrollLock", "ScrollLock", none, 70, 0},
    {"KeyC", "c", ctrl, 46, 3},
    {"KeyY", "z", ctrl, 21, 26},  // German Ctrl+Z: the letter counts, not the place
    {"KeyQ", "@", alt_gr, 16, '@'},
    {"Minus", "\\", alt_gr, 12, '\\'},
    {"KeyX", "x", alt, 45, 0},
    {"Quote", "Dead", none, 40, std::nullopt},
    {"KeyE", "\u20ac", alt_gr, 18, std::nullopt},  // the euro sign: not in code page 437
};

TEST(WebKeymap, KeysBecomeScanCodesAndCodePage437) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + std::string(c.key));
    EXPECT_EQ(web::scan_for_code(c.code), c.scan);
    EXPECT_EQ(web::char_for_key(c.code, c.key, c.mods), c.ch);
  }
}

TEST(WebKeymap, KeysThePcDoesNotHaveStayWithTheBrowser) {
  for (std::string_view code : {"F11", "F12", "MetaLeft", "AudioVolumeUp", ""})
    EXPECT_EQ(web::scan_for_code(code), 0) << code;
}

}  // namespace
