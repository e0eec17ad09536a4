// Any music string either reads into tones within the settings' limits or is refused with
// the value-out-of-range error; nothing else may happen.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/errors.h"
#include "runtime/music.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view music(reinterpret_cast<const char*>(data), size);
  try {
    const runtime::MusicResult r = runtime::parse_music(music, {});
    const runtime::MusicSettings& s = r.settings;
    if (s.octave < 0 || s.octave > 6 || s.length < 1 || s.length > 64 || s.tempo < 32 ||
        s.tempo > 255)
      std::abort();
    for (const runtime::MusicTone& t : r.tones)
      if (!(t.hz > 0) || t.sounding + t.rest == 0) std::abort();
  } catch (const runtime::Error& e) {
    if (e.code() != runtime::ErrorCode::value_out_of_range) std::abort();
  }
  return 0;
}
