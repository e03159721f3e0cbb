#pragma once
// shcore: the process's DPI awareness.
#include <cstdint>

#include "platform/api.hpp"

namespace ox::platform {

inline constexpr int process_per_monitor_dpi_aware = 2;

// The HRESULT of the call. Throws std::runtime_error where shcore or the
// function cannot be loaded.
OX_PLATFORM_API std::int32_t SetProcessDpiAwareness(int value);

}  // namespace ox::platform
