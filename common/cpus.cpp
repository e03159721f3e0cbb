#include "common/cpus.hpp"

#include <algorithm>
#include <thread>

#ifdef _WIN32
#include <windows.h>

#include <bit>
#elif defined(__linux__)
#include <sched.h>

#include <cerrno>
#include <memory>
#endif

namespace ox {

namespace {

unsigned affinity_count() {
#ifdef _WIN32
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process)
    return static_cast<unsigned>(std::popcount(process));
  // A process whose threads span several processor groups has no one mask.
  return static_cast<unsigned>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
#elif defined(__linux__)
  // The kernel refuses a set smaller than its own count of possible CPUs.
  for (int n = 1024; n <= (1 << 20); n *= 2) {
    std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> set(CPU_ALLOC(n), [](cpu_set_t* s) { CPU_FREE(s); });
    if (!set) return 0;
    const std::size_t size = CPU_ALLOC_SIZE(n);
    if (sched_getaffinity(0, size, set.get()) == 0) return static_cast<unsigned>(CPU_COUNT_S(size, set.get()));
    if (errno != EINVAL) return 0;
  }
  return 0;
#else
  return 0;
#endif
}

}  // namespace

unsigned usable_cpus() {
  const unsigned n = affinity_count();
  return std::max(1u, n ? n : std::thread::hardware_concurrency());
}

}  // namespace ox
