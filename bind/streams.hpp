#pragma once
// Output through the host's own streams, so that a caller's redirection of
// sys.stdout or sys.stderr sees it.
#include <string_view>

namespace ox::bind {

// Writes text to sys.<stream> ("stdout" or "stderr") and flushes it; takes
// the GIL, so a call from work running unlocked() may make it. Empty text
// writes nothing.
void write_to(const char* stream, std::string_view text);

}  // namespace ox::bind
