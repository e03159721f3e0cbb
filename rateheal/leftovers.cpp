/*
 * Names temporaries after their owning process and deletes those whose process is gone.
 * remove_leftovers walks the target's folder, mark_of cuts the owner's mark out of each name, and
 * ox::process_gone judges it. The layout mark_of expects must stay in step with the two tags, or
 * leftovers would no longer be recognised.
 */
#include "rateheal/leftovers.hpp"

#include <cctype>
#include <filesystem>
#include <string_view>

#include "common/files.hpp"
#include "common/owner.hpp"
#include "common/paths.hpp"

namespace rateheal {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kWork = ".fix.mp4-";
constexpr std::string_view kCopy = ".part-";
constexpr std::size_t kUnique = 6;  // TempFile's characters after the tag

// The owner's mark in the name of a temporary of `base`; empty when the name
// is not one.
std::string_view mark_of(std::string_view name, std::string_view base) {
  if (!name.starts_with(base)) return {};
  name.remove_prefix(base.size());
  for (std::string_view kind : {kWork, kCopy}) {
    if (!name.starts_with(kind)) continue;
    std::string_view rest = name.substr(kind.size());
    // Read from the end, since the mark may itself contain "-": "12@pc-Ab3xYz" has its dash at 12
    // - 6 - 1 = 5, giving the mark "12@pc". The length test comes first, so that the subtraction
    // cannot wrap and the mark is not empty.
    if (rest.size() <= kUnique + 1 || rest[rest.size() - kUnique - 1] != '-') return {};
    for (char c : rest.substr(rest.size() - kUnique))
      if (!std::isalnum(static_cast<unsigned char>(c))) return {};
    return rest.substr(0, rest.size() - kUnique - 1);
  }
  return {};
}

}  // namespace

std::string work_tag() { return std::string(kWork) + ox::process_mark(); }
std::string copy_tag() { return std::string(kCopy) + ox::process_mark(); }

void remove_leftovers(const std::string& target) {
  std::string folder = ox::path_dirname(target);
  std::string base = ox::path_basename(target);
  std::error_code ec;
  // An unreadable folder sets ec and the loop does not start; increment(ec) likewise ends it
  // without throwing.
  for (fs::directory_iterator it(ox::fs_path(folder.empty() ? "." : folder), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = ox::utf8_path(it->path().filename());
    std::string_view mark = mark_of(name, base);
    if (mark.empty() || !ox::process_gone(mark)) continue;
    std::error_code ignored;
    // symlink_status does not follow links, so a link with a matching name stays.
    if (fs::is_regular_file(it->symlink_status(ignored))) fs::remove(it->path(), ignored);
  }
}

}  // namespace rateheal
