#pragma once
// File reading and safe replacement, with the host's OSError on failure.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "common/error.hpp"

namespace ox {

// A filesystem path from UTF-8 text.
std::filesystem::path fs_path(std::string_view utf8);

// The whole file as bytes (open(path, "rb").read()).
std::string read_file(const std::string& path);

// Creates or truncates `path`, writes `data` to it and flushes it to the disk.
void write_synced(const std::string& path, std::string_view data);

// os.replace(from, to): moves `from` over `to` in one step.
void replace_file(const std::string& from, const std::string& to);

// Writes `data` to path + tmp_suffix, flushes it to disk, and moves it over
// `path` with an atomic replace. On any failure the temporary is removed and
// `path` is left as it was.
void atomic_write(const std::string& path, std::string_view data, std::string_view tmp_suffix);

// The host's OSError for a failed std::filesystem call on `path`.
Error os_error(const std::error_code& ec, const std::string& path);

}  // namespace ox
