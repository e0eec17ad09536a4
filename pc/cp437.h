#pragma once
// The PC's character set, code page 437, and its Unicode equivalents.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc::cp437 {

// The Unicode character a code shows as a glyph (codes 1-31 and 127 as their pictures,
// codes 0 and 255 as a blank).
char32_t glyph(std::uint8_t code);
// The Unicode character a code stands for in text (control codes stay controls).
char32_t text(std::uint8_t code);
// The code for a Unicode character, if code page 437 has it.
std::optional<std::uint8_t> from_unicode(char32_t c);

void append_utf8(std::string& out, char32_t c);
// Decodes one UTF-8 character at `pos`, advancing it; invalid bytes give U+FFFD.
char32_t next_utf8(std::string_view s, std::size_t& pos);

}  // namespace pc::cp437
