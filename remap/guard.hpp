#pragma once
// What protects a project copy: a well-formedness test before it is written,
// and a write that leaves the destination either untouched or complete.
#include <string>
#include <string_view>

namespace remap {

// Whether data is a well-formed XML document without DOCTYPE or ENTITY
// declarations (any mention of either counts, even in a comment).
bool wellformed(std::string_view data);

// Writes data gzip-compressed (level 9) to dst + ".part", synced to disk,
// then renames it onto dst; on failure the temporary is removed.
void write_gz(const std::string& dst, std::string_view data);

}  // namespace remap
