#include "app/plugin.h"

#include <dlfcn.h>

#include <stdexcept>
#include <system_error>

namespace app {

Plugin::Plugin(const std::string& file, const std::string& symbol,
               const std::vector<std::filesystem::path>& directories) {
  std::string why = "not found in";
  for (const auto& dir : directories) why += " " + dir.string();
  for (const auto& dir : directories) {
    const auto candidate = dir / file;
    std::error_code ec;
    if (!std::filesystem::exists(candidate, ec)) continue;
    void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
      const char* error = dlerror();
      why = error ? error : "cannot be loaded";
      continue;
    }
    void* entry = dlsym(handle, symbol.c_str());
    if (!entry) {
      dlclose(handle);
      why = candidate.string() + " is not a FARNGLOCKE plug-in";
      continue;
    }
    handle_ = handle;
    entry_ = entry;
    path_ = candidate;
    return;
  }
  throw std::runtime_error(file + ": " + why);
}

Plugin::~Plugin() {
  if (handle_) dlclose(handle_);
}

std::vector<std::filesystem::path> plugin_directories() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const auto dir = exe.parent_path();
  return {dir, (dir / FARNGLOCKE_PLUGIN_RELDIR).lexically_normal()};
}

void* LazyPlugin::entry() {
  const std::lock_guard lock(mutex_);
  if (plugin_) return plugin_->entry();
  if (!error_.empty()) throw std::runtime_error(error_);
  try {
    plugin_ = std::make_unique<Plugin>(file_, symbol_, plugin_directories());
  } catch (const std::runtime_error& e) {
    error_ = e.what();
    throw;
  }
  return plugin_->entry();
}

}  // namespace app
