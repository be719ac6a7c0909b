// The structure search where it writes millions of trace lines: a 1,000-page site and a
// structure of two paths whose second path can never be completed, so that every placement of
// the first three vertices is tried. The window's search (the walk, handing over to the decider
// once its bounded trace is cut) into a memory trace; the walk alone into a trace that keeps
// nothing; and the hand-over past a small bound.
#include "css/structure_search.h"
#include "platform/site_matrix.h"
#include "types/structure.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>

namespace {

constexpr std::int32_t PageCount = 1000;
constexpr int LinksPerPage = 10;

const kj::TSites& site() {
    static const kj::TSites Sites = [] {
        kj::TSites built;
        built.Files = std::make_unique<kj::TStringList>();
        std::mt19937 random(7);
        std::uniform_int_distribution<std::int32_t> page(0, PageCount - 1);
        built.Links.resize(PageCount);
        for (std::int32_t i = 0; i < PageCount; ++i) {
            built.Files->add("seiten/" + std::to_string(i) + ".html");
            auto& row = built.Links[static_cast<std::size_t>(i)];
            while (row.size() < LinksPerPage) {
                const std::int32_t target = page(random);
                if (std::find(row.begin(), row.end(), target) == row.end()) {
                    row.push_back(target);
                }
            }
        }
        kj::prepareMatrix(built, PageCount);
        kj::linksIntoMatrix(built, false);
        return built;
    }();
    return Sites;
}

// Path 0 -> 1, then a path 2 -> 3 whose vertex 3 asks for more incoming links than any page has.
std::unique_ptr<kj::TStructure> structure() {
    std::string bytes;
    auto put = [&](std::int32_t value) {
        for (unsigned shift = 0; shift < 32; shift += 8) {
            bytes.push_back(
                static_cast<char>((static_cast<std::uint32_t>(value) >> shift) & 0xFFU));
        }
    };
    put(4);
    for (const std::int32_t minOut : {0, 0, 0, 0}) {
        put(minOut);
    }
    for (const std::int32_t minIn : {0, 0, 0, 1000000}) {
        put(minIn);
    }
    put(3);
    bytes += "Nie";
    for (const std::int32_t vertex : {0, 1, -1, 2, 3}) {
        put(vertex);
    }
    return kj::TStructure::fromBytes(bytes, "nie.stf");
}

void BM_SearchIntoMemoryTrace(benchmark::State& state) {
    const auto pattern = structure();
    kj::TMemoryTrace trace;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            kj::ContainsStructure(*pattern, site(), kj::TSearchMode::WalkThenDecide, trace));
    }
    const std::string text = trace.text();
    const auto lines = std::count(text.begin(), text.end(), '\t');
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["traceMiB"] = static_cast<double>(trace.size()) / (1024.0 * 1024.0);
    state.counters["reservedPerByte"] =
        static_cast<double>(trace.reservedBytes()) / static_cast<double>(trace.size());
    state.counters["truncated"] = trace.truncated() ? 1 : 0;
}
BENCHMARK(BM_SearchIntoMemoryTrace)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_SearchDiscardingTrace(benchmark::State& state) {
    const auto pattern = structure();
    kj::TDiscardTrace trace;
    // progress:1 counts the steps for a watcher, as a terminal's progress line does, and draws
    // nothing: the search's cost with nothing else around it.
    kj::TProgress watched([](const kj::TProgress&) {}, std::chrono::milliseconds(100));
    kj::TProgress* progress = state.range(0) != 0 ? &watched : nullptr;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            kj::ContainsStructure(*pattern, site(), kj::TSearchMode::Walk, trace, progress));
    }
    kj::TMemoryTrace counted;
    kj::ContainsStructure(*pattern, site(), kj::TSearchMode::Walk, counted);
    const std::string text = counted.text();
    state.SetItemsProcessed(state.iterations() * std::count(text.begin(), text.end(), '\t'));
}
BENCHMARK(BM_SearchDiscardingTrace)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("progress")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

