#include "denoise/workdir.hpp"

#include <cerrno>
#include <filesystem>

#include "common/error.hpp"
#include "common/files.hpp"
#include "common/owner.hpp"
#include "common/tempdir.hpp"

namespace denoise {

namespace {

constexpr std::string_view kPrefix = "oxdn_";

}  // namespace

WorkFolder::WorkFolder()
    : path_(ox::make_temp_folder(std::string(kPrefix) + std::to_string(ox::current_process_id()) + "_")) {}

WorkFolder::~WorkFolder() { ox::remove_tree(path_); }

std::string render_tag() { return ".part-" + std::to_string(ox::current_process_id()); }

long leading_pid(std::string_view text) {
  long pid = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && pid < 1'000'000'000; ++i) pid = pid * 10 + (text[i] - '0');
  return i > 0 && i < text.size() && (text[i] == '_' || text[i] == '-') ? pid : 0;
}

namespace {

// Calls `remove` on each entry of `folder` whose name gives an owner, when
// that owner no longer exists.
template <class Owner, class Remove>
void remove_orphans(const std::string& folder, Owner owner, Remove remove) {
  std::error_code ec;
  std::filesystem::directory_iterator it(ox::fs_path(folder), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    long pid = owner(ox::utf8_path(it->path().filename()));
    if (pid && !ox::process_exists(pid)) remove(*it);
  }
}

long work_folder_owner(const std::string& name) {
  return name.starts_with(kPrefix) ? leading_pid(std::string_view(name).substr(std::string_view(kPrefix).size())) : 0;
}

long render_temporary_owner(const std::string& name) {
  constexpr std::string_view kTag = ".wav.part-";
  std::size_t at = name.rfind(kTag);
  return name.starts_with("Oxtavel_clean_") && at != std::string::npos ? leading_pid(name.substr(at + kTag.size()))
                                                                       : 0;
}

}  // namespace

void remove_abandoned_work(const std::string& out_dir) {
  try {
    remove_orphans(ox::temp_folder(), work_folder_owner, [](const std::filesystem::directory_entry& e) {
      std::error_code ec;
      if (e.is_directory(ec) && !e.is_symlink(ec)) ox::remove_tree(ox::utf8_path(e.path()));
    });
  } catch (const ox::Error&) {
    // No temporary folder: no work folders either.
  }
  remove_orphans(out_dir, render_temporary_owner, [](const std::filesystem::directory_entry& e) {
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
