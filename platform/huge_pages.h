#pragma once

#include <cstddef>

namespace kj {

// Asks the system to back a large fresh buffer with huge pages. Filling a buffer costs one page
// fault per page, and for the hundreds of megabytes of a site's matrix or a long trace the faults
// of small pages would cost more than the work itself. Only a hint: where the system has no huge
// pages, nothing changes. Buffers below a few megabytes are left alone.
void preferHugePages(void* data, std::size_t size);

} // namespace kj
