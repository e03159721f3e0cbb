#pragma once
// The test program's operator new, which can refuse one large allocation made
// off the main thread, such as a worker's buffer for a deflated block.
#include <cstddef>

namespace ox::testing {

// The nth allocation from now of at least `bytes` made off the main thread
// throws std::bad_alloc; nth 0: none does.
void fail_large_allocation_off_main(int nth, std::size_t bytes);

// Whether that allocation has been refused (true when none was asked for).
bool large_allocation_refused();

}  // namespace ox::testing
