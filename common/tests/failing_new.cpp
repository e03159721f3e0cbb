/*
 * Replaces the program's operator new and delete with malloc and free, able to refuse one large
 * allocation off the main thread. Matching allocations lower a countdown, and the one taking it
 * from 1 to 0 throws.
 */
#include "common/tests/failing_new.hpp"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

const std::thread::id main_thread = std::this_thread::get_id();
std::atomic<int> countdown{0};  // 0: every allocation is served
std::atomic<std::size_t> large{0};

}  // namespace

namespace ox::testing {

void fail_large_allocation_off_main(int nth, std::size_t bytes) {
  // Set before the countdown, so a thread that sees it armed sees this size.
  large = bytes;
  countdown = nth;
}

bool large_allocation_refused() { return countdown == 0; }

}  // namespace ox::testing

void* operator new(std::size_t n) {
  if (countdown > 0 && n >= large && std::this_thread::get_id() != main_thread) {
    int left = countdown;
    while (left > 0 && !countdown.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 1) throw std::bad_alloc();
  }
  // malloc(0) may return null, which would pass for a failure.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
