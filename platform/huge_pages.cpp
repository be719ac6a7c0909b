#include "platform/huge_pages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace kj {

void preferHugePages(void* data, std::size_t size) {
    constexpr std::size_t HugePage = std::size_t{2} << 20U;
    if (data == nullptr || size < 2 * HugePage) {
        return;
    }
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + pageSize - 1) / pageSize * pageSize;
    const std::uintptr_t last = (begin + size) / pageSize * pageSize;
    // The advice may be refused (no transparent huge pages); the buffer works either way.
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

} // namespace kj
