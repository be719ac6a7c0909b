// Generating sites of 10,000, 46,340 and 1,000,000 pages for a 4-vertex structure with two
// structures to avoid. WritePages is measured against writing the same bytes to the same number
// of files with plain file writes; the peak memory of each run is reported beside its bound,
// 128 MiB up to the window's page limit and 1 GiB for a million pages, which a graph held as
// n² bytes would pass from 11,586 pages on.
//   build/release/bench/generate_bench --benchmark_counters_tabular=true
#include "csm/page_writer.h"
#include "css/trace_sink.h"
#include "platform/file_reading.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "types/checked.h"
#include "types/error.h"
#include "types/structure.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::int32_t PageCount = 10000;
constexpr std::int32_t MillionPages = 1000000;

// A diamond 0 -> 1 -> 3, 0 -> 2 -> 3 to build; a three-link star and a cycle of three to avoid.
// The star occurs when the connector leaves page 0, so the connector moves up once.
struct TStructures {
    std::unique_ptr<kj::TStructure> Diamond =
        kj::test::structureOf(4, {0, 1, 3, -1, 0, 2, 3}, "Raute");
    std::unique_ptr<kj::TStructure> Star =
        kj::test::structureOf(4, {3, 0, 0, 0}, {0, 1, 1, 1}, {0, 1, -1, 0, 2, -1, 0, 3}, "Stern");
    std::unique_ptr<kj::TStructure> Cycle = kj::test::structureOf(3, {0, 1, 2, 0}, "Kreis");
    kj::TStructureList Others{Star.get(), Cycle.get()};
};

kj::TStringList quotations() {
    kj::TStringList lines;
    for (int author = 0; author < 20; ++author) {
        lines.add(" <B>Verfasser " + std::to_string(author) + "</B> (1750-1820)<br>");
        for (int quote = 0; quote < 5; ++quote) {
            lines.add("Ein Satz von mittlerer L\xE4nge, wie ihn eine Zitatensammlung enth\xE4lt, " +
                      std::to_string(quote) + ".<br>");
        }
    }
    return lines;
}

class TSilent : public kj::TMessageSink {
public:
    void showMessage(const std::string&) override {}
};

// The peak resident memory since the last reset, in bytes (Linux: VmHWM, reset through
// clear_refs).
void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
double peakMemory() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) {
            return std::stod(line.substr(6)) * 1024.0;
        }
    }
    return 0.0;
}

void reportMemory(benchmark::State& state, double peak, std::int64_t pages) {
    constexpr double Mebibyte = 1024.0 * 1024.0;
    state.counters["peak_MiB"] = peak / Mebibyte;
    state.counters["bound_MiB"] = pages <= kj::MaxPageCount ? 128.0 : 1024.0;
    if (peak / Mebibyte > state.counters["bound_MiB"]) {
        state.SkipWithError("peak memory past its bound");
    }
}

void BM_BuildPageGraph(benchmark::State& state) {
    const TStructures structures;
    const auto pages = static_cast<std::int32_t>(state.range(0));
    const kj::TGenerationRequest request{*structures.Diamond, structures.Others, "", pages};
    kj::TDiscardTrace trace;
    double peak = 0.0;
    for (auto _ : state) {
        resetPeakMemory();
        kj::TSites sites;
        kj::BuildPageGraph(request, sites, kj::TSearchMode::Decide, trace);
        benchmark::DoNotOptimize(sites.Links.data());
        peak = std::max(peak, peakMemory());
    }
    reportMemory(state, peak, pages);
}
BENCHMARK(BM_BuildPageGraph)
    ->Arg(PageCount)
    ->Arg(kj::MaxPageCount)
    ->Arg(MillionPages)
    ->Unit(benchmark::kMillisecond);

void BM_WritePages(benchmark::State& state) {
    const TStructures structures;
    const auto pages = static_cast<std::int32_t>(state.range(0));
    const kj::test::TempDir dir;
    kj::TDiscardTrace trace;
    TSilent messages;
    double peak = 0.0;
    for (auto _ : state) {
        resetPeakMemory();
        kj::TQuotationSource source(quotations(), 1);
        kj::WritePages({*structures.Diamond, structures.Others, dir.path() + "/", pages}, source,
                       kj::TSearchMode::Decide, trace, messages);
        peak = std::max(peak, peakMemory());
    }
    reportMemory(state, peak, pages);
    state.counters["files"] = pages;
}
BENCHMARK(BM_WritePages)->Arg(PageCount)->Arg(kj::MaxPageCount)->Unit(benchmark::kMillisecond);

// The same bytes, taken from pages that WritePages wrote, written with one open, write and close
// per file.
void BM_PlainFileWrites(benchmark::State& state) {
    const TStructures structures;
    const kj::test::TempDir dir;
    {
        kj::TDiscardTrace trace;
        TSilent messages;
        kj::TQuotationSource source(quotations(), 1);
        kj::WritePages({*structures.Diamond, structures.Others, dir.path() + "/", PageCount},
                       source, kj::TSearchMode::Decide, trace, messages);
    }
    std::vector<std::string> names;
    std::vector<std::string> pages;
    for (std::int32_t i = 0; i < PageCount; ++i) {
        names.push_back(dir.file(std::to_string(i) + ".html"));
        pages.push_back(kj::readFileBytes(names.back()));
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const int fd = ::open(names[i].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            const auto size = static_cast<ssize_t>(pages[i].size());
            if (fd < 0 || ::write(fd, pages[i].data(), pages[i].size()) != size) {
                state.SkipWithError("cannot write");
            }
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    state.counters["files"] = PageCount;
}
BENCHMARK(BM_PlainFileWrites)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
