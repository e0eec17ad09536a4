#include "frontends/web/keymap.h"

#include <utility>

#include "pc/cp437.h"

namespace web {

namespace {

// KeyboardEvent.code values to the PC's scan codes (the numeric keypad as with Num Lock off
// on the PC: the same codes as the cursor block).
constexpr std::pair<std::string_view, std::uint8_t> scan_table[] = {
    {"Escape", 1},
    {"Digit1", 2},
    {"Digit2", 3},
    {"Digit3", 4},
    {"Digit4", 5},
    {"Digit5", 6},
    {"Digit6", 7},
    {"Digit7", 8},
    {"Digit8", 9},
    {"Digit9", 10},
    {"Digit0", 11},
    {"Minus", 12},
    {"Equal", 13},
    {"Backspace", 14},
    {"Tab", 15},
    {"KeyQ", 16},
    {"KeyW", 17},
    {"KeyE", 18},
    {"KeyR", 19},
    {"KeyT", 20},
    {"KeyY", 21},
    {"KeyU", 22},
    {"KeyI", 23},
    {"KeyO", 24},
    {"KeyP", 25},
    {"BracketLeft", 26},
    {"BracketRight", 27},
    {"Enter", 28},
    {"ControlLeft", 29},
    {"KeyA", 30},
    {"KeyS", 31},
    {"KeyD", 32},
    {"KeyF", 33},
    {"KeyG", 34},
    {"KeyH", 35},
    {"KeyJ", 36},
    {"KeyK", 37},
    {"KeyL", 38},
    {"Semicolon", 39},
    {"Quote", 40},
    {"Backquote", 41},
    {"ShiftLeft", 42},
    {"Backslash", 43},
    {"KeyZ", 44},
    {"KeyX", 45},
    {"KeyC", 46},
    {"KeyV", 47},
    {"KeyB", 48},
    {"KeyN", 49},
    {"KeyM", 50},
    {"Comma", 51},
    {"Period", 52},
    {"Slash", 53},
    {"ShiftRight", 54},
    {"NumpadMultiply", 55},
    {"AltLeft", 56},
    {"Space", 57},
    {"CapsLock", 58},
    {"F1", 59},
    {"F2", 60},
    {"F3", 61},
    {"F4", 62},
    {"F5", 63},
    {"F6", 64},
    {"F7", 65},
    {"F8", 66},
    {"F9", 67},
    {"F10", 68},
    {"NumLock", 69},
    {"ScrollLock", 70},
    {"Numpad7", 71},
    {"Numpad8", 72},
    {"Numpad9", 73},
    {"NumpadSubtract", 74},
    {"Numpad4", 75},
    {"Numpad5", 76},
    {"Numpad6", 77},
    {"NumpadAdd", 78},
    {"Numpad1", 79},
    {"Numpad2", 80},
    {"Numpad3", 81},
    {"Numpad0", 82},
    {"NumpadDecimal", 83},
    {"IntlBackslash", 86},
    {"Home", 71},
    {"ArrowUp", 72},
    {"PageUp", 73},
    {"ArrowLeft", 75},
    {"ArrowRight", 77},
    {"End", 79},
    {"ArrowDown", 80},
    {"PageDown", 81},
    {"Insert", 82},
    {"Delete", 83},
    {"NumpadEnter", 28},
    {"ControlRight", 29},
    {"AltRight", 56},
    {"NumpadDivide", 53},
    {"PrintScreen", 55},
};

// The one character `key` stands for, if it is a single character.
std::optional<char32_t> single_char(std::string_view key) {
  if (key.empty()) return std::nullopt;
  std::size_t pos = 0;
  const char32_t c = pc::cp437::next_utf8(key, pos);
  if (pos != key.size()) return std::nullopt;  // a key name such as "ArrowUp" or "Dead"
  return c;
}

std::optional<char32_t> letter_of(std::string_view code, std::string_view key) {
  if (auto c = single_char(key); c && ((*c >= U'a' && *c <= U'z') || (*c >= U'A' && *c <= U'Z')))
    return *c | 0x20;
  // Ctrl on some layouts reports another script's letter: the key's place decides.
  if (code.size() == 4 && code.substr(0, 3) == "Key") return static_cast<char32_t>(code[3] | 0x20);
  return std::nullopt;
}

}  // namespace

std::uint8_t scan_for_code(std::string_view code) {
  for (const auto& [name, scan] : scan_table)
    if (name == code) return scan;
  return 0;
}

std::optional<std::uint8_t> char_for_key(std::string_view code, std::string_view key,
                                         Modifiers mods) {
  const bool alt = mods.alt && !mods.alt_gr;
  const bool ctrl = mods.ctrl && !mods.alt_gr;
  if (key == "Enter") return alt ? 0 : ctrl ? 10 : 13;
  if (key == "Escape") return alt ? 0 : 27;
  if (key == "Backspace") return alt ? 0 : ctrl ? 127 : 8;
  if (key == "Tab") return alt || mods.shift ? 0 : 9;
  if (key == "Dead" || key == "Unidentified" || key == "Process") return std::nullopt;
  if (alt) return 0;
  if (ctrl) {
    if (auto letter = letter_of(code, key)) return static_cast<std::uint8_t>(*letter - U'a' + 1);
    return 0;
  }
  if (auto c = single_char(key)) return pc::cp437::from_unicode(*c);
  // A named key without text: cursor, function, editing and modifier keys.
  return 0;
}

}  // namespace web
