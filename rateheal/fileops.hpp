#pragma once
// Plain file operations with the host's OSError on failure.
#include <cstdint>
#include <optional>
#include <string>

namespace rateheal {

// os.path.abspath(p).
std::string absolute_path(const std::string& p);
// os.path.exists(p): any entry that can be stat'ed, following links.
bool exists(const std::string& p);
// os.path.getsize(p).
std::int64_t file_size(const std::string& p);
// os.makedirs(p, exist_ok=True).
void make_dirs(const std::string& p);
// shutil.copyfile(src, dst): the bytes only, `dst` created or truncated.
// Copying a file onto itself is refused before anything is opened.
void copy_bytes(const std::string& src, const std::string& dst);
// os.replace(from, to).
void rename_replace(const std::string& from, const std::string& to);
// os.remove(p).
void remove_file(const std::string& p);
// os.remove(p) with any OSError ignored.
void try_remove_file(const std::string& p);

}  // namespace rateheal
