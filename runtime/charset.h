#pragma once
// Program texts to the PC's character set. Programs write their texts in UTF-8 ("können");
// texts that come from the PC itself (typed answers, file contents) are already code page
// 437. A text that is valid UTF-8 with at least one non-ASCII character is taken as UTF-8
// (characters code page 437 lacks become "?"); any other text is taken byte for byte.

#include <string>
#include <string_view>

namespace runtime {

std::string to_pc_text(std::string_view text);

}  // namespace runtime
