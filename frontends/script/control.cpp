/*
 * Reads script commands line by line from a file descriptor and answers them as JSON lines on a
 * stream. next() pulls a line through read_line(), parses it, and either hands the command to the
 * caller or answers by itself and reads on. read_line() collects raw bytes in buffer_, which keeps
 * whatever follows the first line end for later calls; eof_ and dropping_ carry the state of the
 * input between calls. The runner's results come back through reading(), done(), until_failed()
 * and failed(), which all end in reply().
 */
#include "frontends/script/control.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ostream>

#include "pc/cp437.h"

namespace script {

std::string json_string(std::string_view text) {
  std::string out = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = pc::cp437::next_utf8(text, i);
    switch (c) {
      case U'"':
        out += "\\\"";
        break;
      case U'\\':
        out += "\\\\";
        break;
      case U'\n':
        out += "\\n";
        break;
      case U'\r':
        out += "\\r";
        break;
      case U'\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
          out += buf;
        } else {
          pc::cp437::append_utf8(out, c);
        }
    }
  }
  return out + "\"";
}

namespace {

std::string json_lines(const std::vector<std::string>& lines) {
  std::string out = "[";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += ',';
    out += json_string(lines[i]);
  }
  return out + "]";
}

}  // namespace

ControlChannel::ControlChannel(int fd, std::ostream& out, bool wait_for_input)
    : fd_(fd), out_(out), wait_(wait_for_input) {}

std::optional<std::string> ControlChannel::read_line() {
  for (;;) {
    if (const std::size_t nl = buffer_.find('\n'); nl != std::string::npos) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      // This line end closes an overlong line: its tail goes unanswered, since the error was sent
      // when dropping began.
      if (dropping_) {
        dropping_ = false;
        continue;
      }
      return line;
    }
    if (buffer_.size() > max_control_line) {
      // Reported once per line, however many buffers of it are thrown away afterwards.
      if (!dropping_) error("a line longer than " + std::to_string(max_control_line) + " bytes");
      dropping_ = true;
      buffer_.clear();
    }
    if (eof_) {
      if (buffer_.empty() || dropping_) return std::nullopt;
      std::string line = std::move(buffer_);
      buffer_.clear();
      return line;
    }
    pollfd p{fd_, POLLIN, 0};
    // A timeout of -1 blocks until input comes; 0 only looks, so the PC can run on.
    const int r = ::poll(&p, 1, wait_ ? -1 : 0);
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) return std::nullopt;
    char chunk[4096];
    const ssize_t n = r < 0 ? -1 : ::read(fd_, chunk, sizeof chunk);
    if (n > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    } else {
      eof_ = true;  // the end of input, or input that cannot be read any more
    }
  }
}

Channel::Next ControlChannel::next(Command& out) {
  for (;;) {
    const auto line = read_line();
    // Without a line, the end of input must be told apart from input that has not arrived yet.
    if (!line) return eof_ && buffer_.empty() ? Next::end : Next::later;
    try {
      if (auto c = parse_line(*line)) {
        out = std::move(*c);
        return Next::command;
      }
      // Answered too, so that a driving program can count one reply per line.
      reply("{\"ok\":true}");  // a blank line or a comment
    } catch (const ScriptError& e) {
      error(e.reason());
    }
  }
}

void ControlChannel::reply(const std::string& json) {
  out_ << json << '\n';
  // Flushed at once because the other side may wait for this answer before sending more.
  out_.flush();
}

void ControlChannel::error(const std::string& why) {
  reply("{\"ok\":false,\"error\":" + json_string(why) + "}");
}

void ControlChannel::reading(const Command&, const std::vector<std::string>& lines) {
  reply("{\"ok\":true,\"lines\":" + json_lines(lines) + "}");
}

void ControlChannel::done(const Command&) {
  reply("{\"ok\":true}");
}

void ControlChannel::until_failed(const Command&, const std::vector<std::string>& screen) {
  reply("{\"ok\":false,\"timeout\":true,\"lines\":" + json_lines(screen) + "}");
}

void ControlChannel::failed(const Command&, const std::string& why) {
  error(why);
}

}  // namespace script
