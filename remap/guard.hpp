#pragma once
// What protects a project copy: a well-formedness test before it is written,
// and a write that leaves the destination either untouched or complete.
#include <functional>
#include <string>
#include <string_view>

namespace remap {

// Whether data is a well-formed XML document without DOCTYPE or ENTITY
// declarations (any mention of either counts, even in a comment).
bool wellformed(std::string_view data);

// Writes data gzip-compressed (level 9, a long text on `threads` threads, 0:
// ox::usable_cpus()) to a temporary beside dst (common/replace.hpp, tag ".part"),
// synced to disk, then renames it onto dst; on failure the temporary is
// removed. The temporaries of killed runs beside dst go first. `check`, when given, runs while data
// is compressed, and its exception ends the call before anything is written.
void write_gz(const std::string& dst, std::string_view data, const std::function<void()>& check = {},
              unsigned threads = 0);

}  // namespace remap
