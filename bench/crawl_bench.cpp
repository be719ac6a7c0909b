// The site crawl against the floor of reading every page file once, on a generated site of
// 20,000 pages with about ten links each, with and without a watched progress; and the link
// scanner on a page that never closes a tag.
#include "crawl/link_scan.h"
#include "crawl/site_crawl.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <stdlib.h>
#include <sys/resource.h>

namespace {

constexpr int PageCount = 20000;
constexpr int LinksPerPage = 10;

// A site in a temporary folder, written once per run and removed at its end.
class TGeneratedSite {
public:
    TGeneratedSite() {
        std::mt19937 random(2024);
        std::uniform_int_distribution<int> page(0, PageCount - 1);
        for (int i = 0; i < PageCount; ++i) {
            std::string text = "<html><head><title>Seite " + std::to_string(i) +
                               "</title></head>\n<body bgcolor=\"white\">\n<p>Zitat " +
                               std::to_string(i) + "</p>\n";
            // The next page keeps every page reachable from page 0.
            for (int k = 0; k < LinksPerPage; ++k) {
                const int target = k == 0 ? (i + 1) % PageCount : page(random);
                text += "<a href=\"" + std::to_string(target) + ".html\">Zitat von " +
                        std::to_string(target) + "</a><br>\n";
            }
            text += "</body></html>\n";
            folder_.write(std::to_string(i) + ".html", text);
        }
    }
    std::string fileOf(int page) const { return folder_.file(std::to_string(page) + ".html"); }

private:
    kj::test::TempDir folder_;
};

const TGeneratedSite& site() {
    static const TGeneratedSite Generated;
    return Generated;
}

double peakResidentMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB
}

void BM_ReadAllPageFiles(benchmark::State& state) {
    const TGeneratedSite& generated = site();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (int i = 0; i < PageCount; ++i) {
            bytes += kj::ReadWholeFile(generated.fileOf(i)).size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * PageCount);
}
BENCHMARK(BM_ReadAllPageFiles)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_ReadSite(benchmark::State& state) {
    const TGeneratedSite& generated = site();
    const bool undirected = state.range(0) != 0;
    // progress:1 watches the crawl as a terminal's progress line does, and draws nothing.
    kj::TProgress watched([](const kj::TProgress&) {}, std::chrono::milliseconds(100));
    kj::TProgress* progress = state.range(1) != 0 ? &watched : nullptr;
    std::int32_t count = 0;
    for (auto _ : state) {
        kj::TSites sites;
        kj::ReadSite(generated.fileOf(0), undirected, sites, kj::TSiteForm::Rows, progress);
        count = sites.Count;
        benchmark::DoNotOptimize(sites.Links.data());
    }
    state.SetItemsProcessed(state.iterations() * PageCount);
    state.counters["pages"] = count;
    // Process-wide peak so far: run this case alone (--benchmark_filter) to read it for the crawl.
    state.counters["peakRSS_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_ReadSite)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"undirected", "progress"})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

void BM_ScanPageWithoutTagEnds(benchmark::State& state) {
    std::string text = "<body>";
    while (text.size() < (std::size_t{50} << 20U)) {
        text += "<a href=\"x<a title='<";
    }
    for (auto _ : state) {
        kj::TStringList list;
        kj::scanLinks(text, "", list, [](const std::string&) { return true; });
        benchmark::DoNotOptimize(list.count());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ScanPageWithoutTagEnds)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
