#pragma once
// The file operations of the host's os module, with its OSError on failure,
// and a reader that opens regular files only. Paths are UTF-8 text (wide
// paths on Windows). Writing a file whole is common/replace.hpp's concern.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "common/error.hpp"

namespace ox {

// A filesystem path from UTF-8 text, and back.
std::filesystem::path fs_path(std::string_view utf8);
std::string utf8_path(const std::filesystem::path& p);

// os.path.exists(p): an entry that can be stat'ed, links followed; false on
// any error.
bool exists(const std::string& p);

// os.makedirs(p, exist_ok=exist_ok): the missing parents, then `p` itself.
// The error is that of the failing mkdir, naming the folder it made.
void makedirs(const std::string& p, bool exist_ok = true);

// os.path.getsize(p), links followed.
std::int64_t file_size(const std::string& p);

// os.remove(p): a file or link, never a folder.
void remove_file(const std::string& p);

// os.replace(from, to): moves `from` over `to` in one step. Its OSError names
// both paths, as the host's does.
void replace_file(const std::string& from, const std::string& to);

// An open file of the system: a HANDLE on Windows, a descriptor elsewhere.
#ifdef _WIN32
using NativeFile = void*;
#else
using NativeFile = int;
#endif

// Writes all of `data` to `file`, however many writes that takes; the OSError
// names `path`.
void write_all(NativeFile file, std::string_view data, const std::string& path);

// A regular file open for reading. A folder gives IsADirectoryError, and a
// FIFO, device or socket an OSError "Not a regular file", without waiting on
// it. Not following or refusing links: a link to a regular file is read.
class InputFile {
 public:
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Up to `n` bytes into `buf`; 0 at the end of the file.
  std::size_t read(char* buf, std::size_t n);
  // The rest of the file.
  std::string read_all();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
#ifdef _WIN32
  NativeFile handle_;
#else
  NativeFile fd_;
#endif
};

// Refuses a path that names a folder (IsADirectoryError) or a FIFO, device or
// socket (OSError "Not a regular file"), as InputFile does, for a file that a
// child reads and would wait on; a path that names nothing passes.
void refuse_special_file(const std::string& path);

// The whole file as bytes (open(path, "rb").read()), regular files only.
std::string read_file(const std::string& path);

// Creates or truncates `path`, writes `data` to it and flushes it to the disk.
// For files of the run's own making; a file that others read is written with
// replace_whole (common/replace.hpp).
void write_synced(const std::string& path, std::string_view data);

// The host's OSError for a failed std::filesystem call on `path`.
Error os_error(const std::error_code& ec, const std::string& path);

}  // namespace ox
