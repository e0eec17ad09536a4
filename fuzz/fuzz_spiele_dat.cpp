// SPIELE.DAT as the menu reads it: at most 36 lines, each split into title and name.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/files.h"
#include "spiele/list_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  runtime::InputFile list(std::string(reinterpret_cast<const char*>(data), size), "SPIELE.DAT");
  for (int n = 1; n <= 36 && !list.eof(); ++n) {
    const std::string line = list.read_line();
    const spiele::ListLine entry = spiele::split_list_line(line);
    if (entry.needs_colour != (line.find('*') != std::string::npos)) std::abort();
    if (entry.title ? *entry.title + "," + entry.name != line : entry.name != line) std::abort();
  }
  return 0;
}
