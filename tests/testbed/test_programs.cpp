#include "tests/testbed/test_programs.h"

#include <string>

#include "pc/machine.h"

namespace testbed {

namespace {

void say(pc::Machine& m, std::string_view text) {
  m.dos().write_string(text);
}

// Echoes typed keys; 'w' switches to 40 columns, 'p' writes on page 1 and shows it,
// 'b' rings the bell, 'd' prints a one-line job, 'f' shows "Blitz" for a third of a
// millisecond after 100 ms, 'g' starts TESTGFX, Esc ends to DOS.
void test_text(pc::Machine& m) {
  m.video_bios().set_mode(m.video().adapter() == pc::Adapter::mono ? pc::mode_mono80
                                                                   : pc::mode_text80);
  say(m, "Tastentest: Taste druecken\r\n");
  for (;;) {
    const std::uint8_t ch = m.dos().read_char_raw();
    if (ch == 27) m.dos().terminate();
    if (ch == 0) {
      const std::uint8_t scan = m.dos().read_char_raw();
      say(m, "Sondertaste " + std::to_string(scan) + "\r\n");
      continue;
    }
    switch (ch) {
      case 'w':
        m.video_bios().set_mode(pc::mode_text40);
        say(m, "Breite 40\r\n");
        break;
      case 'p':
        m.video_bios().set_cursor(1, 0, 0);
        for (char c : std::string("Seite 1"))
          m.video_bios().teletype(static_cast<std::uint8_t>(c), 1);
        m.video_bios().set_shown_page(1);
        break;
      case 'b':
        m.dos().write_char(pc::bell_char);
        break;
      case 'd':
        for (char c : std::string("Drucktest\r\n")) m.printer().write(static_cast<std::uint8_t>(c));
        m.printer().end_job();
        say(m, "gedruckt\r\n");
        break;
      case 'f': {
        const std::string flash = "Blitz";
        constexpr std::uint16_t at = 12 * 80 * 2;  // row 13
        m.wait(pc::ticks_from_ms(100));
        for (std::size_t i = 0; i < flash.size(); ++i)
          m.poke(pc::colour_video_segment, static_cast<std::uint16_t>(at + 2 * i),
                 static_cast<std::uint8_t>(flash[i]));
        m.charge(pc::ticks_from_us(300));
        for (std::size_t i = 0; i < flash.size(); ++i)
          m.poke(pc::colour_video_segment, static_cast<std::uint16_t>(at + 2 * i), ' ');
        say(m, "vorbei\r\n");
        break;
      }
      case 'g':
        if (!m.dos().exec("testgfx")) say(m, "kein Programm\r\n");
        break;
      case 'x':
        if (!m.dos().exec("gibtsnicht")) say(m, "kein Programm\r\n");
        break;
      default: {
        const std::uint8_t attr = 0x1E;  // yellow on blue
        m.video_bios().write_char_attr(ch, attr, 0);
        const pc::Cursor c = m.video_bios().cursor(0);
        m.video_bios().set_cursor(0, c.row, c.column + 1);
        break;
      }
    }
  }
}

// Draws four colour bars and a text line in mode 4; '1' selects palette 1, '0' palette 0,
// any other key leaves to TESTTEXT.
void test_graphics(pc::Machine& m) {
  m.video_bios().set_mode(pc::mode_graphics320);
  for (int y = 100; y < 120; ++y)
    for (int x = 0; x < 320; ++x) m.video().set_pixel(x, y, x / 80);
  m.charge(pc::ticks_from_us(100));
  m.video_bios().set_cursor(0, 2, 3);
  for (char c : std::string("Grafik")) m.video_bios().teletype(static_cast<std::uint8_t>(c), 0, 2);
  for (;;) {
    const std::uint8_t ch = m.dos().read_char_raw();
    if (ch == '1' || ch == '0') {
      m.video_bios().set_palette(ch - '0');
      continue;
    }
    m.dos().exec("testtext");
  }
}

// Plays a rising scale through timer channel 2 and the speaker gate, then ends to DOS.
void test_sound(pc::Machine& m) {
  constexpr int notes[] = {262, 294, 330, 349};
  m.out(pc::port_timer_control, 0xB6);
  for (int hz : notes) {
    const auto divisor = static_cast<std::uint16_t>(pc::pit_input_hz / hz);
    m.out(pc::port_timer_channel2, static_cast<std::uint8_t>(divisor & 0xFF));
    m.out(pc::port_timer_channel2, static_cast<std::uint8_t>(divisor >> 8));
    m.out(pc::port_system_control, m.in(pc::port_system_control) | 3);
    m.wait(pc::ticks_from_ms(100));
  }
  m.out(pc::port_system_control, m.in(pc::port_system_control)&0xFC);
  say(m, "Ende\r\n");
  m.wait(pc::ticks_from_ms(10));
}

// Shows all 256 characters in a 16x16 grid (the picture of the font in the README).
void test_font(pc::Machine& m) {
  m.video_bios().set_mode(pc::mode_text40);
  m.video_bios().set_cursor_shape(0x20, 0);
  for (int code = 0; code < 256; ++code) {
    const pc::CharAttr cell{static_cast<std::uint8_t>(code), 0x0F};
    m.video_bios().put_cell(0, 4 + code / 16, 4 + (code % 16) * 2, cell);
  }
  m.dos().read_char_raw();
}

}  // namespace

void register_test_programs(host::Registry& registry) {
  registry.add("testtext", &test_text);
  registry.add("testgfx", &test_graphics);
  registry.add("testsound", &test_sound);
  registry.add("testfont", &test_font);
}

}  // namespace testbed
