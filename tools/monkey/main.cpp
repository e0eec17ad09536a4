// farnglocke_monkey: random keys for every registered program (or the named ones), each run
// in a child process, and a report of crashes, sanitizer findings, hangs and stray writes.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "assets/spiele_dat.h"
#include "host/registry.h"
#include "tools/monkey/monkey.h"

namespace {

constexpr int usage_status = 2;

constexpr std::string_view usage_text =
    "usage: farnglocke_monkey [OPTIONS] [PROGRAM...]   (default: every program)\n"
    "  --seed N          the first seed (default 1)\n"
    "  --seeds K         runs per program, seeds N to N+K-1 (default 1)\n"
    "  --seconds S       emulated time per run (default 60)\n"
    "  --minutes M       the same in minutes\n"
    "  --hang-seconds W  wall-clock seconds an emulated second may take (default 30)\n"
    "  --frozen-seconds F  emulated seconds of a still screen and speaker, while keys\n"
    "                    arrive, that count as a frozen program (default 300)\n"
    "  --keep            keep every run's directories (failed runs are always kept)\n"
    "  --here            one program, one seed, in this process (for a debugger)\n"
    "  --list            the programs, one a line\n";

struct UsageError {
  std::string what;
};

double number(std::string_view option, const std::string& text) {
  double v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || !(v >= 0))
    throw UsageError{"bad number for " + std::string(option) + ": '" + text + "'"};
  return v;
}

double seconds(pc::Ticks t) {
  return static_cast<double>(t) / pc::pit_input_hz;
}

std::string replay(const monkey::Run& run, const monkey::Limits& limits) {
  std::string frozen;
  if (limits.frozen_span != monkey::default_frozen_span)
    frozen = " --frozen-seconds " +
             std::to_string(static_cast<long long>(seconds(limits.frozen_span) + 0.5));
  return "farnglocke_monkey --seed " + std::to_string(run.seed) + " --seconds " +
         std::to_string(static_cast<long long>(seconds(run.span) + 0.5)) + frozen + " " +
         run.program;
}

// Runs per program, and how many of them reached the program's deep state.
struct Depth {
  int runs = 0;
  int deep = 0;
  bool has_deep_state = false;
};

}  // namespace

