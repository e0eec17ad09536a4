#pragma once
// Short lines a frontend shows over the picture for a few seconds (a screenshot's place, a
// print job's file, the volume), and the lasting "PAUSE" while the PC stands still. Posting
// is safe from any thread: print jobs are reported from wherever the PC runs.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace overlay {

using WallClock = std::chrono::steady_clock;

// How long a notice stays on the picture.
inline constexpr auto notice_duration = std::chrono::seconds(4);
inline constexpr const char* pause_mark = "PAUSE";

// One press of the quieter or louder key moves the volume (0 to 100) by this much.
inline constexpr int volume_step = 10;
// The volume after one press of the quieter (false) or louder (true) key.
int stepped_volume(int volume, bool louder);

// The lines every frontend posts for its sound keys.
std::string mute_notice(bool muted);
std::string volume_notice(int volume, bool muted);

class Notices {
 public:
  // Shows `line` from `now` for notice_duration, in place of the one before.
  void post(std::string line, WallClock::time_point now = WallClock::now());
  void set_paused(bool paused);
  bool paused() const;
  // What stands over the picture at `now`: "PAUSE" while paused (with the latest notice
  // behind it), else the latest notice until it expires; empty when nothing.
  std::string line(WallClock::time_point now = WallClock::now()) const;
  // When line() changes by itself next (the notice expires); max() when it will not.
  WallClock::time_point next_change(WallClock::time_point now = WallClock::now()) const;
  // Grows with every post and pause change, so that a frontend redraws only when it moved.
  std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

 private:
  mutable std::mutex mutex_;
  std::string text_;
  WallClock::time_point until_{};
  bool paused_ = false;
  std::atomic<std::uint64_t> generation_{0};
};

}  // namespace overlay
