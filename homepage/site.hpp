#pragma once
#include <string>

namespace homepage {

inline constexpr const char* kDefaultSite = "https://oxtavel.com";

// OXTAV_SITE when it is set to a non-empty text, unchanged; else the default.
std::string site();

}  // namespace homepage
