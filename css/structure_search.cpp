#include "css/structure_search.h"

#include "decider/structure_decider.h"
#include "types/checked.h"
#include "types/error.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace kj {

namespace {

// An open choice of the walk: the step whose vertex is being placed, the page of the step before
// it, the position of the next candidate and the page tried last (-1 before the first).
struct TChoice {
    const TPathStep* Step;
    std::int32_t From;
    std::int32_t Next;
    std::int32_t Placed;
};

// Whether a page links to another: the matrix's cell where the record has a matrix; otherwise a
// binary search of the page's row, sorted once per search when the first question comes (many
// searches never ask it, and the rows of a directed site keep the order of their links).
class TLinkTest {
public:
    explicit TLinkTest(const TSites& sites) : sites_(sites) {}

    bool linked(std::int32_t from, std::int32_t to) {
        if (!sites_.Matrix.empty()) {
            return sites_.linked(from, to);
        }
        if (start_.empty()) {
            sortRows();
        }
        const auto begin = targets_.begin() + static_cast<std::ptrdiff_t>(at(start_, from));
        const auto end = targets_.begin() + static_cast<std::ptrdiff_t>(at(start_, from + 1));
        return std::binary_search(begin, end, to);
    }

private:
    void sortRows() {
        const std::vector<std::vector<std::int32_t>>& rows = sites_.Links;
        std::vector<std::size_t> start;
        start.reserve(rows.size() + 1);
        start.push_back(0);
        for (const std::vector<std::int32_t>& row : rows) {
            start.push_back(start.back() + row.size()); // rows in memory: no overflow
        }
        std::vector<std::int32_t> targets;
        targets.reserve(start.back());
        for (const std::vector<std::int32_t>& row : rows) {
            const auto first = targets.insert(targets.end(), row.begin(), row.end());
            std::sort(first, targets.end());
        }
        targets_ = std::move(targets);
        start_ = std::move(start);
    }

    const TSites& sites_;
    std::vector<std::size_t>
        start_; // the sorted row of page p: targets_[start_[p] .. start_[p + 1])
    std::vector<std::int32_t> targets_;
};

// The state of one search.
struct TStructureSearchStructure {
    TStructureSearchStructure(const TStructure& structure, const TSites& sites, TTraceSink& log,
                              TProgress& steps)
        : Assignment(static_cast<std::size_t>(structure.VertexCount), -1),
          Used(sites.Links.size(), 0), Sites(sites), Structure(structure), Log(log), Steps(steps),
          ShortNames(sites.Links.size()), Links(sites) {}

    std::vector<std::int32_t> Assignment; // page of each vertex, -1 while it has none
    std::vector<std::uint8_t> Used;       // 1 while some vertex stands on the page
    const TSites& Sites;
    const TStructure& Structure;
    TTraceSink& Log;
    TProgress& Steps;

