#pragma once
// The PC's one megabyte of memory, addressed by segment and offset.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pc {

inline constexpr std::uint32_t memory_size_bytes = 1u << 20;

// Fixed places in memory.
inline constexpr std::uint16_t bios_data_segment = 0x0040;
inline constexpr std::uint16_t colour_video_segment = 0xB800;
inline constexpr std::uint16_t mono_video_segment = 0xB000;
inline constexpr std::uint32_t colour_video_bytes = 16 * 1024;
inline constexpr std::uint32_t mono_video_bytes = 4 * 1024;

// Offsets in the BIOS data area (segment 0040).
namespace bda {
inline constexpr std::uint16_t equipment = 0x10;  // 0:0410
inline constexpr std::uint16_t shift_flags = 0x17;
inline constexpr std::uint16_t kbd_head = 0x1A;
inline constexpr std::uint16_t kbd_tail = 0x1C;
inline constexpr std::uint16_t kbd_buffer_start = 0x1E;
inline constexpr std::uint16_t kbd_buffer_end = 0x3E;
inline constexpr std::uint16_t video_mode = 0x49;
inline constexpr std::uint16_t video_columns = 0x4A;
inline constexpr std::uint16_t video_page_size = 0x4C;
inline constexpr std::uint16_t video_page_offset = 0x4E;
inline constexpr std::uint16_t cursor_positions = 0x50;  // 8 pages, column then row
inline constexpr std::uint16_t cursor_shape = 0x60;      // end line, then start line
inline constexpr std::uint16_t active_page = 0x62;
inline constexpr std::uint16_t timer_count = 0x6C;  // 32-bit ticks since midnight
inline constexpr std::uint16_t timer_overflow = 0x70;
}  // namespace bda

// Equipment byte bits 4-5: the initial video mode.
inline constexpr std::uint8_t equipment_video_mask = 0x30;
inline constexpr std::uint8_t equipment_video_40x25 = 0x10;
inline constexpr std::uint8_t equipment_video_80x25 = 0x20;
inline constexpr std::uint8_t equipment_video_mono = 0x30;

constexpr std::uint32_t linear(std::uint16_t segment, std::uint16_t offset) {
  return ((static_cast<std::uint32_t>(segment) << 4) + offset) & (memory_size_bytes - 1);
}

// Display memory is watched in chunks of this many bytes: each chunk keeps the change
// count at its last change, so any number of readers can ask what changed since they
// looked, without clearing anything for the others.
inline constexpr std::uint32_t video_chunk_bytes = 16;

class Memory {
 public:
  Memory() : bytes_(memory_size_bytes, 0), chunk_changed_at_(video_chunks, 0) {}

  std::uint8_t read(std::uint32_t address) const {
    return bytes_[address & (memory_size_bytes - 1)];
  }
  void write(std::uint32_t address, std::uint8_t value) {
    address &= memory_size_bytes - 1;
    if (address >= video_start && address < video_end) {
      if (bytes_[address] == value) return;  // the picture stays as it is
      chunk_changed_at_[(address - video_start) / video_chunk_bytes] = ++video_generation_;
    }
    bytes_[address] = value;
  }
  std::uint16_t read16(std::uint32_t address) const {
    return static_cast<std::uint16_t>(read(address) | (read(address + 1) << 8));
  }
  void write16(std::uint32_t address, std::uint16_t value) {
    write(address, static_cast<std::uint8_t>(value));
    write(address + 1, static_cast<std::uint8_t>(value >> 8));
  }
  std::uint8_t read(std::uint16_t seg, std::uint16_t off) const { return read(linear(seg, off)); }
  void write(std::uint16_t seg, std::uint16_t off, std::uint8_t v) { write(linear(seg, off), v); }

  // Direct views for the renderer and the BIOS; who writes display memory through them
  // says so with touch_video.
  const std::uint8_t* data() const { return bytes_.data(); }
  std::uint8_t* data() { return bytes_.data(); }

  // Counts changes of display memory; a frontend compares it to see a changed picture.
  std::uint64_t video_generation() const { return video_generation_; }
  // `size` bytes from `address` were written directly: they count as changed.
  void touch_video(std::uint32_t address, std::uint32_t size) {
    ++video_generation_;
    const std::uint32_t from = std::max(address, video_start);
    const std::uint32_t to = std::min(address + size, video_end);
    for (std::uint32_t a = from; a < to; a += video_chunk_bytes)
      chunk_changed_at_[(a - video_start) / video_chunk_bytes] = video_generation_;
    if (from < to)
      chunk_changed_at_[(to - 1 - video_start) / video_chunk_bytes] = video_generation_;
  }
  // Whether any of `size` display-memory bytes from `address` changed after `generation`.
  bool video_changed_since(std::uint32_t address, std::uint32_t size,
                           std::uint64_t generation) const {
    const std::uint32_t from = std::max(address, video_start);
    const std::uint32_t to = std::min(address + size, video_end);
    if (from >= to) return false;
    const std::uint32_t last = (to - 1 - video_start) / video_chunk_bytes;
    for (std::uint32_t c = (from - video_start) / video_chunk_bytes; c <= last; ++c)
      if (chunk_changed_at_[c] > generation) return true;
    return false;
  }

 private:
  static constexpr std::uint32_t video_start = linear(mono_video_segment, 0);
  static constexpr std::uint32_t video_end = linear(colour_video_segment, 0) + colour_video_bytes;
  static constexpr std::uint32_t video_chunks = (video_end - video_start) / video_chunk_bytes;
  std::vector<std::uint8_t> bytes_;
  std::uint64_t video_generation_ = 0;
  std::vector<std::uint64_t> chunk_changed_at_;
};

}  // namespace pc
