#pragma once
// What the window's plug-in library gives the executable that loads it: window::create, and
// what both must agree on for a call across the library's edge to be sound.

#include <cstddef>
#include <memory>

#include "frontends/window/window.h"

namespace window {

struct Plugin {
  const char* abi;
  std::size_t settings_size;
  std::unique_ptr<pc::Driver> (*create)(pc::Machine& machine, const Settings& settings,
                                        script::Runner* script);
};
inline constexpr const char* plugin_file = "farnglocke-window.so";
inline constexpr const char* plugin_symbol = "farnglocke_window_plugin";

}  // namespace window
