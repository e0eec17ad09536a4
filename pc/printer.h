#pragma once
// The parallel printer port: a byte stream handed to whatever the frontend connected.

#include <cstdint>

namespace pc {

inline constexpr std::uint8_t form_feed = 0x0C;

class PrinterSink {
 public:
  virtual ~PrinterSink() = default;
  virtual void print(std::uint8_t byte) = 0;
  // A print job ended (a form feed was printed, or the program ended).
  virtual void end_job() = 0;
};

class PrinterPort {
 public:
  void connect(PrinterSink* sink) { sink_ = sink; }
  void write(std::uint8_t byte) {
    if (!sink_) return;
    sink_->print(byte);
    pending_ = byte != form_feed;
    if (byte == form_feed) sink_->end_job();
  }
  // Ends a job that was started and not yet ended by a form feed.
  void end_job() {
    if (sink_ && pending_) sink_->end_job();
    pending_ = false;
  }

 private:
  PrinterSink* sink_ = nullptr;
  bool pending_ = false;
};

}  // namespace pc
