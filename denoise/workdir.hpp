#pragma once
// Stream work folders: new, uniquely named folders in the system's temporary
// folder, removed with their contents when they go out of scope.
#include <string>

namespace denoise {

class WorkFolder {
 public:
  // Creates "<temp>/<prefix><random>" with access for its owner only; throws
  // the host's OSError when it cannot.
  explicit WorkFolder(const std::string& prefix);
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Creates the folder `path`, which must not exist yet (FileExistsError).
void make_new_folder(const std::string& path);

// Removes `path` and everything under it as far as it can; errors are ignored.
void remove_tree(const std::string& path) noexcept;

}  // namespace denoise
