#pragma once
// Plug-in libraries loaded only when they are used (the window, the PDF printout), so that
// a run that needs neither does not pay for loading SDL2 or cairo and their libraries.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace app {

// One loaded plug-in; the library stays mapped for the life of the process (code it ran
// may have left handlers behind), the handle is given back when this goes.
class Plugin {
 public:
  // Looks for FILE in `directories` in turn; throws std::runtime_error with one clear line
  // when none holds a loadable library with `symbol`.
  Plugin(const std::string& file, const std::string& symbol,
         const std::vector<std::filesystem::path>& directories);
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  void* entry() const { return entry_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  void* handle_ = nullptr;
  void* entry_ = nullptr;
  std::filesystem::path path_;
};

// Where this executable's plug-ins are: beside it (the build tree), then the install's
// plug-in directory relative to it.
std::vector<std::filesystem::path> plugin_directories();

// A plug-in loaded on first use, from any thread; a failure is kept and given again.
class LazyPlugin {
 public:
  LazyPlugin(std::string file, std::string symbol)
      : file_(std::move(file)), symbol_(std::move(symbol)) {}
  // The entry, loading the library the first time; throws std::runtime_error.
  void* entry();

 private:
  std::string file_, symbol_;
  std::mutex mutex_;
  std::unique_ptr<Plugin> plugin_;
  std::string error_;
};

}  // namespace app
