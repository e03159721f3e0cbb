#pragma once
// Copying over a file that another program may hold open.
#include <functional>
#include <string>

namespace rateheal {

inline constexpr int kPutAttempts = 20;
inline constexpr double kPutPause = 0.5;  // seconds after each failed attempt

// shutil.copyfile(src, dst), with `dst` replaced whole: the bytes go into a
// temporary beside it, which is synced and renamed over it, so that `dst` is
// always its old bytes or a complete copy. The copy takes the mode of `dst`,
// so a read-only file stays read-only. Copying a file onto itself is refused
// before anything changes. `copied`, when given, runs once the copy is
// complete and before it replaces `dst`; what it throws leaves `dst` as it was.
void copy_file(const std::string& src, const std::string& dst, const std::function<void()>& copied = {});

// Copies `src` over `dst` with copy_file, retrying on OSError with a pause
// after each failure; a `dst` that another program holds open so that it
// cannot be replaced is written in place instead (common/replace.hpp's
// held_open), `src` staying whole. After the last one, `dst` is moved aside to
// dst + ".old", the copy is made once more (on failure the old file is moved
// back and the copy's error raised), and the ".old" file is deleted when it
// can be. Whenever the run stops, `dst` is whole (but for the in-place
// write), or missing with its ".old" copy whole beside it.
void put(const std::string& src, const std::string& dst, const std::function<void(double)>& pause);

}  // namespace rateheal
