#include "frontends/terminal/input.h"

#include <optional>

#include "pc/cp437.h"
#include "pc/keyboard.h"

namespace terminal {

namespace {

constexpr char esc = '\x1b';

keys::PcKey special(std::uint8_t scan) {
  return keys::PcKey{scan, 0};
}

std::optional<keys::PcKey> fkey(int n) {
  if (n < 1 || n > 10) return std::nullopt;
  return special(static_cast<std::uint8_t>(pc::scan::f1 + n - 1));
}

// The key of a CSI sequence's final byte and first parameter (ESC [ 1 ; 5 A and the like:
// modifiers are ignored, the PC's BIOS has no codes for most of them).
std::optional<keys::PcKey> csi_key(char final, int param) {
  switch (final) {
    case 'A':
      return special(pc::scan::up);
    case 'B':
      return special(pc::scan::down);
    case 'C':
      return special(pc::scan::right);
    case 'D':
      return special(pc::scan::left);
    case 'H':
      return special(pc::scan::home);
    case 'F':
      return special(pc::scan::end);
    case 'Z':
      return special(pc::scan::tab);  // Shift+Tab
    case 'P':
      return fkey(1);
    case 'Q':
      return fkey(2);
    case 'R':
      return fkey(3);
    case 'S':
      return fkey(4);
    case '~':
      switch (param) {
        case 1:
        case 7:
          return special(pc::scan::home);
        case 2:
          return special(pc::scan::ins);
        case 3:
          return special(pc::scan::del);
        case 4:
        case 8:
          return special(pc::scan::end);
        case 5:
          return special(pc::scan::page_up);
        case 6:
          return special(pc::scan::page_down);
        case 11:
          return fkey(1);
        case 12:
          return fkey(2);
        case 13:
          return fkey(3);
        case 14:
          return fkey(4);
        case 15:
          return fkey(5);
        case 17:
          return fkey(6);
        case 18:
          return fkey(7);
        case 19:
          return fkey(8);
        case 20:
          return fkey(9);
        case 21:
          return fkey(10);
        default:
          return std::nullopt;
      }
    default:
      return std::nullopt;
  }
}

// The key after ESC O (the keypad's application mode).
std::optional<keys::PcKey> ss3_key(char c) {
  switch (c) {
    case 'M':
      return keys::PcKey{pc::scan::enter, 13};
    case 'P':
      return fkey(1);
    case 'Q':
      return fkey(2);
    case 'R':
      return fkey(3);
    case 'S':
      return fkey(4);
    default:
      return csi_key(c, 0);
  }
}

// A control or printable character as a key.
std::optional<keys::PcKey> char_key(std::uint8_t c) {
  switch (c) {
    case '\r':
      return keys::PcKey{pc::scan::enter, 13};
    case '\n':
      return keys::PcKey{pc::scan::enter, 10};
    case 0x7F:
    case 0x08:
      return keys::PcKey{pc::scan::backspace, 8};
    case '\t':
      return keys::PcKey{pc::scan::tab, 9};
    case esc:
      return keys::PcKey{pc::scan::esc, 27};
    default:
      break;
  }
  if (c >= 1 && c <= 26) {
    // Ctrl+letter: the letter's key with the control code (Ctrl-C: 3).
    auto k = keys::key_for_char(static_cast<std::uint8_t>('a' + c - 1));
    return keys::PcKey{k ? k->scan : std::uint8_t{0}, c};
  }
  if (c < 32) return std::nullopt;
  return keys::key_for_char(c);
}

// Length of the UTF-8 sequence starting with b (1 for anything else).
std::size_t utf8_length(unsigned char b) {
  if (b >= 0xF0 && b < 0xF8) return 4;
  if (b >= 0xE0) return 3;
  if (b >= 0xC0) return 2;
  return 1;
}

// Ctrl+\ sends this byte (the terminal's quit character, which raw mode passes through).
constexpr unsigned char quit_byte = 0x1C;
// The modifier parameter of ESC [ 1 ; 5 P and the like: 1 plus 4 for Ctrl.
constexpr int ctrl_modifier = 5;

}  // namespace

bool InputDecoder::command(char final, int param, int modifiers) {
  std::optional<Command> c;
  if (final == '~' && param == 24 && modifiers <= 1) c = Command::help;  // F12
  if (modifiers == ctrl_modifier) {
    if (final == 'P') c = Command::help;  // Ctrl+F1
    if (final == '~' && param == 18) c = Command::quieter;
    if (final == '~' && param == 19) c = Command::mute;
    if (final == '~' && param == 20) c = Command::louder;
  }
  if (c) commands_.push_back(*c);
  return c.has_value();
}

std::vector<keys::PcKey> InputDecoder::feed(std::string_view bytes) {
  buffer_.append(bytes);
  std::vector<keys::PcKey> out;
  std::size_t i = 0;
  auto push = [&](std::optional<keys::PcKey> k) {
    if (k) out.push_back(*k);
  };
  while (i < buffer_.size()) {
    const auto b = static_cast<unsigned char>(buffer_[i]);
    if (b == static_cast<unsigned char>(esc)) {
      if (i + 1 >= buffer_.size()) break;  // maybe the start of a sequence
      const char next = buffer_[i + 1];
      if (next == '[') {
        // CSI: parameters, then a final byte from @ to ~; the Linux console's F1-F5 are ESC [ [
        // A-E.
        std::size_t j = i + 2;
        if (j < buffer_.size() && buffer_[j] == '[') {
          if (j + 1 >= buffer_.size()) break;
          const char f = buffer_[j + 1];
          if (f >= 'A' && f <= 'E') push(fkey(f - 'A' + 1));
          i = j + 2;
          continue;
        }
        int param = -1, modifiers = -1, index = 0;
        while (j < buffer_.size() &&
               ((buffer_[j] >= '0' && buffer_[j] <= '9') || buffer_[j] == ';')) {
          int& p = index == 0 ? param : modifiers;
          if (buffer_[j] == ';') {
            ++index;
          } else if (index <= 1) {
            p = (p < 0 ? 0 : p * 10) + (buffer_[j] - '0');
          }
          ++j;
        }
        if (j >= buffer_.size()) break;
        if (!command(buffer_[j], param, modifiers)) push(csi_key(buffer_[j], param));
        i = j + 1;
        continue;
      }
      if (next == 'O') {
        if (i + 2 >= buffer_.size()) break;
        push(ss3_key(buffer_[i + 2]));
        i += 3;
        continue;
      }
      if (next == esc) {
        push(char_key(27));
        i += 1;
        continue;
      }
      // Alt+key: the key without a character, as the PC's BIOS gives it.
      const std::size_t len = utf8_length(static_cast<unsigned char>(next));
      if (i + 1 + len > buffer_.size()) break;
      std::size_t pos = i + 1;
      const char32_t c = pc::cp437::next_utf8(buffer_, pos);
      if (auto code = pc::cp437::from_unicode(c); code && *code >= 32) {
        if (auto k = keys::key_for_char(*code)) out.push_back(keys::PcKey{k->scan, 0});
      }
      i = pos;
      continue;
    }
    if (b == quit_byte) {
      commands_.push_back(Command::quit);
      ++i;
      continue;
    }
    if (b < 0x80) {
      push(char_key(b));
      ++i;
      continue;
    }
    const std::size_t len = utf8_length(b);
    if (i + len > buffer_.size()) break;
    std::size_t pos = i;
    const char32_t c = pc::cp437::next_utf8(buffer_, pos);
    if (auto code = pc::cp437::from_unicode(c); code && *code >= 128)
      push(keys::key_for_char(*code));
    i = pos;
  }
  buffer_.erase(0, i);
  return out;
}

std::vector<keys::PcKey> InputDecoder::flush() {
  std::vector<keys::PcKey> out;
  if (buffer_ == std::string(1, esc)) out.push_back(keys::PcKey{pc::scan::esc, 27});
  buffer_.clear();
  return out;
}

}  // namespace terminal
