#pragma once
// The window's own use of SDL's connection to an X server, for the two things SDL makes dear
// when nothing but a cursor blinks:
// - A small change goes as a plain image request, its pixels in the request. SDL sends its
//   surface through shared memory and then waits for the server's reply before it may touch
//   the memory again; that round trip is a second wake-up a blink.
// - The wait for events sleeps on the connection alone. SDL's wait looks through all its
//   sources (the server, controllers, device monitors) twice on each side of its sleep.

#include <SDL.h>

#include <cstddef>
#include <memory>

namespace window {

class X11Link {
 public:
  // Changes of up to this many bytes of pixels go as plain requests; larger ones through
  // SDL's shared memory, which saves copying them through the socket.
  static constexpr std::size_t largest_put_bytes = 256 * 1024;

  struct Connection;

  // Empty when the window is not shown by an X server (Wayland, a console, no X11 here).
  static std::unique_ptr<X11Link> open(SDL_Window* window);
  explicit X11Link(std::unique_ptr<Connection> connection);  // made by open()
  ~X11Link();
  X11Link(const X11Link&) = delete;
  X11Link& operator=(const X11Link&) = delete;

  // Sends `rect` of `surface` (the window's surface, 32 bits a pixel) to the window. It
  // goes out when the next wait begins. False when it did not (the caller then updates
  // the window through SDL).
  bool put(const SDL_Surface& surface, const SDL_Rect& rect);
  // Sends what is waiting and sleeps until the server has something for us, a signal comes
  // or `ms` milliseconds have passed. True unless the time ran out with nothing come.
  bool wait(int ms);

 private:
  std::unique_ptr<Connection> connection_;
};

}  // namespace window
