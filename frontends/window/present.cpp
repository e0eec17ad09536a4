#include "frontends/window/present.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace window {

namespace {

std::runtime_error cannot_draw() {
  return std::runtime_error(std::string("cannot draw into the window: ") + SDL_GetError());
}

// SDL's software renderer is the default (or was asked for): then drawing straight into the
// window's surface does the same work, minus a full copy per frame.
bool software_wanted() {
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  return !driver || SDL_strcasecmp(driver, "software") == 0;
}

// Converts the picture's pixels of `region` into `format` at `dest` (the region's first pixel).
void convert(const render::Picture& picture, Rect region, std::uint32_t format, void* dest,
             int pitch) {
  const auto* first = picture.rgba.data() +
                      static_cast<std::size_t>((region.y * render::picture_width + region.x) * 4);
  if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
    // The usual window format, done here: SDL's general conversion sets up a blit each call,
    // which for a cursor blink costs more than the pixels.
    for (int y = 0; y < region.h; ++y) {
      const std::uint8_t* in = first + static_cast<std::ptrdiff_t>(y) * render::picture_width * 4;
      std::uint8_t* out = static_cast<std::uint8_t*>(dest) + static_cast<std::ptrdiff_t>(y) * pitch;
      for (int x = 0; x < region.w; ++x) {
        // R G B A in memory, read as one word: red and blue change places.
        std::uint32_t v;
        std::memcpy(&v, in + 4 * x, 4);
        v = 0xff000000u | (v & 0x0000ff00u) | (v >> 16 & 0xffu) | (v & 0xffu) << 16;
        std::memcpy(out + 4 * x, &v, 4);
      }
    }
    return;
  }
  SDL_ConvertPixels(region.w, region.h, SDL_PIXELFORMAT_RGBA32, first, render::picture_width * 4,
                    format, dest, pitch);
}

// The window's parts outside `area`.
std::array<SDL_Rect, 4> bars(int w, int h, Rect area) {
  return {{{0, 0, w, area.y},
           {0, area.y + area.h, w, h - area.y - area.h},
           {0, area.y, area.x, area.h},
           {area.x + area.w, area.y, w - area.x - area.w, area.h}}};
}

}  // namespace

Presenter::Presenter(SDL_Window* window, X11Link* x11) : window_(window), x11_(x11) {
  const std::uint32_t format = SDL_GetWindowPixelFormat(window);
  if (software_wanted() && SDL_BYTESPERPIXEL(format) == 4 && !SDL_ISPIXELFORMAT_INDEXED(format) &&
      SDL_GetWindowSurface(window)) {
    direct_ = true;
    format_ = format;
    converted_.resize(static_cast<std::size_t>(render::picture_width * render::picture_height));
    return;
  }
  renderer_.reset(SDL_CreateRenderer(window, -1, 0));
  if (!renderer_) renderer_.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
  if (!renderer_) throw cannot_draw();
  // The texture in the window's own format, so that presenting is a plain scaled copy
  // (a conversion while scaling costs several times more).
  format_ = format;
  if (format_ == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_INDEXED(format_))
    format_ = SDL_PIXELFORMAT_RGB888;
  texture_.reset(SDL_CreateTexture(renderer_.get(), format_, SDL_TEXTUREACCESS_STREAMING,
                                   render::picture_width, render::picture_height));
  if (!texture_) throw cannot_draw();
}

void Presenter::output_size(int& w, int& h) {
  w = h = 0;
  if (!direct_) {
    SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
  } else if (const SDL_Surface* s = SDL_GetWindowSurface(window_)) {
    w = s->w;
    h = s->h;
  }
}

std::string Presenter::name() const {
  if (direct_) return "window surface";
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_.get(), &info);
  return std::string(info.name ? info.name : "?") + " renderer";
}

void Presenter::show(const render::Picture& picture, Rect area, Rect changed, bool full) {
  if (direct_) {
    show_on_surface(picture, area, changed, full);
  } else {
    show_through_texture(picture, area, full ? whole_picture : changed);
  }
}

void Presenter::show_on_surface(const render::Picture& picture, Rect area, Rect changed,
                                bool full) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;  // the window is being resized; its next expose draws all
  // A new surface (the window changed size) or a new place for the picture: everything again.
  if (surface != surface_ || surface->w != surface_w_ || surface->h != surface_h_ ||
      !(area == scaler_.area()) || surface->format->format != format_) {
    full = true;
    surface_ = surface;
    surface_w_ = surface->w;
    surface_h_ = surface->h;
    format_ = surface->format->format;
    scaler_ = Scaler(area, surface->w, surface->h);
  }
  if (full) changed = whole_picture;
  if (is_empty(changed)) return;
  convert(picture, changed, format_,
          converted_.data() + changed.y * render::picture_width + changed.x,
          render::picture_width * 4);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  scaler_.scale(converted_.data(), changed, static_cast<std::uint32_t*>(surface->pixels),
                surface->pitch / 4);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (full) {
    for (const SDL_Rect& bar : bars(surface->w, surface->h, area))
      if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window_);
    return;
  }
  const Rect t = scaler_.target_of(changed);
  if (is_empty(t)) return;
  const SDL_Rect target{t.x, t.y, t.w, t.h};
  if (x11_ && x11_->put(*surface, target)) return;
  SDL_UpdateWindowSurfaceRects(window_, &target, 1);
}

void Presenter::show_through_texture(const render::Picture& picture, Rect area, Rect changed) {
  // The texture keeps what it was given; only the changed part is converted into it. The
  // renderer's back buffer does not keep anything, so the window is drawn whole.
  if (!is_empty(changed)) {
    const SDL_Rect rect{changed.x, changed.y, changed.w, changed.h};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_.get(), &rect, &pixels, &pitch) != 0) return;
    convert(picture, changed, format_, pixels, pitch);
    SDL_UnlockTexture(texture_.get());
  }
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  for (const SDL_Rect& bar : bars(w, h, area))
    if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_.get(), &bar);
  const SDL_Rect dst{area.x, area.y, area.w, area.h};
  SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &dst);
  SDL_RenderPresent(renderer_.get());
}

}  // namespace window
