/*
 * Sizes the storage of the domains, refusing a vertex and page count whose sets could not be
 * addressed.
 */
#include "decider/decider_domains.h"

#include "types/error.h"

#include <limits>

namespace kj::decider {

namespace {

std::size_t wordsOfAll(std::int32_t vertexCount, std::size_t words) {
    const auto k = static_cast<std::size_t>(vertexCount);
    // Divides rather than multiplies, so the test itself cannot overflow; words is checked for
    // zero before it divides.
    if (words != 0 && k > std::numeric_limits<std::size_t>::max() / sizeof(TWord) / words) {
        throw errors::outOfMemory();
    }
    return k * words;
}

} // namespace

// wordsOfAll() reads words_, which must therefore stay declared before sets_.
TDomains::TDomains(std::int32_t vertexCount, std::int32_t pageCount)
    : pageCount_(pageCount), words_(wordsFor(pageCount)), sets_(wordsOfAll(vertexCount, words_), 0),
      sizes_(static_cast<std::size_t>(vertexCount), 0),
      filterOf_(static_cast<std::size_t>(vertexCount), 0),
      unnarrowed_(static_cast<std::size_t>(vertexCount), 0), taken_(words_, 0) {}

} // namespace kj::decider
