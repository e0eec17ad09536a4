// KNUSPER.DAT as any bytes: the reader takes what is sound, never crashes, and a table it
// has read is written as a sound file and read back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "knusp/highscores.h"
#include "runtime/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  runtime::InputFile file(std::string(reinterpret_cast<const char*>(data), size), "KNUSPER.DAT");
  const knusp::Table table = knusp::read_table(file).table;
  std::string written;
  for (int i = 0; i < knusp::table_entries; ++i) {
    const knusp::Entry& e = table[static_cast<std::size_t>(i)];
    if (e.score < 0 || e.level < 0 || e.ghosts < 0) std::abort();
    written += knusp::table_line(e) + "\r\n";
  }
  runtime::InputFile again(written, "KNUSPER.DAT");
  const knusp::ReadTable read_back = knusp::read_table(again);
  if (read_back.unsound) std::abort();  // what was written is sound
  const knusp::Table& back = read_back.table;
  for (int i = 0; i < knusp::table_entries; ++i) {
    const auto n = static_cast<std::size_t>(i);
    if (back[n].name != table[n].name || back[n].score != table[n].score ||
        back[n].level != table[n].level || back[n].ghosts != table[n].ghosts)
      std::abort();
  }
  return 0;
}
