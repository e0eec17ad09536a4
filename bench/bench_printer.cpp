// The printer: a page of text as a PDF, and a long job through the printer as a program
// prints it (written as it comes, cut after 1000 pages), with the process's peak memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "app/printer_sink.h"
#include "frontends/printout/pdf.h"
#include "host/posix_files.h"
#include "pc/disk.h"

namespace {

std::string page_of_lines() {
  std::string page;
  for (int i = 0; i < 64; ++i)
    page += "MO    12 MRZ   1984        G          X     E      K    ZEILE " + std::to_string(i) +
            "\r\n";
  return page;
}

double peak_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_PdfPage(benchmark::State& state) {
  const std::string page = page_of_lines();
  std::size_t bytes = 0;
  auto job = printout::open_pdf([&bytes](const unsigned char*, std::size_t n) {
    bytes += n;
    return true;
  });
  for (auto _ : state)
    for (const char c : page) job->put(static_cast<std::uint8_t>(c));
  job->finish();
  state.SetItemsProcessed(state.iterations());
  state.counters["pdf_bytes_per_page"] =
      static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PdfPage);

// 1600 pages printed, as a ZEITRAUM of 100000 days does: 1000 written, the rest cut.
void BM_LongPrintJob(benchmark::State& state) {
  const std::string page = page_of_lines();
  const auto dir = std::filesystem::temp_directory_path() / "farnglocke-bench-printer";
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    pc::Disk disk(dir, host::posix_files());
    app::PrintSettings settings;
    settings.pdf = printout::open_pdf;
    app::Printer printer(disk, settings, nullptr);
    for (int p = 0; p < 1600; ++p)
      for (const char c : page) printer.print(static_cast<std::uint8_t>(c));
    printer.end_job();
  }
  std::filesystem::remove_all(dir);
  state.counters["peak_MiB"] = peak_mib();
}
BENCHMARK(BM_LongPrintJob)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
