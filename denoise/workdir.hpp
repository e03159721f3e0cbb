#pragma once
// Stream work folders: new, uniquely named folders in the system's temporary
// folder, removed with their contents when they go out of scope. Their names,
// and those of the cleaned files' temporaries, carry the owner's process mark
// ("oxdn_<pid>@<host>_<random>", common/owner.hpp), so that what a killed run
// left is found and removed by a later one.
#include <string>
#include <string_view>

namespace denoise {

class WorkFolder {
 public:
  // Creates "<temp>/oxdn_<mark>_<random>" with access for its owner only;
  // throws the host's OSError when it cannot.
  WorkFolder();
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The tag of a cleaned file's temporary: "<file>.part-<mark>-XXXXXX"
// (common/replace.hpp).
std::string render_tag();

// The owner's mark in the name of a work folder or of a cleaned file's
// temporary; empty for any other name.
std::string work_folder_mark(std::string_view name);
std::string render_temporary_mark(std::string_view name);

// Removes what runs that no longer exist left behind: their work folders
// in the temporary folder and their cleaned files' temporaries in `out_dir`.
// Errors are ignored.
void remove_abandoned_work(const std::string& out_dir);

// Creates the folder `path`, which must not exist yet (FileExistsError).
void make_new_folder(const std::string& path);

}  // namespace denoise
