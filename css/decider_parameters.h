#pragma once

// The knobs of the decider's search. None of them changes an answer: each one only decides how
// much work a pruning may spend before it is skipped, and a pruning left undone costs search
// steps, never correctness. The placement found may change with them, since the search order
// follows the domain sizes that the prunings leave.
//
// Costs are counted in two units: a word (one pass over a domain costs words = pages / 64 of
// them) and a link (one entry of a page's row or of its reversed row).

#include <cstddef>
#include <cstdint>

namespace kj::decider {

struct TDeciderParameters {
    // Arc consistency: a domain that shrank to at most this many pages narrows the domains of
    // its pattern neighbours to the pages its own pages link to (or are linked from), and a
    // neighbour that shrank far enough does the same in turn. The image of a domain costs the
    // links of all its pages: 256 pages with about eight links each, a typical page's handful,
    // are the 2,048 links that ImageLinks grants on any site. A larger domain's image is
    // seldom smaller than its neighbour's domain, so it would cost links and narrow nothing.
    std::int32_t PropagateLimit = 256;

    // What one image of a domain may visit: ImageWords passes' worth of words plus ImageLinks
    // links (and never more than the propagation has left). The image serves at least one
    // narrowing, which costs a pass over the words, and is emptied with another; eight passes
    // keep the image within a small multiple of the narrowing it feeds on a large site, and the
    // fixed part lets a domain at PropagateLimit be imaged on a small site, where a pass is only
    // a few words.
    std::size_t ImageWords = 8;
    std::size_t ImageLinks = 2048;

    // What the arc consistency after one placement may spend in all: PropagationWords passes'
    // worth of words, plus PropagationLinksPerLink links per link of the site but at most
    // PropagationLinks. The placement's own forward checking costs a pass per pattern neighbour,
    // so sixteen passes bound the propagation to a few times that. The links part lets a small
    // site be swept a few times over, about what a propagation to the fixpoint takes, without
    // chasing its own narrowings round and round; on a large site 32,768 links keep a
    // placement's propagation to some tens of microseconds. Narrowing far from the last
    // placement rarely pays.
    std::size_t PropagationWords = 16;
    std::size_t PropagationLinksPerLink = 4;
    std::size_t PropagationLinks = 32768;

    // Hall's condition for the all-different constraint, tested by counting after every
    // placement: the unplaced vertices, by ascending domain size, must together have at least as
    // many free pages as they are many. The test passes once over the domains of all unplaced
    // vertices, so it is skipped when those hold more than 2^15 words (256 KiB, what a core's
    // second-level cache holds): beyond that it costs more than the branches it cuts.
    std::size_t HallWords = std::size_t{1} << 15U;

    // Interchangeable vertices (twins) are looked for only in a pattern of at most this many
    // vertices: the search compares each vertex with the classes found so far, up to k * k / 2
    // comparisons of whole domains, while long patterns (paths and chains of thousands of
    // vertices) have their vertices' neighbours all different and so no twins to find.
    std::int32_t TwinVertices = 256;
};

} // namespace kj::decider
