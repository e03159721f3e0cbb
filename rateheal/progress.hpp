#pragma once
// Progress lines: {"progress": x} on standard error.
#include <string>

#include "rateheal/host.hpp"

namespace rateheal {

// The line for the fraction x: clamped to [0, 1], rounded to 3 decimals.
std::string progress_line(double x);

// Writes the line for x through the host.
void prog(const Host& host, double x);

}  // namespace rateheal
