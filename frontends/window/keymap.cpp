/*
 * Turns SDL keyboard, text and game controller events into presses and releases on a KeySink. For
 * a key, key_down() either presses at once, with the character key_char() gives, or leaves the
 * scan code waiting until text() supplies the character and makes the press. A wait ends at the
 * next key event or end_of_events(), so text() must come before either of those. Both paths record
 * the scan code in down_, from which key_up() and release_all() send the matching releases.
 * PadKeys works apart from this, with its own record of held keys.
 */
#include "frontends/window/keymap.h"

#include <algorithm>
#include <array>
#include <utility>

#include "frontends/script/keys.h"
#include "pc/cp437.h"
#include "pc/keyboard.h"

namespace window {

namespace {

// SDL positions (USB usage ids) to the PC's scan codes.
constexpr std::pair<SDL_Scancode, std::uint8_t> scan_table[] = {
    {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_W, 17},
    {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_NONUSHASH, 43},
    {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_PRINTSCREEN, 55},
    {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_INSERT, 82},
    {SDL_SCANCODE_HOME, 71},
    {SDL_SCANCODE_PAGEUP, 73},
    {SDL_SCANCODE_DELETE, 83},
    {SDL_SCANCODE_END, 79},
    {SDL_SCANCODE_PAGEDOWN, 81},
    {SDL_SCANCODE_RIGHT, 77},
    {SDL_SCANCODE_LEFT, 75},
    {SDL_SCANCODE_DOWN, 80},
    {SDL_SCANCODE_UP, 72},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_KP_DIVIDE, 53},
    {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_ENTER, 28},
    {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_RCTRL, 29},
    {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_RALT, 56},
    {SDL_SCANCODE_KP_EQUALS, 13},
};

// Alt Gr types text on many layouts, so only the left Alt counts as the PC's Alt here;
// Ctrl together with Alt Gr is the Alt Gr of some systems, not Ctrl.
bool alt_held(std::uint16_t mod) {
  return (mod & KMOD_LALT) != 0;
}
bool ctrl_held(std::uint16_t mod) {
  // With left Ctrl and right Alt both down, this and alt_held() are both false, so a letter key
  // still waits for its text.
  return (mod & KMOD_CTRL) != 0 && (mod & (KMOD_RALT | KMOD_MODE)) == 0;
}

// SDL numbers the keypad 1 to 9 and then 0, so 0 needs its own test; KP_7 lies 6 past KP_1 and
// gives 7.
std::optional<int> keypad_digit(SDL_Scancode code) {
  if (code == SDL_SCANCODE_KP_0) return 0;
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) return code - SDL_SCANCODE_KP_1 + 1;
  return std::nullopt;
}

}  // namespace

// Several host keys may share a PC code, such as both Ctrl keys with 29. No entry uses 0, so
// callers can take it to mean no key.
std::uint8_t pc_scan(SDL_Scancode code) {
  for (const auto& [sdl, pc] : scan_table)
    if (sdl == code) return pc;
  return 0;
}

// Alt is tested ahead of Ctrl, so with both held the result is 0. A nullopt makes key_down() wait
// for text().
std::optional<std::uint8_t> key_char(SDL_Scancode code, std::uint16_t mod) {
  const bool ctrl = ctrl_held(mod), alt = alt_held(mod);
  switch (code) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return alt ? 0 : ctrl ? 10 : 13;
    case SDL_SCANCODE_ESCAPE:
      return alt ? 0 : 27;
    case SDL_SCANCODE_BACKSPACE:
      return alt ? 0 : ctrl ? 127 : 8;
    case SDL_SCANCODE_TAB:
      return alt || (mod & KMOD_SHIFT) ? 0 : 9;
    default:
      break;
  }
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
    if (alt) return 0;
    // SDL numbers the letters alphabetically: C lies 2 past A, so Ctrl+C gives 2 + 1 = 3.
    if (ctrl) return static_cast<std::uint8_t>(code - SDL_SCANCODE_A + 1);
    return std::nullopt;
  }
  // The ranges follow SDL's numbering, where 0 comes after 9, so the first one runs from 1 to 0.
  // Both Enter keys, Esc, Backspace and Tab lie between the ranges and have returned above.
  const bool types_text = (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) ||
                          (code >= SDL_SCANCODE_SPACE && code <= SDL_SCANCODE_SLASH) ||
                          (code >= SDL_SCANCODE_KP_DIVIDE && code <= SDL_SCANCODE_KP_PLUS) ||
                          (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_PERIOD) ||
                          code == SDL_SCANCODE_NONUSBACKSLASH || code == SDL_SCANCODE_KP_EQUALS;
  const bool keypad_text = code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_PERIOD;
  if (types_text) {
    // These must be pressed at once: text() discards text while Ctrl or Alt is held, so a waiting
    // key would never be pressed.
    if (alt || ctrl) return 0;
    // The keypad types digits only with Num Lock; without it these are the cursor keys.
    if (keypad_text && (mod & KMOD_NUM) == 0) return 0;
    return std::nullopt;
  }
  return 0;
}

