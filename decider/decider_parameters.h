#pragma once

// The knobs of the decider's search. None of them changes an answer: each one only bounds what a
// pruning may spend before it is skipped, and a pruning left undone costs search steps, never
// correctness. The placement found may change with them, since the search order follows the
// domain sizes that the prunings leave.
//
// Costs are counted in two units: a word (a pass over one domain costs pages / WordBits words)
// and a link (one entry of a page's row or of its reversed row). The figures below come from the
// instances of bench/decide_bench, each value halved and doubled in turn.

#include <cstddef>
#include <cstdint>
#include <limits>

namespace kj::decider {

struct TDeciderParameters {
    // Arc consistency: a domain that shrank to at most this many pages narrows the domains of
    // its pattern neighbours to the pages its own pages link to (or are linked from), and a
    // neighbour that shrank that far does the same in turn, the smallest domains first. The
    // bound must let through the domains that carry a refutation: in a site whose links go from
    // layer to layer, a domain is a whole layer; where one link inside a layer gives the site
    // cycles of every length, the benchmark's cycle of 15 takes 71 nodes at 256, 92,000 at 64
    // and 448,000 at 32. Above 256 the images grow with the domains and seldom narrow more: 512
    // costs a third more time on random patterns for no fewer nodes.
    std::int32_t PropagateLimit = 256;

    // What one image of a domain may visit: ImageWords passes' worth of words plus ImageLinks
    // links, and never more than the propagation has left. The image serves at least one
    // narrowing, a pass over the words, and is emptied with another, so a few passes' worth
    // keeps it in proportion on a large site; the fixed part lets a domain at PropagateLimit
    // with eight links a page be imaged on a small site, where a pass is a few words. Halving
    // or doubling either part moves no family's time by more than a sixth, the noise of a
    // shared machine.
    std::size_t ImageWords = 8;
    std::size_t ImageLinks = 2048;

    // What the arc consistency after one placement may spend in all: PropagationWords passes'
    // worth of words, plus PropagationLinksPerLink links per link of the site but at most
    // PropagationLinks. The placement's own forward checking costs a pass per pattern
    // neighbour, and sixteen passes bound the propagation to a few times that. The links part
    // lets a small site be swept a few times over: at two sweeps the layered cycles need eight
    // times the nodes, at eight the random patterns take a tenth longer. The cap keeps a
    // placement's propagation on a large site to some tens of microseconds; halving or doubling
    // it, or the words part, moves no family's time by more than a twentieth.
    std::size_t PropagationWords = 16;
    std::size_t PropagationLinksPerLink = 4;
    std::size_t PropagationLinks = 32768;

    // Hall's condition for the all-different constraint, tested by counting after every
    // placement: the unplaced vertices, by ascending domain size, must together have at least as
    // many free pages as they are many, and where some have exactly as many (a Hall set), the
    // vertices after them lose those pages. The test passes once over the domains of all unplaced
    // vertices, and once more where a Hall set is found, so it is skipped when those hold more than
    // 2^15 words (256 KiB, what a core's second-level cache holds), which keeps one test to some
    // tens of microseconds. The bound only bites for a hundred unplaced vertices on 20,000 pages or
    // 25 on 85,000; the benchmark's patterns stay below it, and without the test its cliques take a
    // quarter more nodes.
    std::size_t HallWords = std::size_t{1} << 15U;

    // Interchangeable vertices (twins) are looked for only in patterns of at most this many
    // vertices: the search compares each vertex with the classes found so far, up to k * k / 2
    // comparisons of whole domains, while long patterns (paths and chains of thousands of
    // vertices) have different neighbours at every vertex and so no twins to find. Where twins
    // exist they matter: without them the benchmark's cliques take 45 times the nodes.
    std::int32_t TwinVertices = 256;

