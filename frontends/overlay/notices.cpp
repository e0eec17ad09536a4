#include "frontends/overlay/notices.h"

#include <algorithm>

namespace overlay {

std::string mute_notice(bool muted) {
  return muted ? "sound off (Ctrl+F8)" : "sound on";
}

int stepped_volume(int volume, bool louder) {
  return std::clamp(volume + (louder ? volume_step : -volume_step), 0, 100);
}

std::string volume_notice(int volume, bool muted) {
  return "volume " + std::to_string(volume) + "%" + (muted ? " (sound off: Ctrl+F8)" : "");
}

void Notices::post(std::string line, WallClock::time_point now) {
  {
    std::lock_guard lock(mutex_);
    text_ = std::move(line);
    until_ = now + notice_duration;
  }
  generation_.fetch_add(1, std::memory_order_acq_rel);
}

void Notices::set_paused(bool paused) {
  {
    std::lock_guard lock(mutex_);
    if (paused_ == paused) return;
    paused_ = paused;
  }
  generation_.fetch_add(1, std::memory_order_acq_rel);
}

bool Notices::paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

std::string Notices::line(WallClock::time_point now) const {
  std::lock_guard lock(mutex_);
  const bool fresh = !text_.empty() && now < until_;
  if (paused_) return fresh ? std::string(pause_mark) + " \u2013 " + text_ : pause_mark;
  return fresh ? text_ : std::string();
}

WallClock::time_point Notices::next_change(WallClock::time_point now) const {
  std::lock_guard lock(mutex_);
  if (!text_.empty() && now < until_) return until_;
  return WallClock::time_point::max();
}

}  // namespace overlay
