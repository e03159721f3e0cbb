#pragma once
// The processors this process may run on: its affinity, where the system
// keeps one, rather than every processor of the machine. At least 1.

namespace ox {

unsigned usable_cpus();

}  // namespace ox