    // On a site of at most 512 pages (a page set of at most eight words) the links of every page
    // are also kept as a row of eight words, whatever the density, and the image of a domain is
    // the union of its pages' rows taken in registers. Set a bit per link instead, the image's
    // stores wait on each other where links meet in a word, as they do on a small site: the
    // benchmark's cycles through layered sites of 400 pages with five links a page spent most of
    // their time there. With the rows they take 0.4 times the time (decide/cycle,
    // decide/layered), and 0.45 to 0.9 where one link inside a layer lets cycles close
    // (decide/noisy); the counting families, whose time goes elsewhere, stay within a few
    // percent. Off, the images are the same sets, which the tests use to check both ways.
    bool ImagesInRegisters = true;

    // The filter by the lengths of walks (css/decider_walks.h) before the search. It costs a few
    // passes over the site's links, and only when the pattern has a cycle; off, it changes no
    // answer either, which the tests use to see what it prunes.
    bool FilterWalks = true;

    // The filter by the degrees of the neighbours (decider/decider_degrees.h) before the search,
    // for patterns read both ways only: on the benchmark's directed families it took out pages
    // but not one node, and cost its dense directed scale-free instances three times their time.
    // Off, it changes no answer, which the tests use to see what it prunes.
    bool FilterDegrees = true;

    // The counts of paths of length two (decider/decider_paths.h) are made for sites of at most
    // PathPages pages, whose matrix of counts takes at most 2 * PathPages^2 bytes (8 MiB), and
    // only where counting the paths of pattern and site takes at most PathWork steps (a step a
    // pair of a link into and a link out of one vertex). The bounds keep the counts' cost to some
    // tens of milliseconds; the benchmark's dense scale-free sites of 300 pages need about
    // 600,000 steps and prove their near-size patterns with the counts (more than 10 s to 1.1 s
    // and 2.7 to 0.07 s), while the meshes of 2,025 pages gain little by them and those of 3,721
    // go without. Off (PathPages 0), they change no answer, which the tests use.
    std::int32_t PathPages = 2048;
    std::uint64_t PathWork = std::uint64_t{1} << 24U;

    // decideStructure first searches without the filter by walk lengths, which costs several
    // times a search on a large site where the search is short (5 against 30 ms on the
    // benchmark's web-like sites of 20,000 pages); only a search that tries more than
    // 64 + links / WalkLinksPerNode pages gives up and starts over with the filter. A node of
    // the search visits some links of the site, the filter a few times all of them: at 64 the
    // layered cycles start over after a hundred nodes, the random structures after a few
    // hundred, and on both the first attempt costs at most a tenth more.
    std::size_t WalkLinksPerNode = 64;

    // The filters by the neighbours' degrees and by paths of length two cost a pass over the
    // site for each distinct filter, and the counts of paths a matrix of its pages; a short
    // search does not earn that back. For a pattern of at most a SmallPatternShare-th of the
    // site's pages, decideStructure first searches without them, as without the walk filter,
    // and starts over with them only when the search turns out long. Measured on the benchmark's
    // undirected families: a pattern of a fifth of its site (scale-free and Erdős–Rényi) took
    // 2 to 3.8 times as long with the filters as without, for the same nodes, and so did the
    // meshes of 2,025 and 3,721 pages (a thirteenth and a twenty-fourth); at two fifths and
    // above (the dense near-size patterns, the bounded-valence graphs) the filters take out the
    // nodes that pay for them. The meshes of 900 pages (a sixth) go either way by up to a seventh.
    std::int32_t SmallPatternShare = 5;

    // Arc consistency and Hall's condition earn their cost by refutations: a search that has
    // tried this many pages without a single failed placement finds its way by forward checking
    // alone (a long path along a chain), and both are skipped until the first placement fails:
    // the path of 5,000 vertices along a ring takes a quarter of the time it took with
    // propagation throughout. At 256 and at 1,024 the benchmark's families try the same pages
    // (so they did at 512 and 2,048 when only arc consistency rested), at 64 two of its
    // Erdős–Rényi and mesh instances a few more or fewer; at 256 the paths of 1,000 vertices
    // along a chain and a ring cost less than half the instructions they cost at 1,024, where
    // Hall's condition sorted and counted the 1,000 domains at every page.
    std::uint64_t FreeRunNodes = 256;

    // A search gives up after this many pages tried (stopped()).
    std::uint64_t NodeLimit = std::numeric_limits<std::uint64_t>::max();
};

} // namespace kj::decider
