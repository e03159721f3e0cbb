/*
 * Names folders inside the host's temporary folder and creates them, so that callers get a path
 * that did not exist before. On Windows random names are tried in turn; elsewhere mkdtemp chooses
 * the name and creates the folder in one step. Failures are thrown as OS errors.
 */
#include "common/tempdir.hpp"

#include <cerrno>
#include <filesystem>

#include "common/error.hpp"
#include "common/files.hpp"
#include "common/paths.hpp"

#ifdef _WIN32
#include <random>
#else
#include <stdlib.h>
#endif

namespace ox {

std::string temp_folder() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::temp_directory_path(ec);
  if (ec) throw os_error(ec, "");
  return path_normpath(utf8_path(p));  // without the separator Windows ends it with
}

#ifdef _WIN32
// The folder inherits the temporary folder's access, which is the user's own.
std::string make_temp_folder(std::string_view prefix) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937_64 random(seed());
  std::string base = temp_folder();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name(prefix);
    // sizeof counts the closing NUL, so the index stays within 0 to 35.
    for (int i = 0; i < 8; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    std::string candidate = path_join(base, name);
    std::error_code ec;
    // False without an error means the name is taken, so another is tried.
    if (std::filesystem::create_directory(fs_path(candidate), ec)) return candidate;
    if (ec) throw os_error(ec, candidate);
  }
  throw Error::os(EEXIST, base);
}
#else
std::string make_temp_folder(std::string_view prefix) {
  std::string pattern = path_join(temp_folder(), std::string(prefix) + "XXXXXX");
  // mkdtemp writes the chosen letters over the X's, so pattern becomes the result.
  if (!::mkdtemp(pattern.data())) throw Error::os(errno, pattern);
  return pattern;
}
#endif

}  // namespace ox
