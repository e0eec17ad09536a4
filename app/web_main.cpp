// The browser page's program: the collection's registry and the program ring on a PC whose
// directory is the browser's storage (page/pre.js mounts it before this starts).

#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "assets/font.h"
#include "assets/spiele_dat.h"
#include "frontends/halt.h"
#include "frontends/printout/printer_text.h"
#include "frontends/web/driver.h"
#include "frontends/web/print_layout.h"
#include "host/posix_files.h"
#include "host/session.h"
#include "pc/disk.h"
#include "pc/machine.h"

EM_JS(double, web_seconds_of_day, (), {
  const d = new Date();
  return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds() + d.getMilliseconds() / 1000;
});
EM_JS(int, web_mono, (), { return Module.farnglocke.mono ? 1 : 0; });
// The program the page's address names (?program=knusp), or the menu.
EM_JS(void, web_first_program, (char* buffer, int size),
      { stringToUTF8(Module.farnglocke.firstProgram || "spiele", buffer, size); });
// A finished job: its text, and its sheets as strikes of five numbers each (page, line,
// column, character, width).
EM_JS(void, web_print_job, (const char* text, int size, const int* strikes, int count, int pages), {
  const s = HEAP32.slice(strikes >> 2, (strikes >> 2) + count * 5);
  Module.farnglocke.printJob(UTF8ToString(text, size), s, pages);
});
// The PC's 8x8 font, for drawing printouts on the page.
EM_JS(void, web_font, (const unsigned char* glyphs, int size),
      { Module.farnglocke.font = HEAPU8.slice(glyphs, glyphs + size); });
EM_JS(void, web_session_ended, (), { Module.farnglocke.ended(); });

namespace {

// Each print job goes to the page as its text (a download) and its sheets (a print view).
class PagePrinter final : public pc::PrinterSink {
 public:
  void print(std::uint8_t byte) override {
    convert_.put(byte, text_);
    raw_.push_back(static_cast<char>(byte));
  }
  void end_job() override {
    if (!text_.empty()) {
      const web::PrintLayout layout = web::lay_out_print_job(raw_);
      std::vector<int> strikes;
      strikes.reserve(layout.strikes.size() * 5);
      for (const web::Strike& s : layout.strikes)
        strikes.insert(strikes.end(), {s.page, s.line, s.column, s.code, s.width});
      web_print_job(text_.data(), static_cast<int>(text_.size()), strikes.data(),
                    static_cast<int>(layout.strikes.size()), layout.pages);
    }
    text_.clear();
    raw_.clear();
  }

 private:
  printout::PrinterText convert_{false};
  std::string text_, raw_;
};

// The browser's storage for the PC's files, mounted there by page/pre.js.
constexpr const char* page_directory = "/farnglocke";

}  // namespace

int main() {
  host::Registry registry;
  app::register_programs(registry);

  pc::MachineConfig config;
  config.adapter = web_mono() ? pc::Adapter::mono : pc::Adapter::colour;
  config.directory = page_directory;
  config.files = host::posix_files();
  config.start_seconds_of_day = web_seconds_of_day();
  config.character_rom = assets::character_rom();

  // The first visit gets the default program list; later visits keep the stored one.
  const pc::Disk disk(config.directory, config.files);
  try {
    if (!disk.exists("SPIELE.DAT")) disk.write("SPIELE.DAT", assets::default_spiele_dat());
  } catch (const pc::DiskError& e) {
    std::fprintf(stderr, "farnglocke: cannot write SPIELE.DAT: %s\n", e.what());
  }

  std::string first(64, '\0');
  web_first_program(first.data(), static_cast<int>(first.size()));
  first.resize(first.find('\0'));
  const std::string program = registry.lookup(first).value_or("SPIELE");

  pc::Machine machine(config);
  machine.set_catalog(&registry);
  web_font(config.character_rom.data(), static_cast<int>(config.character_rom.size()));
  PagePrinter printer;
  machine.printer().connect(&printer);
  const auto driver = web::create(machine);
  machine.set_driver(driver.get());
  try {
    host::SessionOptions session;
    session.report_error = [](const std::string& line) {
      std::fprintf(stderr, "farnglocke: %s\n", line.c_str());
    };
    session.dos_prompt = true;
    host::run_session(machine, registry, program, session);
  } catch (const frontends::Halt&) {
  }
  machine.set_driver(nullptr);
  machine.printer().end_job();
  web_session_ended();
  return 0;
}
