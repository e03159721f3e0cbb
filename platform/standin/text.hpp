#pragma once
// What fits a wide-character buffer of the Windows calls.
#include <cstddef>
#include <string>
#include <string_view>

namespace ox::platform::standin {

// The UTF-16 length of UTF-8 text.
std::size_t wide_length(std::string_view utf8);
// The longest prefix of `utf8` whose UTF-16 length is below `max_count`
// (room for the terminating null), as Windows copies into a buffer.
std::string clip_to_buffer(std::string_view utf8, int max_count);

}  // namespace ox::platform::standin