std::vector<std::uint8_t> cp437_from_utf8(std::string_view text) {
  std::vector<std::uint8_t> out;
  std::size_t pos = 0;
  // The loop relies on next_utf8() moving pos forward. The result may be empty even when the text
  // is not.
  while (pos < text.size()) {
    const char32_t c = pc::cp437::next_utf8(text, pos);
    if (c == U'\uFFFD') continue;
    if (auto code = pc::cp437::from_unicode(c)) out.push_back(*code);
  }
  return out;
}

void KeyTranslator::key_down(const SDL_KeyboardEvent& e) {
  end_of_events();  // a previous key that is still waiting got no text
  const SDL_Scancode code = e.keysym.scancode;
  const std::uint16_t mod = e.keysym.mod;
  for (const Remap& r : remaps_) {
    if (r.host != code) continue;
    // Recorded by host position rather than in down_, so that key_up() can find the remapped PC
    // key again.
    remapped_down_.set(static_cast<std::size_t>(code));
    drop_text_ = true;
    sink_.press(r.pc.scan, r.pc.ascii);
    return;
  }
  const std::uint8_t scan = pc_scan(code);
  if (scan == 0) return;
  if (alt_held(mod)) {
    if (auto digit = keypad_digit(code)) {
      // Appends a decimal digit and keeps the value within 0 to 255: 6 then 5 gives 65, while 3,
      // 0, 0 gives 300 % 256 = 44. The digit key itself is not pressed on the PC.
      alt_code_ = (alt_code_.value_or(0) * 10 + *digit) % 256;
      return;
    }
  }
  const auto ch = key_char(code, mod);
  if (!ch) {
    // Nothing reaches the PC yet and down_ is not set, so a key that gets no text causes no
    // release without a press.
    waiting_scan_ = scan;
    return;
  }
  down_.set(scan);
  sink_.press(scan, *ch);
}

void KeyTranslator::key_up(const SDL_KeyboardEvent& e) {
  end_of_events();
  const SDL_Scancode code = e.keysym.scancode;
  if (remapped_down_.test(static_cast<std::size_t>(code))) {
    remapped_down_.reset(static_cast<std::size_t>(code));
    for (const Remap& r : remaps_)
      if (r.host == code) sink_.release(r.pc.scan);
    return;
  }
  const std::uint8_t scan = pc_scan(code);
  // Digits taken into an Alt code sent no press in key_down(), so there is no release to send.
  if (keypad_digit(code) && alt_code_) return;
  // A key that was never pressed, or that release_all() has already let go, sends nothing here.
  if (scan != 0 && down_.test(scan)) {
    down_.reset(scan);
    sink_.release(scan);
  }
  if ((code == SDL_SCANCODE_LALT) && alt_code_) {
    // The BIOS types the character of Alt + keypad digits when Alt is let go.
    const auto typed = static_cast<std::uint8_t>(*alt_code_);
    // Cleared so that the next Alt code starts from no digits. Alt's own release has gone out
    // above, ahead of the character.
    alt_code_.reset();
    sink_.press(0, typed);
    sink_.release(0);
  }
}

void KeyTranslator::text(std::string_view utf8, std::uint16_t mod) {
  if (drop_text_) {
    drop_text_ = false;
    return;
  }
  // With Ctrl or Alt the key itself has been given to the PC already.
  if (ctrl_held(mod) || alt_held(mod)) {
    waiting_scan_.reset();
    return;
  }
  // The first character goes to the waiting key, which then stays down until key_up(); an é
  // arrives there as 130. Further characters, or all of them when no key waits, are pressed and
  // released at once.
  for (const std::uint8_t ch : cp437_from_utf8(utf8)) {
    if (waiting_scan_) {
      const std::uint8_t scan = *waiting_scan_;
      waiting_scan_.reset();
      down_.set(scan);
      sink_.press(scan, ch);
      continue;
    }
    const auto k = keys::key_for_char(ch);
    // A character without a key of its own still goes out, with scan code 0.
    const std::uint8_t scan = k ? k->scan : 0;
    sink_.press(scan, ch);
    sink_.release(scan);
  }
}

void KeyTranslator::end_of_events() {
  waiting_scan_.reset();
}

