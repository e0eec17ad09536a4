#pragma once
// Putting the picture on the screen. Where SDL would draw in software anyway, the picture
// goes straight into the window's own surface, scaled here, and only the part that changed
// is scaled and sent (a cursor blink costs a few hundred pixels, not the whole window).
// With an accelerated renderer (chosen through SDL_RENDER_DRIVER) it goes through a
// streaming texture that takes only the changed rows.

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "frontends/render/renderer.h"
#include "frontends/window/dirty.h"
#include "frontends/window/layout.h"
#include "frontends/window/x11_link.h"

namespace window {

class Presenter {
 public:
  // Throws std::runtime_error when the window cannot be drawn into. `x11` may be null.
  Presenter(SDL_Window* window, X11Link* x11);
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // The window's drawable size in pixels.
  void output_size(int& w, int& h);
  // Shows `picture` in `area` of the window, black bars around it. Only `changed` (picture
  // pixels) differs from the picture shown last, unless `full` asks for everything again.
  void show(const render::Picture& picture, Rect area, Rect changed, bool full);
  // How it draws, for the figures at the end of a run.
  std::string name() const;

 private:
  void show_on_surface(const render::Picture& picture, Rect area, Rect changed, bool full);
  void show_through_texture(const render::Picture& picture, Rect area, Rect changed);

  struct SdlDelete {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
  };

  SDL_Window* window_;
  // The window-surface path.
  bool direct_ = false;
  std::uint32_t format_ = SDL_PIXELFORMAT_RGB888;
  std::vector<std::uint32_t> converted_;  // the picture in the surface's pixel format
  Scaler scaler_;
  const SDL_Surface* surface_ = nullptr;  // the surface drawn last (a new one is blank)
  int surface_w_ = 0, surface_h_ = 0;
  X11Link* x11_;  // small changes straight to an X server, if it is one
  // The renderer path.
  std::unique_ptr<SDL_Renderer, SdlDelete> renderer_;
  std::unique_ptr<SDL_Texture, SdlDelete> texture_;
};

}  // namespace window