int main(int argc, char** argv) {
  host::Registry registry;
  app::register_programs(registry);
  std::uint64_t first_seed = 1;
  std::uint64_t seeds = 1;
  double span_seconds = 60;
  monkey::Limits limits;
  bool here = false;
  std::vector<std::string> programs;
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& a = args[i];
      auto value = [&]() -> const std::string& {
        if (i + 1 >= args.size()) throw UsageError{a + " needs a value"};
        return args[++i];
      };
      if (a == "--seed") {
        first_seed = static_cast<std::uint64_t>(number(a, value()));
      } else if (a == "--seeds") {
        seeds = static_cast<std::uint64_t>(number(a, value()));
      } else if (a == "--seconds") {
        span_seconds = number(a, value());
      } else if (a == "--minutes") {
        span_seconds = number(a, value()) * 60;
      } else if (a == "--hang-seconds") {
        limits.hang_seconds = number(a, value());
      } else if (a == "--frozen-seconds") {
        limits.frozen_span = pc::ticks_from_s(number(a, value()));
      } else if (a == "--keep") {
        limits.keep = true;
      } else if (a == "--here") {
        here = true;
      } else if (a == "--list") {
        for (const auto& n : registry.names()) std::cout << n << "\n";
        return 0;
      } else if (a == "--help") {
        std::cout << usage_text;
        return 0;
      } else if (!a.empty() && a[0] == '-') {
        throw UsageError{"unknown option " + a};
      } else {
        const auto name = registry.lookup(a);
        if (!name) throw UsageError{"no program named '" + a + "'"};
        programs.push_back(*name);
      }
    }
    if (programs.empty()) programs = registry.names();
    if (here && (programs.size() != 1 || seeds != 1))
      throw UsageError{"--here runs one program with one seed"};
  } catch (const UsageError& e) {
    std::cerr << "farnglocke_monkey: " << e.what << "\n" << usage_text;
    return usage_status;
  }
  const pc::Ticks span = pc::ticks_from_s(span_seconds);

  if (here) {
    const monkey::Run run{programs.front(), first_seed, span};
    const auto dir = std::filesystem::temp_directory_path() /
                     ("farnglocke-monkey-here-" + std::to_string(first_seed));
    std::filesystem::create_directories(dir);
    if (!std::filesystem::exists(dir / "SPIELE.DAT")) {
      std::ofstream list(dir / "SPIELE.DAT", std::ios::binary);
      list << assets::default_spiele_dat();
    }
    std::cout << "PC directory " << dir.string() << "\n";
    return monkey::run_here(registry, run, dir, -1, &std::cout, limits.frozen_span);
  }

  int failures = 0;
  int runs = 0;
  pc::Ticks emulated = 0;
  double wall = 0;
  std::vector<std::pair<std::string, Depth>> depths;
  for (const auto& program : programs) {
    Depth& depth = depths.emplace_back(program, Depth{}).second;
    const std::string name = host::normalize_name(program);
    depth.has_deep_state = !monkey::deep_texts(program).empty() || name == "SPIELE" ||
                           name == "BIORHYTHMUS" || name == "AUTOKOSTEN";
    for (std::uint64_t s = 0; s < seeds; ++s) {
      const monkey::Run run{program, first_seed + s, span};
      const monkey::Setup setup = monkey::setup_for(run);
      monkey::Outcome out;
      try {
        out = monkey::supervise(registry, run, limits);
      } catch (const std::system_error& e) {
        std::cerr << "farnglocke_monkey: " << e.what() << "\n";
        return usage_status;
      }
      ++runs;
      emulated += out.figures.emulated;
      wall += out.wall_seconds;
      const monkey::Figures& f = out.figures;
      const bool deep = monkey::reached_deep_state(program, f);
      ++depth.runs;
      if (deep) ++depth.deep;
      std::printf(
          "%s %-15s seed %-6llu %-6s %05.0f s of day: %7.1f s emulated, %6.2f s wall, %llu keys"
          " (%llu held), %llu answers, %llu restarts, %llu starts, %llu print jobs%s%s,"
          " longest busy %.1f s\n",
          out.ok ? "ok  " : "FAIL", program.c_str(), static_cast<unsigned long long>(run.seed),
          setup.mono ? "mono" : "colour", setup.seconds_of_day, seconds(f.emulated),
          out.wall_seconds, static_cast<unsigned long long>(f.keys),
          static_cast<unsigned long long>(f.holds), static_cast<unsigned long long>(f.answers),
          static_cast<unsigned long long>(f.restarts), static_cast<unsigned long long>(f.starts),
          static_cast<unsigned long long>(f.print_jobs), f.scores_saved ? ", scores saved" : "",
          f.deep ? ", game over/result seen" : "", seconds(f.longest_busy));
      if (!out.ok) {
        ++failures;
        std::printf("  %s\n  replay: %s  (add --here to run it in a debugger)\n", out.what.c_str(),
                    replay(run, limits).c_str());
        std::printf("  directories kept in %s; the end of the log:\n%s\n", out.kept.c_str(),
                    out.log_tail.c_str());
      } else if (!out.kept.empty()) {
        std::printf("  directories kept in %s\n", out.kept.c_str());
      }
      std::fflush(stdout);
    }
  }
  // How deep the runs got: the share that reached a game over, a result or a print job.
  std::printf("depth:");
  for (const auto& [name, d] : depths) {
    if (d.has_deep_state) {
      std::printf(" %s %d/%d", name.c_str(), d.deep, d.runs);
    } else {
      std::printf(" %s -", name.c_str());
    }
  }
  std::printf("\n");
  std::printf("monkey: %zu programs, %d runs, %.2f emulated hours in %.0f s wall, %d failures\n",
              programs.size(), runs, seconds(emulated) / 3600.0, wall, failures);
  return failures == 0 ? 0 : 1;
}