    std::string Line; // every trace line is built here, so no line allocates
    // The name of each page as the trace shows it, a view into Files made on first use; a view
    // without data is one not made yet.
    std::vector<std::string_view> ShortNames;
    std::vector<TChoice> Choices; // the open choices of the walk, kept between walks for reuse
    TLinkTest Links;
};

// Without its directory and cut before its first full stop.
std::string_view traceName(std::string_view fileName) {
    const std::size_t slash = fileName.rfind('/');
    if (slash != std::string_view::npos) {
        fileName.remove_prefix(slash + 1);
    }
    return fileName.substr(0, fileName.find('.'));
}

std::string_view shortNameOf(TStructureSearchStructure& search, std::int32_t page) {
    std::string_view& name = at(search.ShortNames, page);
    if (name.data() == nullptr) {
        // Every builder of a site names its pages.
        assert(search.Sites.Files != nullptr);
        if (search.Sites.Files == nullptr) {
            throw errors::range();
        }
        name = traceName((*search.Sites.Files)[page]);
    }
    return name;
}

void appendNumber(std::string& out, std::int32_t value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// CR LF, the placement of every vertex, " (from->to)" and a TAB, and " ( Neuer Weg)" when the
// next step begins a path.
void appendTraceLine(TStructureSearchStructure& search, const TPathStep& step,
                     const TPathStep& next) {
    std::string& line = search.Line;
    line.assign("\r\n");
    const std::int32_t vertexCount = search.Structure.VertexCount;
    for (std::int32_t v = 0; v < vertexCount; ++v) {
        if (v > 0) {
            line.append(", ");
        }
        const std::int32_t page = at(search.Assignment, v);
        if (page == -1) {
            line.append("-1");
        } else {
            line.append(shortNameOf(search, page));
        }
    }
    line.append(" (");
    appendNumber(line, step.Vertex);
    line.append("->");
    appendNumber(line, next.Vertex);
    line.append(")\t");
    if (next.NewPath) {
        line.append(" ( Neuer Weg)");
    }
    search.Log.append(line);
}

// Whether the free page p meets the degree minima of vertex v.
bool fits(const TStructureSearchStructure& search, std::int32_t p, std::int32_t v) {
    const TSites& sites = search.Sites;
    return at(search.Used, p) == 0 &&
           at(sites.InDegree, p) >= at(search.Structure.MinInDegree, v) &&
           count32(at(sites.Links, p)) >= at(search.Structure.MinOutDegree, v);
}

// The next candidate page of the choice that passes the tests, -1 when none is left. A step
// that begins a path may take any page, in ascending order; any other step follows the links of
// the page before it, in their stored order.
std::int32_t nextCandidate(const TStructureSearchStructure& search, TChoice& choice) {
    const std::int32_t v = choice.Step->Vertex;
    if (choice.Step->NewPath) {
        const std::int32_t pageCount = count32(search.Sites.Links);
        while (choice.Next < pageCount) {
            const std::int32_t p = choice.Next++;
            if (fits(search, p, v)) {
                return p;
            }
        }
        return -1;
    }
    const std::vector<std::int32_t>& row = at(search.Sites.Links, choice.From);
    const std::int32_t length = count32(row);
    while (choice.Next < length) {
        const std::int32_t p = at(row, choice.Next++);
        if (fits(search, p, v)) {
            return p;
        }
    }
    return -1;
}

// Whether the rest of the chain behind step, whose vertex stands on a page, can be placed; on
// success the placement stays standing. This is a depth-first walk with backtracking: entering a
// step writes its trace line, a vertex that already stands on a page must be reached by a link
// (or begin a path), and a vertex without a page opens a choice over its candidate pages. The
// open choices are kept on a stack of their own rather than the machine's, since a chain may
// have millions of steps; a step whose vertex is placed already opens no choice, so the stack
// never holds more choices than the structure has vertices. A walk that hands over gives up once
// the trace keeps no more lines, and its caller takes the answer from the decider; the choice is
// made once per search, not per line.
enum class TWalk { Placed, Failed, GivenUp };

template <bool HandsOver>
TWalk extendMatch(TStructureSearchStructure& search, const TPathStep* step) {
    std::vector<TChoice>& choices = search.Choices;
    choices.clear();
    for (;;) {
        if (step == nullptr || step->Next == nullptr) {
            return TWalk::Placed;
        }
        const TPathStep* next = step->Next;
        const std::int32_t from = at(search.Assignment, step->Vertex);
        const std::int32_t to = at(search.Assignment, next->Vertex);
        appendTraceLine(search, *step, *next);
        search.Steps.step();
        if constexpr (HandsOver) {
            if (!search.Log.keepsLines()) {
                return TWalk::GivenUp;
            }
        }
        if (to != -1) {
            if (next->NewPath || search.Links.linked(from, to)) {
                step = next;
                continue;
            }
            // The step fails; the innermost open choice tries its next page.
        } else {
            choices.push_back(TChoice{next, from, 0, -1});
        }

        step = nullptr;
        while (step == nullptr) {
            if (choices.empty()) {
                return TWalk::Failed;
            }
            TChoice& choice = choices.back();
            if (choice.Placed != -1) {
                at(search.Used, choice.Placed) = 0;
                choice.Placed = -1;
            }
            const std::int32_t p = nextCandidate(search, choice);
            if (p == -1) {
                at(search.Assignment, choice.Step->Vertex) = -1;
                choices.pop_back();
                continue;
            }
            at(search.Used, p) = 1;
            at(search.Assignment, choice.Step->Vertex) = p;
            choice.Placed = p;
            step = choice.Step;
        }
    }
}

} // namespace

bool ContainsStructure(const TStructure& structure, const TSites& sites, TSearchMode mode,
                       TTraceSink& trace, std::vector<std::int32_t>& placement,
                       TProgress* progress) {
    placement.clear();
    const TPathStep* first = structure.FirstStep;
    // A structure is read or made with its steps.
    assert(first != nullptr);
    if (first == nullptr) {
        throw errors::range();
    }
    trace.beginSearch();
    TProgress unwatched;
    TProgress& steps = progress != nullptr ? *progress : unwatched;
    const bool handsOver = mode == TSearchMode::WalkThenDecide;
    if (mode == TSearchMode::Decide || (handsOver && !trace.keepsLines())) {
        const bool contained = decideStructure(structure, sites, placement, &steps);
        trace.endSearch();
        return contained;
    }
    TStructureSearchStructure search(structure, sites, trace, steps);
    const std::int32_t pageCount = count32(sites.Links);
    for (std::int32_t i = 0; i < pageCount; ++i) {
        // The first step's page is never tested against the degree minima.
        at(search.Used, i) = 1;
        at(search.Assignment, first->Vertex) = i;
        const TWalk walk =
            handsOver ? extendMatch<true>(search, first) : extendMatch<false>(search, first);
        if (walk == TWalk::Placed) {
            trace.endSearch();
            placement = std::move(search.Assignment);
            return true;
        }
        if (walk == TWalk::GivenUp) {
            const bool contained = decideStructure(structure, sites, placement, &steps);
            trace.endSearch();
            return contained;
        }
        at(search.Used, i) = 0;
    }
    trace.endSearch();
    return false;
}

bool ContainsStructure(const TStructure& structure, const TSites& sites, TSearchMode mode,
                       TTraceSink& trace, TProgress* progress) {
    std::vector<std::int32_t> placement;
    return ContainsStructure(structure, sites, mode, trace, placement, progress);
}

} // namespace kj
