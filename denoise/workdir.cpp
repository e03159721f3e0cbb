#include "denoise/workdir.hpp"

#include <cerrno>
#include <filesystem>

#include "common/error.hpp"
#include "common/files.hpp"
#include "common/folders.hpp"
#include "common/owner.hpp"
#include "common/tempdir.hpp"

namespace denoise {

namespace {

constexpr std::string_view kWorkPrefix = "oxdn_";
constexpr std::string_view kCleanedPrefix = "Oxtavel_clean_";
constexpr std::string_view kRenderTag = ".wav.part-";

// The text between `head` and the last `tail` character of `name`, which
// ends the random part.
std::string between(std::string_view name, std::size_t head, char tail) {
  std::size_t end = name.rfind(tail);
  return end != std::string_view::npos && end > head ? std::string(name.substr(head, end - head)) : std::string();
}

// Calls `remove` on each entry of `folder` whose name gives the mark of a
// process that is gone.
template <class Mark, class Remove>
void remove_orphans(const std::string& folder, Mark mark, Remove remove) {
  std::error_code ec;
  std::filesystem::directory_iterator it(ox::fs_path(folder), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string m = mark(ox::utf8_path(it->path().filename()));
    if (!m.empty() && ox::process_gone(m)) remove(*it);
  }
}

}  // namespace

WorkFolder::WorkFolder()
    : path_(ox::make_temp_folder(std::string(kWorkPrefix) + ox::process_mark() + "_")) {}

WorkFolder::~WorkFolder() { ox::remove_tree(path_); }

std::string render_tag() { return ".part-" + ox::process_mark(); }

std::string work_folder_mark(std::string_view name) {
  return name.starts_with(kWorkPrefix) ? between(name, kWorkPrefix.size(), '_') : std::string();
}

std::string render_temporary_mark(std::string_view name) {
  std::size_t at = name.rfind(kRenderTag);
  return name.starts_with(kCleanedPrefix) && at != std::string_view::npos ? between(name, at + kRenderTag.size(), '-')
                                                                         : std::string();
}

void remove_abandoned_work(const std::string& out_dir) {
  try {
    remove_orphans(ox::temp_folder(), work_folder_mark,
                   [](const std::filesystem::directory_entry& e) { ox::remove_tree(ox::utf8_path(e.path())); });
  } catch (const ox::Error&) {
    // No temporary folder: no work folders either.
  }
  remove_orphans(out_dir, render_temporary_mark, [](const std::filesystem::directory_entry& e) {
    std::error_code ec;
    if (e.is_regular_file(ec) && !e.is_symlink(ec)) std::filesystem::remove(e.path(), ec);
  });
}

void make_new_folder(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::create_directory(ox::fs_path(path), ec)) return;
  throw ox::Error::os(ec ? ec.value() : EEXIST, path);
}

}  // namespace denoise
