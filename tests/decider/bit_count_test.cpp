#include "decider/bit_count.h"
#include "decider/structure_decider.h"
#include "support/fixtures.h"
#include "tests/css/random_case.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace kj::decider {
namespace {

using TWords = std::vector<TWord>;
using Ints = std::vector<std::int32_t>;

constexpr std::array BothWays = {TBitCounting::Instruction, TBitCounting::Portable};

std::string nameOf(TBitCounting way) {
    return way == TBitCounting::Instruction ? "by instruction" : "portably";
}

// Whether this processor has the instruction, asked apart from the counting's own question.
bool processorCounts() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") != 0;
#else
    return false;
#endif
}

// Chooses a way for one test and goes back to the way the program started with.
class WayChosen {
public:
    explicit WayChosen(TBitCounting way) : before_(bitCounting()) { chooseBitCounting(way); }
    ~WayChosen() { chooseBitCounting(before_); }
    WayChosen(const WayChosen&) = delete;
    WayChosen& operator=(const WayChosen&) = delete;

private:
    TBitCounting before_;
};

TEST(BitCount, TheWayChosenIsTheWayTheCountsGo) {
    {
        const WayChosen portable(TBitCounting::Portable);
        EXPECT_EQ(bitCounting(), TBitCounting::Portable);
    }
    const WayChosen instruction(TBitCounting::Instruction);
    EXPECT_EQ(bitCounting(),
              processorCounts() ? TBitCounting::Instruction : TBitCounting::Portable);
}

// Every test leaves the way as the program started with it.
TEST(BitCount, StartsAsTheEnvironmentSays) {
    const char* off = std::getenv("KJ_NO_POPCNT");
    EXPECT_EQ(bitCounting(), (off == nullptr || *off == '\0') && processorCounts()
                                 ? TBitCounting::Instruction
                                 : TBitCounting::Portable);
}

TWords randomWords(std::mt19937_64& random, std::size_t count) {
    TWords words(count);
    for (TWord& word : words) {
        // Sparse, dense and mixed words alike.
        word = random() & (random() % 3 == 0 ? random() : ~TWord{0});
    }
    return words;
}

// Each count against the word-by-word count, on sets of 0 to 17 words, both ways.
TEST(BitCount, EachCountIsTheCountOfItsWordsBothWays) {
    std::mt19937_64 random(29);
    for (const TBitCounting way : BothWays) {
        const WayChosen chosen(way);
        for (const std::size_t size : {0U, 1U, 2U, 3U, 8U, 17U}) {
            SCOPED_TRACE(nameOf(way) + ", " + std::to_string(size) + " words");
            const TWords taken = randomWords(random, size);
            std::array<TWords, 4> sets;
            for (TWords& set : sets) {
                set = randomWords(random, size);
            }
            std::int32_t free = 0;
            for (std::size_t i = 0; i < size; ++i) {
                free += std::popcount(sets[0][i] & ~taken[i]);
            }
            EXPECT_EQ(countFree(sets[0], taken), free);

            std::vector<std::span<const TWord>> common;
            for (const TWords& set : sets) {
                common.emplace_back(set);
                std::int32_t expected = 0;
                for (std::size_t i = 0; i < size; ++i) {
                    TWord word = ~taken[i];
                    for (const std::span<const TWord> each : common) {
                        word &= each[i];
                    }
                    expected += std::popcount(word);
                }
                EXPECT_EQ(countCommonFree(common, taken), expected) << common.size() << " sets";
            }

            TWords pages = randomWords(random, size);
            TWords united = pages;
            std::int32_t expected = 0;
            for (std::size_t i = 0; i < size; ++i) {
                united[i] |= sets[1][i] & ~taken[i];
                expected += std::popcount(united[i]);
            }
            EXPECT_EQ(addFreeAndCount(pages, sets[1], taken), expected);
            EXPECT_EQ(pages, united);
        }
    }
}

// A random site of pageCount pages, about three links a page, and with undirected every link also
// the other way.
TSites randomSite(std::mt19937& random, std::int32_t pageCount, bool undirected) {
    std::vector<Ints> rows(static_cast<std::size_t>(pageCount));
    std::uniform_int_distribution<std::int32_t> page(0, pageCount - 1);
    for (std::int32_t link = 0; link < 3 * pageCount; ++link) {
        const std::int32_t from = page(random);
        const std::int32_t to = page(random);
        auto add = [&](std::int32_t a, std::int32_t b) {
            Ints& row = rows[static_cast<std::size_t>(a)];
            if (std::find(row.begin(), row.end(), b) == row.end()) {
                row.push_back(b);
            }
        };
        add(from, to);
        if (undirected) {
            add(to, from);
        }
    }
    return test::siteOf(rows);
}

// What the decider says of a structure in a site: the answer with its placement, the count, and
// the first placements listed.
struct Answers {
    bool Contained = false;
    Ints Placement;
    TPlacementCount Count;
    std::vector<Ints> Listed;

    bool operator==(const Answers&) const = default;
};

Answers answersOf(const TStructure& structure, const TSites& sites) {
    Answers answers;
    answers.Contained = decideStructure(structure, sites, answers.Placement);
    answers.Count = countPlacements(structure, sites);
    listPlacements(structure, sites, [&](const Ints& placement) {
        answers.Listed.push_back(placement);
        return answers.Listed.size() < 20;
    });
    return answers;
}

// Sites of one word, of one word less a page, one more, and of several, directed and undirected:
// the decider's answers are the same whichever way it counts.
TEST(BitCount, TheDeciderAnswersAlikeBothWays) {
    struct Size {
        std::int32_t Pages;
        int Seeds;
    };
    int checked = 0;
    int contained = 0;
    for (const Size size : {Size{1, 10}, Size{63, 40}, Size{64, 40}, Size{65, 40}, Size{200, 20}}) {
        for (const bool undirected : {false, true}) {
            for (int seed = 0; seed < size.Seeds; ++seed) {
                std::mt19937 random(static_cast<std::uint32_t>(seed));
                const TSites sites = randomSite(random, size.Pages, undirected);
                const auto structure =
                    std::move(test::randomCase(static_cast<std::uint32_t>(seed)).Structure);
                std::array<Answers, BothWays.size()> answers;
                for (std::size_t w = 0; w < BothWays.size(); ++w) {
                    const WayChosen chosen(BothWays.at(w));
                    answers.at(w) = answersOf(*structure, sites);
                }
                EXPECT_TRUE(answers[0] == answers[1])
                    << size.Pages << " pages, seed " << seed << (undirected ? ", undirected" : "");
                ++checked;
                contained += answers[0].Contained ? 1 : 0;
            }
        }
    }
    // The inputs must exercise both answers.
    EXPECT_GT(contained, checked / 5);
    EXPECT_LT(contained, checked * 4 / 5);
}

} // namespace
} // namespace kj::decider
