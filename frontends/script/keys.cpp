/*
 * Maps characters and key names to the scan code and character pair that the PC's keyboard
 * delivers. key_for_char() goes from a code-page-437 code to a key, key_for_name() from a name in
 * any letter case, and key_for_setting() tries the name first and then a single UTF-8 character,
 * which it converts and passes to key_for_char(). Nothing here keeps state; the tables are
 * constant.
 */
#include "frontends/script/keys.h"

#include <array>
#include <cctype>
#include <string>

#include "pc/cp437.h"
#include "pc/keyboard.h"

namespace keys {

namespace {

// Unshifted and shifted characters of the main keys, by scan code.
struct Row {
  std::uint8_t scan;
  char plain;
  char shifted;
};
// Codes missing from the run, such as 14, 15, 28, 29 and 42, belong to Backspace, Tab, Enter, Ctrl
// and left Shift, which type no character of this table.
constexpr std::array<Row, 47> layout = {{
    {2, '1', '!'},  {3, '2', '@'},   {4, '3', '#'},  {5, '4', '$'},  {6, '5', '%'},
    {7, '6', '^'},  {8, '7', '&'},   {9, '8', '*'},  {10, '9', '('}, {11, '0', ')'},
    {12, '-', '_'}, {13, '=', '+'},  {16, 'q', 'Q'}, {17, 'w', 'W'}, {18, 'e', 'E'},
    {19, 'r', 'R'}, {20, 't', 'T'},  {21, 'y', 'Y'}, {22, 'u', 'U'}, {23, 'i', 'I'},
    {24, 'o', 'O'}, {25, 'p', 'P'},  {26, '[', '{'}, {27, ']', '}'}, {30, 'a', 'A'},
    {31, 's', 'S'}, {32, 'd', 'D'},  {33, 'f', 'F'}, {34, 'g', 'G'}, {35, 'h', 'H'},
    {36, 'j', 'J'}, {37, 'k', 'K'},  {38, 'l', 'L'}, {39, ';', ':'}, {40, '\'', '"'},
    {41, '`', '~'}, {43, '\\', '|'}, {44, 'z', 'Z'}, {45, 'x', 'X'}, {46, 'c', 'C'},
    {47, 'v', 'V'}, {48, 'b', 'B'},  {49, 'n', 'N'}, {50, 'm', 'M'}, {51, ',', '<'},
    {52, '.', '>'}, {53, '/', '?'},
}};

}  // namespace

// Gives a key for every code, so callers may dereference the result unchecked.
std::optional<PcKey> key_for_char(std::uint8_t ch) {
  switch (ch) {
    case '\r':
      return PcKey{pc::scan::enter, 13};
    case 27:
      return PcKey{pc::scan::esc, 27};
    case 8:
      return PcKey{pc::scan::backspace, 8};
    case '\t':
      return PcKey{pc::scan::tab, 9};
    case ' ':
      return PcKey{pc::scan::space, ' '};
    // Ctrl-C is the C key's scan code with character 3 instead of 'c'.
    case 3:
      return PcKey{pc::scan::c, 3};
    case 132:
    case 142:
      return PcKey{40, ch};  // ä Ä
    case 148:
    case 153:
      return PcKey{39, ch};  // ö Ö
    case 129:
    case 154:
      return PcKey{26, ch};  // ü Ü
    case 225:
      return PcKey{12, ch};  // ß
    default:
      break;
  }
  // Both characters of a key give the same scan code and differ in the character: 'a' is {30, 97},
  // 'A' is {30, 65}.
  for (const Row& r : layout)
    if (static_cast<std::uint8_t>(r.plain) == ch || static_cast<std::uint8_t>(r.shifted) == ch)
      return PcKey{r.scan, ch};
  // Anything else (other code-page-437 characters) arrives as if typed with Alt and the keypad.
  return PcKey{0, ch};
}

std::optional<PcKey> key_for_name(std::string_view name) {
  std::string n(name);
  for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct Named {
    const char* name;
    PcKey key;
  };
  // Character 0 marks keys that type none, such as the arrows.
  static constexpr std::array<Named, 17> named = {{
      {"enter", {pc::scan::enter, 13}},
      {"esc", {pc::scan::esc, 27}},
      {"space", {pc::scan::space, ' '}},
      {"backspace", {pc::scan::backspace, 8}},
      {"tab", {pc::scan::tab, 9}},
      {"up", {pc::scan::up, 0}},
      {"down", {pc::scan::down, 0}},
      {"left", {pc::scan::left, 0}},
      {"right", {pc::scan::right, 0}},
      {"home", {pc::scan::home, 0}},
      {"end", {pc::scan::end, 0}},
      {"pgup", {pc::scan::page_up, 0}},
      {"pgdn", {pc::scan::page_down, 0}},
      {"ins", {pc::scan::ins, 0}},
      {"del", {pc::scan::del, 0}},
      {"scrolllock", {pc::scan::scroll_lock, 0}},
      {"ctrl-c", {pc::scan::c, 3}},
  }};
  for (const Named& k : named)
    if (n == k.name) return k.key;
  if (n.size() >= 2 && n[0] == 'f') {
    const std::string digits = n.substr(1);
    // Comparing whole strings refuses "f0", "f01" and "f11", and std::stoi below can never throw.
    if (digits == "1" || digits == "2" || digits == "3" || digits == "4" || digits == "5" ||
        digits == "6" || digits == "7" || digits == "8" || digits == "9" || digits == "10") {
      const int f = std::stoi(digits);
      // Relies on F1 to F10 having consecutive scan codes: F10 is f1 + 9.
      return PcKey{static_cast<std::uint8_t>(pc::scan::f1 + f - 1), 0};
    }
  }
  return std::nullopt;
}

std::optional<PcKey> key_for_setting(std::string_view name) {
  if (auto k = key_for_name(name)) return k;
  std::size_t pos = 0;
  const char32_t c = pc::cp437::next_utf8(name, pos);
  // pos stands after the first character, so "ab" leaves it at 1 of 2 and is refused.
  if (name.empty() || pos != name.size()) return std::nullopt;
  const auto code = pc::cp437::from_unicode(c);
  if (!code) return std::nullopt;
  return key_for_char(*code);
}

}  // namespace keys
