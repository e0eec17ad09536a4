#include "frontends/window/x11_link.h"

#include <SDL_syswm.h>
#include <poll.h>

#if defined(FARNGLOCKE_HAVE_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace window {

#if defined(FARNGLOCKE_HAVE_X11)

struct X11Link::Connection {
  Display* display = nullptr;  // SDL's connection: SDL closes it
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  XImage image{};  // the surface's memory described as an image, for the surface last sent
  ~Connection() {
    if (gc) XFreeGC(display, gc);
  }
};

std::unique_ptr<X11Link> X11Link::open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  auto c = std::make_unique<Connection>();
  c->display = info.info.x11.display;
  c->window = info.info.x11.window;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(c->display, c->window, &attributes)) return nullptr;
  c->visual = attributes.visual;
  c->depth = attributes.depth;
  XGCValues values{};
  values.graphics_exposures = False;
  c->gc = XCreateGC(c->display, c->window, GCGraphicsExposures, &values);
  if (!c->gc) return nullptr;
  return std::make_unique<X11Link>(std::move(c));
}

bool X11Link::put(const SDL_Surface& surface, const SDL_Rect& rect) {
  if (surface.format->BytesPerPixel != 4 ||
      static_cast<std::size_t>(rect.w) * static_cast<std::size_t>(rect.h) * 4 > largest_put_bytes)
    return false;
  Connection& c = *connection_;
  XImage& image = c.image;
  // Xlib copies the rectangle out of the surface's memory.
  if (image.data != surface.pixels || image.width != surface.w || image.height != surface.h ||
      image.bytes_per_line != surface.pitch) {
    image = XImage{};
    image.width = surface.w;
    image.height = surface.h;
    image.format = ZPixmap;
    image.data = static_cast<char*>(surface.pixels);
    image.byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = c.depth;
    image.bytes_per_line = surface.pitch;
    image.bits_per_pixel = 32;
    image.red_mask = c.visual->red_mask;
    image.green_mask = c.visual->green_mask;
    image.blue_mask = c.visual->blue_mask;
    if (!XInitImage(&image)) {
      image = XImage{};
      return false;
    }
  }
  XPutImage(c.display, c.window, c.gc, &image, rect.x, rect.y, rect.x, rect.y,
            static_cast<unsigned>(rect.w), static_cast<unsigned>(rect.h));
  // Not flushed here but as the window goes to sleep (wait() or SDL's own wait), so that the
  // server, woken by the request, does not take the processor from us while we still work.
  return true;
}

bool X11Link::wait(int ms) {
  Display* display = connection_->display;
  XFlush(display);
  if (XEventsQueued(display, QueuedAlready) > 0) return true;
  pollfd fd{ConnectionNumber(display), POLLIN, 0};
  return poll(&fd, 1, ms) != 0;  // an error (a signal) counts as something come
}

#else

struct X11Link::Connection {};

std::unique_ptr<X11Link> X11Link::open(SDL_Window*) {
  return nullptr;
}

bool X11Link::put(const SDL_Surface&, const SDL_Rect&) {
  return false;
}

bool X11Link::wait(int) {
  return true;
}

#endif

X11Link::X11Link(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

X11Link::~X11Link() = default;

}  // namespace window