// The walk where every closing step asks whether a page links to another: a cycle of three whose
// third vertex asks for more incoming links than any page has, so that the walk tries every path
// of two links and asks each time whether its end links back. matrix:1 answers from the matrix
// (the window's site), matrix:0 from the rows sorted once per search (the command line's).
void BM_WalkAskingForLinks(benchmark::State& state) {
    kj::TSites sites;
    sites.Files = std::make_unique<kj::TStringList>(*site().Files);
    sites.Links = site().Links;
    sites.InDegree = site().InDegree;
    sites.Count = site().Count;
    if (state.range(0) != 0) {
        sites.Matrix = site().Matrix;
    }
    const auto pattern = kj::TStructure::fromBytes(
        kj::structureFileBytes(4, {0, 0, 0, 0}, {0, 0, 0, 1000000}, "Dreieck", {0, 1, 2, 0, 3}),
        "dreieck.stf");
    kj::TDiscardTrace trace;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            kj::ContainsStructure(*pattern, sites, kj::TSearchMode::Walk, trace));
    }
}
BENCHMARK(BM_WalkAskingForLinks)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("matrix")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

// A trace that notes when it stopped keeping lines.
class TTimedTrace : public kj::TMemoryTrace {
public:
    using TMemoryTrace::TMemoryTrace;
    void append(std::string_view bytes) override {
        TMemoryTrace::append(bytes);
        if (truncated() && !stamped_) {
            stamped_ = true;
            full_ = std::chrono::steady_clock::now();
        }
    }
    void beginSearch() override {
        TMemoryTrace::beginSearch();
        stamped_ = false;
    }
    std::chrono::steady_clock::time_point fullAt() const { return full_; }

private:
    bool stamped_ = false;
    std::chrono::steady_clock::time_point full_;
};

// A directed cycle of 11 pages against a site of 400 pages in three layers, each page linking
// to five pages of the next layer: every cycle of the site has a length divisible by three, so
// the walk tries every path of ten links. With a trace bound of 1 MiB the walk stops when the
// bound is reached and the decider answers: after_bound_ms is the time from then to the answer.
void BM_SearchPastTheBound(benchmark::State& state) {
    kj::TSites sites;
    sites.Files = std::make_unique<kj::TStringList>();
    constexpr std::int32_t Pages = 400;
    std::mt19937 random(3);
    std::uniform_int_distribution<std::int32_t> page(0, Pages - 1);
    sites.Links.resize(Pages);
    for (std::int32_t i = 0; i < Pages; ++i) {
        sites.Files->add(std::to_string(i) + ".html");
        auto& row = sites.Links[static_cast<std::size_t>(i)];
        while (row.size() < 5) {
            const std::int32_t t = page(random);
            if (t % 3 == (i + 1) % 3 && std::find(row.begin(), row.end(), t) == row.end()) {
                row.push_back(t);
            }
        }
    }
    kj::prepareMatrix(sites, Pages);
    kj::linksIntoMatrix(sites, false);
    std::vector<std::int32_t> cycle;
    for (std::int32_t v = 0; v <= 11; ++v) {
        cycle.push_back(v % 11);
    }
    const auto pattern = kj::TStructure::fromBytes(
        kj::structureFileBytes(11, std::vector<std::int32_t>(11, 0),
                               std::vector<std::int32_t>(11, 0), "Elf", cycle),
        "elf.stf");
    TTimedTrace trace(std::size_t{1} << 20U);
    double after = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            kj::ContainsStructure(*pattern, sites, kj::TSearchMode::WalkThenDecide, trace));
        after = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                          trace.fullAt())
                    .count();
    }
    state.counters["after_bound_ms"] = after;
    state.counters["truncated"] = trace.truncated() ? 1 : 0;
}
BENCHMARK(BM_SearchPastTheBound)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

BENCHMARK_MAIN();
