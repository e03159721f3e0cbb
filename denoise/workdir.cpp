/*
 * Creates and removes the stream work folders and clears away what earlier runs left. The process
 * mark that WorkFolder puts into a name is what remove_abandoned_folders later reads back to tell
 * a dead owner from a living one.
 */
#include "denoise/workdir.hpp"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>

#include "common/error.hpp"
#include "common/files.hpp"
#include "common/folders.hpp"
#include "common/owner.hpp"
#include "common/replace.hpp"
#include "common/tempdir.hpp"

namespace denoise {

namespace {

constexpr std::string_view kWorkPrefix = "oxdn_";
constexpr std::string_view kCleanedPrefix = "Oxtavel_clean_";

// Removes the work folders in the temporary folder whose run is gone.
void remove_abandoned_folders() {
  std::error_code ec;
  std::filesystem::directory_iterator it(ox::fs_path(ox::temp_folder()), ec), end;
  // A folder that cannot be opened ends the loop quietly, as ec is set.
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = ox::utf8_path(it->path().filename());
    std::optional<ox::MarkedName> parts = ox::split_marked(name, '_');
    // Names without a readable mark or with another prefix stay, and so do those of runs still
    // alive.
    if (parts && parts->head == kWorkPrefix && ox::process_gone(parts->mark)) ox::remove_tree(ox::utf8_path(it->path()));
  }
}

}  // namespace

WorkFolder::WorkFolder()
    : path_(ox::make_temp_folder(std::string(kWorkPrefix) + ox::process_mark() + "_")) {}

WorkFolder::~WorkFolder() { ox::remove_tree(path_); }

void remove_abandoned_work(const std::string& out_dir) {
  try {
    remove_abandoned_folders();
  } catch (const ox::Error&) {
    // No temporary folder: no work folders either.
  }
  ox::remove_stale_temporaries(
      out_dir, [](std::string_view name) { return name.starts_with(kCleanedPrefix) && name.ends_with(".wav"); },
      ".part");
}

void make_new_folder(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::create_directory(ox::fs_path(path), ec)) return;
  // create_directory returns false with ec clear when the folder already exists, so EEXIST is
  // filled in here.
  throw ox::Error::os(ec ? ec.value() : EEXIST, path);
}

}  // namespace denoise
