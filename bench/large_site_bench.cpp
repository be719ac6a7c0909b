// Reading and searching web-like sites of 10⁴ to 2·10⁵ pages (and 10⁶ with the environment
// variable KJ_BENCH_MILLION=1), each against the floor of reading its page files once, measured
// in the same iterations: what `knotenjagd read` and `knotenjagd search` without a trace do,
// without the matrix.
#include "bench/allocation_count.h"
#include "bench/site_generator.h"
#include "crawl/link_scan.h"
#include "crawl/site_crawl.h"
#include "decider/structure_decider.h"
#include "support/fixtures.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>
#include <time.h>

using kj::bench::liveBytes;
using kj::bench::peakBytes;

namespace {

using TClock = std::chrono::steady_clock;
constexpr double MiB = 1024.0 * 1024.0;

// One site at a time: the sites of the larger cases take gigabytes of the memory file system.
const kj::bench::TGeneratedSite& siteOf(std::int32_t pages) {
    static std::unique_ptr<kj::bench::TGeneratedSite> site;
    if (!site || site->pages() != pages) {
        site.reset();
        site = std::make_unique<kj::bench::TGeneratedSite>(pages, 2024);
    }
    return *site;
}

double secondsOf(TClock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// The processor time of this process so far: on a machine shared with other work the wall clock
// also counts the waits for a core, this does not.
double processorSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Reading every page file once, in page order: the floor.
double floorSeconds(const kj::bench::TGeneratedSite& site, double& processor) {
    const double processorStart = processorSeconds();
    const auto start = TClock::now();
    std::size_t bytes = 0;
    for (std::int32_t i = 0; i < site.pages(); ++i) {
        bytes += kj::ReadWholeFile(site.fileOf(i)).size();
    }
    benchmark::DoNotOptimize(bytes);
    processor += processorSeconds() - processorStart;
    return secondsOf(TClock::now() - start);
}

double peakResidentMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB
}

// A cycle of ten pages, the structure of the search cases.
const kj::TStructure& tenCycle() {
    static const auto Structure = kj::test::structureOf(10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0});
    return *Structure;
}

// The crawl (and with search, the decider on a ten-page cycle) against the floor, which each
// iteration measures before or after it by turns. The time is the command's work; floor_s is the
// floor's, ratio the command's time over the floor's, cpu_ratio the same in processor time and
// cpu_s the command's processor time; heap_MiB the most memory the work held at once (with the
// page texts it reads), bytes_per_link that per link of the site.
void runCase(benchmark::State& state, bool search) {
    const auto pages = static_cast<std::int32_t>(state.range(0));
    const bool undirected = state.range(1) != 0;
    const kj::bench::TGeneratedSite& site = siteOf(pages);
    double floorTotal = 0;
    double floorProcessor = 0;
    double workProcessor = 0;
    double workTotal = 0;
    double searchTotal = 0;
    std::size_t heap = 0;
    bool contained = false;
    std::int64_t turn = 0;
    for (auto _ : state) {
        if (turn % 2 == 0) {
            floorTotal += floorSeconds(site, floorProcessor);
        }
        const std::size_t before = liveBytes;
        peakBytes = before;
        const double processorStart = processorSeconds();
        const auto start = TClock::now();
        {
            kj::TSites sites;
            kj::ReadSite(site.fileOf(0), undirected, sites, kj::TSiteForm::Rows);
            if (search) {
                const auto searchStart = TClock::now();
                std::vector<std::int32_t> placement;
                contained = kj::decideStructure(tenCycle(), sites, placement);
                searchTotal += secondsOf(TClock::now() - searchStart);
            }
            benchmark::DoNotOptimize(sites.Links.data());
        }
        const double work = secondsOf(TClock::now() - start);
        workProcessor += processorSeconds() - processorStart;
        state.SetIterationTime(work);
        workTotal += work;
        heap = std::max(heap, peakBytes - before);
        if (turn % 2 != 0) {
            floorTotal += floorSeconds(site, floorProcessor);
        }
        ++turn;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["pages"] = pages;
    state.counters["links"] = static_cast<double>(site.links());
    state.counters["floor_s"] = floorTotal / iterations;
    state.counters["ratio"] = workTotal / floorTotal;
    state.counters["cpu_ratio"] = workProcessor / floorProcessor;
    state.counters["cpu_s"] = workProcessor / iterations;
    if (search) {
        state.counters["search_s"] = searchTotal / iterations;
        state.counters["contained"] = contained ? 1 : 0;
    }
    state.counters["heap_MiB"] = static_cast<double>(heap) / MiB;
    state.counters["bytes_per_link"] =
        static_cast<double>(heap) / static_cast<double>(site.links());
    // Process-wide: the largest case run so far; run one case alone to read it for that case.
    state.counters["peakRSS_MiB"] = peakResidentMiB();
}

void BM_Read(benchmark::State& state) {
    runCase(state, false);
}
void BM_Search(benchmark::State& state) {
    runCase(state, true);
}

void registerCases() {
    std::vector<std::pair<std::int64_t, std::int64_t>> sizes = {
        {10000, 5}, {20000, 5}, {100000, 3}, {200000, 3}};
    if (const char* million = std::getenv("KJ_BENCH_MILLION");
        million != nullptr && std::string(million) == "1") {
        sizes.emplace_back(1000000, 1);
    }
    // By size, so that each site is written once.
    for (const auto& [pages, iterations] : sizes) {
        for (const std::int64_t undirected : {0, 1}) {
            benchmark::RegisterBenchmark("BM_Read", BM_Read)
                ->Args({pages, undirected})
                ->ArgNames({"pages", "undirected"})
                ->Iterations(iterations)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark("BM_Search", BM_Search)
            ->Args({pages, 0})
            ->ArgNames({"pages", "undirected"})
            ->Iterations(iterations)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    registerCases();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