void KeyTranslator::release_all() {
  // A waiting key was never pressed, so it is just forgotten, and an unfinished Alt code is not
  // typed.
  waiting_scan_.reset();
  alt_code_.reset();
  drop_text_ = false;
  for (const Remap& r : remaps_) {
    if (remapped_down_.test(static_cast<std::size_t>(r.host))) sink_.release(r.pc.scan);
  }
  remapped_down_.reset();
  for (std::size_t s = 0; s < down_.size(); ++s) {
    if (down_.test(s)) sink_.release(static_cast<std::uint8_t>(s));
  }
  down_.reset();
}

namespace {

// How far the stick must lean to press a cursor key, and how far back to let it go again
// (the gap keeps a stick resting near the edge from chattering).
constexpr int stick_press = 16000;
constexpr int stick_release = 8000;

// Each value is a separate bit, so hold() can keep several controls of one PC key in one number.
// The four d-pad directions can share a bit because each has its own scan code, and so its own
// entry in held_.
enum Control : unsigned {
  dpad = 1,
  stick = 2,
  button_a = 4,
  button_b = 8,
  button_x = 16,
  button_y = 32,
  button_start = 64,
  button_back = 128,
};

// Returns the direction as -1, 0 or 1, given the previous one. With was = 1, a value of 10000
// stays 1, 8000 gives 0, and -10000 gives 0 because the product is negative; -16000 turns straight
// to -1.
int lean(int value, int was) {
  if (value <= -stick_press) return -1;
  if (value >= stick_press) return 1;
  if (was != 0 && value * was > stick_release) return was;
  return 0;
}

}  // namespace

// Presses on the first control and releases on the last. With A (4) and Start (64) both down,
// controls is 68; letting A go leaves 64 and sends nothing, and letting Start go leaves 0 and
// releases Enter.
void PadKeys::hold(std::uint8_t scan, std::uint8_t ascii, unsigned control, bool down) {
  auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.scan == scan; });
  if (down) {
    if (it == held_.end()) {
      held_.push_back({scan, control});
      sink_.press(scan, ascii);
    } else {
      it->controls |= control;
    }
  } else if (it != held_.end()) {
    it->controls &= ~control;
    if (it->controls == 0) {
      held_.erase(it);
      sink_.release(scan);
    }
  }
}

// Two buttons for the same PC key pass different control bits; with a shared bit, the first one
// let go would release the key for both.
void PadKeys::button(SDL_GameControllerButton b, bool down) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return hold(pc::scan::up, 0, dpad, down);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return hold(pc::scan::down, 0, dpad, down);
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return hold(pc::scan::left, 0, dpad, down);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return hold(pc::scan::right, 0, dpad, down);
    case SDL_CONTROLLER_BUTTON_A:
      return hold(pc::scan::enter, 13, button_a, down);
    case SDL_CONTROLLER_BUTTON_START:
      return hold(pc::scan::enter, 13, button_start, down);
    case SDL_CONTROLLER_BUTTON_B:
      return hold(pc::scan::esc, 27, button_b, down);
    case SDL_CONTROLLER_BUTTON_BACK:
      return hold(pc::scan::esc, 27, button_back, down);
    case SDL_CONTROLLER_BUTTON_X:
      return hold(pc::scan::space, ' ', button_x, down);
    case SDL_CONTROLLER_BUTTON_Y:
      return hold(pc::scan::space, ' ', button_y, down);
    default:
      return;
  }
}

void PadKeys::axis(SDL_GameControllerAxis a, int value) {
  // Any other axis also binds stick_y_ here, but the next line returns before it is read or
  // changed.
  int& was = a == SDL_CONTROLLER_AXIS_LEFTX ? stick_x_ : stick_y_;
  if (a != SDL_CONTROLLER_AXIS_LEFTX && a != SDL_CONTROLLER_AXIS_LEFTY) return;
  const int now = lean(value, was);
  if (now == was) return;
  const bool x = a == SDL_CONTROLLER_AXIS_LEFTX;
  // SDL's vertical axis grows downward, so negative values mean up.
  const std::uint8_t minus = x ? pc::scan::left : pc::scan::up;
  const std::uint8_t plus = x ? pc::scan::right : pc::scan::down;
  // The old direction is let go before the new one is pressed, so a swing from left to right never
  // has the stick holding both keys.
  if (was < 0) hold(minus, 0, stick, false);
  if (was > 0) hold(plus, 0, stick, false);
  if (now < 0) hold(minus, 0, stick, true);
  if (now > 0) hold(plus, 0, stick, true);
  was = now;
}

void PadKeys::release_all() {
  for (const Held& h : held_) sink_.release(h.scan);
  held_.clear();
  // With the directions back at 0, a stick still leaning by 16000 or more presses its key again at
  // its next axis event.
  stick_x_ = stick_y_ = 0;
}

}  // namespace window
