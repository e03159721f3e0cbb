#pragma once
// Work folders in the system's temporary folder (common/folders.hpp removes
// them).
#include <string>
#include <string_view>

namespace ox {

// The system's folder for temporary files (TMPDIR, TEMP, ...), as UTF-8.
std::string temp_folder();

// A new folder "<temp>/<prefix><random>" that only its owner may enter;
// throws the host's OSError when it cannot be made.
std::string make_temp_folder(std::string_view prefix);

}  // namespace ox
