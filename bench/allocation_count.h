#pragma once

// Every allocation of the program is counted, so that a benchmark can tell the most memory it
// held at once: set peakBytes to liveBytes before the work, and the peak above that after it.
// Defines the program's operator new and delete: include it in one file of a program only.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace kj::bench {
inline std::size_t liveBytes = 0;
inline std::size_t peakBytes = 0;
} // namespace kj::bench

void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    kj::bench::liveBytes += malloc_usable_size(block);
    kj::bench::peakBytes = std::max(kj::bench::peakBytes, kj::bench::liveBytes);
    return block;
}
void operator delete(void* block) noexcept {
    if (block != nullptr) {
        kj::bench::liveBytes -= malloc_usable_size(block);
        std::free(block);
    }
}
void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}
