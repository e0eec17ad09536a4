// The entry of the window plug-in library.
#include "frontends/window/plugin.h"

extern "C" __attribute__((visibility("default"))) const window::Plugin* farnglocke_window_plugin() {
  static constexpr window::Plugin plugin{FARNGLOCKE_PLUGIN_ABI, sizeof(window::Settings),
                                         &window::create};
  return &plugin;
}
