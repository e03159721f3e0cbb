/*
 * Looks for a tool in the bundled ffmpeg folders before the search path, testing for existence
 * only.
 */
#include "rateheal/tools.hpp"

#include "common/files.hpp"
#include "common/paths.hpp"
#include "common/which.hpp"

namespace rateheal {

std::string tool(std::string_view name, const std::string& module_file) {
  // Made absolute first, so that a relative module path also has two parents: /app/python/x.so
  // gives /app.
  std::string base = ox::path_dirname(ox::path_dirname(ox::abspath(module_file)));
  std::string exe = std::string(name) + ".exe";
  for (const std::string& candidate : {ox::path_join(base, "ffmpeg", exe), ox::path_join(base, "ffmpeg", "bin", exe)})
    if (ox::exists(candidate)) return candidate;
  if (auto found = ox::which(name)) return *found;
  return std::string(name);
}

}  // namespace rateheal
