#pragma once
// A child's output as the host's text mode reads it.
#include <string>
#include <string_view>

namespace ox {

// Decoded in the ANSI code page on Windows and as UTF-8 elsewhere (the host's
// decoding error on bad bytes), with "\r\n" and "\r" turned into "\n".
std::string child_text(std::string_view bytes);

}  // namespace ox
