/*
 * Lists a folder through error codes, turning a failure at any step into one OSError that names
 * the folder.
 */
#include "registrymend/fileops.hpp"

#include <filesystem>
#include <system_error>

#include "common/error.hpp"
#include "common/files.hpp"

namespace fs = std::filesystem;

namespace registrymend {

std::vector<std::string> list_names(const std::string& dir) {
  std::error_code ec;
  fs::directory_iterator it(ox::fs_path(dir), ec);
  std::vector<std::string> names;
  for (fs::directory_iterator end; !ec && it != end; it.increment(ec))
    names.push_back(ox::utf8_path(it->path().filename()));
  // Reached after a failed open or a failed step alike, so a partial list is never returned.
  if (ec) throw ox::os_error(ec, dir);
  return names;
}

}  // namespace registrymend
