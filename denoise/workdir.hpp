#pragma once
// Stream work folders: new, uniquely named folders in the system's temporary
// folder, removed with their contents when they go out of scope. Their names
// carry the owner's process mark ("oxdn_<pid>@<host>_<random>",
// common/owner.hpp), as those of the cleaned files' temporaries do
// (common/replace.hpp), so that what a killed run left is found and removed by
// a later one.
#include <string>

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

// Removes what runs that no longer exist left behind: their work folders
// in the temporary folder and their cleaned files' temporaries in `out_dir`.
// Errors are ignored.
void remove_abandoned_work(const std::string& out_dir);

// Creates the folder `path`, which must not exist yet (FileExistsError).
void make_new_folder(const std::string& path);

}  // namespace denoise
