// A small site and a structure built from the input: the decider and the walk give the same
// answer, both placements are occurrences, the walk's trace holds a line whenever it had a step
// to enter, and a walk whose bounded trace fills up and hands over to the decider answers the
// same too, as does the search told to decide. The count of placements is positive exactly when
// the structure is contained, the brute force's on sites of up to seven pages, and where it is
// small the listing holds that many occurrences, each once, in ascending order.
//
// Input: byte 0 the page count (mod 11); one byte per page whose bits 0..7 and the low bits of the
// following byte name the pages it links to, in an order turned by the page's number; then the
// vertex count m (1..8), per vertex a minimum out- and in-degree (signed byte / 32, so -4..3);
// then the vertex list, one byte per entry (b mod (m + 1) = m ends a path); and at last the bound
// of the memory trace, from the final byte.
#include "css/structure_search.h"
#include "decider/structure_decider.h"
#include "fuzz/fuzz_check.h"
#include "platform/site_matrix.h"
#include "tests/css/line_count.h"
#include "tests/css/occurrence.h"
#include "types/error.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class TReader {
public:
    TReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t next() { return position_ < size_ ? data_[position_++] : 0; }
    bool done() const { return position_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::uint8_t last = data[size - 1];
    TReader in(data, size - 1);
    const std::int32_t n = in.next() % 11;

    kj::TSites sites;
    sites.Files = std::make_unique<kj::TStringList>();
    sites.Links.resize(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        sites.Files->add(std::to_string(i) + ".html");
        const unsigned bits = in.next() | ((in.next() & 0x7U) << 8U);
        auto& row = sites.Links[static_cast<std::size_t>(i)];
        for (std::int32_t j = 0; j < n; ++j) {
            if (((bits >> static_cast<unsigned>(j)) & 1U) != 0) {
                row.push_back(j);
            }
        }
        std::rotate(row.begin(),
                    row.begin() + static_cast<std::ptrdiff_t>(
                                      row.empty() ? 0 : static_cast<std::size_t>(i) % row.size()),
                    row.end());
    }
    kj::prepareMatrix(sites, n);
    kj::linksIntoMatrix(sites, false);

    const std::int32_t m = 1 + in.next() % 8;
    std::vector<std::int32_t> minOut;
    std::vector<std::int32_t> minIn;
    for (std::int32_t v = 0; v < m; ++v) {
        minOut.push_back(static_cast<std::int8_t>(in.next()) / 32);
        minIn.push_back(static_cast<std::int8_t>(in.next()) / 32);
    }
    std::vector<std::int32_t> vertices;
    while (!in.done() && vertices.size() < 48) {
        const std::int32_t entry = in.next() % (m + 1);
        vertices.push_back(entry == m ? -1 : entry);
    }
    std::unique_ptr<kj::TStructure> structure;
    try {
        structure = kj::TStructure::fromBytes(
            kj::structureFileBytes(m, minOut, minIn, "F", vertices), "f.stf");
    } catch (const kj::TError&) {
        return 0; // no step
    }

    // The walk runs to its end whatever its sink keeps; this one keeps nothing.
    kj::test::TLineCount walkLines;
    std::vector<std::int32_t> walked;
    const bool walk =
        kj::ContainsStructure(*structure, sites, kj::TSearchMode::Walk, walkLines, walked);
    FUZZ_CHECK((walkLines.lines() > 0) == (n > 0 && structure->FirstStep->Next != nullptr));
    std::vector<std::int32_t> decided;
    const bool decide = kj::decideStructure(*structure, sites, decided);
    FUZZ_CHECK(walk == decide);
    FUZZ_CHECK(!walk || kj::test::isOccurrence(*structure, sites, walked));
    FUZZ_CHECK(!decide || kj::test::isOccurrence(*structure, sites, decided));
    FUZZ_CHECK(walk || (walked.empty() && decided.empty()));

    kj::TMemoryTrace bounded(last);
    std::vector<std::int32_t> handed;
    FUZZ_CHECK(kj::ContainsStructure(*structure, sites, kj::TSearchMode::WalkThenDecide, bounded,
                                     handed) == walk);
    FUZZ_CHECK(handed == (bounded.truncated() ? decided : walked));

    kj::test::TLineCount decideLines;
    std::vector<std::int32_t> told;
    FUZZ_CHECK(kj::ContainsStructure(*structure, sites, kj::TSearchMode::Decide, decideLines,
                                     told) == walk);
    FUZZ_CHECK(decideLines.lines() == 0 && told == decided);

    const kj::TPlacementCount count = kj::countPlacements(*structure, sites);
    FUZZ_CHECK((count > 0) == walk);
    if (n <= 7) {
        FUZZ_CHECK(count == kj::test::countPlacementsByBruteForce(*structure, sites));
    }
    if (count <= 10000) {
        std::uint64_t listed = 0;
        std::vector<std::int32_t> before;
        kj::listPlacements(*structure, sites, [&](const std::vector<std::int32_t>& placement) {
            FUZZ_CHECK(kj::test::isOccurrence(*structure, sites, placement));
            FUZZ_CHECK(listed == 0 || before < placement);
            before = placement;
            return ++listed <= 10000;
        });
        FUZZ_CHECK(count == listed);
    }
    return 0;
}
