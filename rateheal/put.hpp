#pragma once
// Copying over a file that another program may hold open.
#include <functional>
#include <string>

namespace rateheal {

inline constexpr int kPutAttempts = 20;
inline constexpr double kPutPause = 0.5;  // seconds after each failed attempt

// Copies the bytes of `src` over `dst`, retrying on OSError with a pause after
// each failure. After the last one, `dst` is moved aside to dst + ".old", the
// copy is made once more (on failure the old file is moved back and the copy's
// error raised), and the ".old" file is deleted when it can be.
void put(const std::string& src, const std::string& dst, const std::function<void(double)>& pause);

}  // namespace rateheal
