#pragma once
// Writing a file whole: the new content goes into a temporary file beside the
// target, is flushed and synced, and is renamed over the target in one step.
// Whatever ends the run and however many runs write at once, the target is
// its old bytes or the complete new content. A temporary is removed by its
// owner on every failure; only a killed process leaves one behind, as
// "<target><tag>-<pid>@<host>-XXXXXX" (".part" by default), whose owner mark
// (common/owner.hpp) lets a later run remove it: remove_stale_temporaries().
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/interrupt.hpp"

namespace ox {

// A file that did not exist: created exclusively, never through a link (a
// link or anything else at `path` gives FileExistsError), not inherited by
// children, with the mode 0666 less the umask. Errors name `path`.
class NewFile {
 public:
  explicit NewFile(const std::string& path);
  ~NewFile();  // closes, keeping the file
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  void write(std::string_view data);
  // Appends the bytes of the regular file `source` (common/files.hpp's
  // InputFile) in chunks; errors in reading name `source`. Stops with
  // Error::interrupted() once the process is interrupted.
  void write_from(const std::string& source);
  // Flushes the data to the disk.
  void sync();
  // Gives the file the permission bits (on Windows the attributes) of
  // `model`, when that exists.
  void take_mode_of(const std::string& model);
  // Gives the file, when it is closed, the access and modification times
  // that `model` has now.
  void take_times_of(const std::string& model);
  // Closes the file, reporting a failure; later calls do nothing.
  void close();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
#ifdef _WIN32
  void* handle_;
  unsigned long attributes_ = 0;  // set on close, when a model gave them
  struct { unsigned long low, high; } times_[2]{};  // access, write; set on close when given
#else
  int fd_;
  struct { long long sec, nsec; } times_[2]{};  // access, modification; set on close when given
#endif
  bool times_given_ = false;
};

// A NewFile beside `target` named "<target><tag>-<mark>-XXXXXX", the mark
// this process's (common/owner.hpp), the six letters or digits unique to the
// call. It is registered with the interrupt handling
// (common/interrupt.hpp), and removed when the owner is destroyed without a
// successful commit().
class TempFile {
 public:
  explicit TempFile(const std::string& target, std::string_view tag = ".part");
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  NewFile& file() { return *file_; }
  const std::string& path() const { return file_->path(); }
  const std::string& target() const { return target_; }
  // Closes the file so that a child may write it under path() (a child opens
  // it anew, which the open file would refuse on Windows); commit() then
  // syncs what is there, refusing anything but a regular file, and takes no
  // mode from the target.
  void hand_over();

  // The file takes the mode (attributes) of `model` instead of the target's;
  // a read-only target is then replaced as well.
  void take_mode_of(const std::string& model);

  // Syncs and closes the file, gives it the target's mode when asked (so a
  // read-only target stays read-only), and renames it over the target (on
  // POSIX the folder is synced after). The rename's OSError names both
  // paths; on Windows a target that another writer or a reader holds for a
  // moment is tried again for up to half a second. Nothing happens once the
  // process is interrupted: it throws Error::interrupted() and the target
  // stays as it was.
  void commit(bool keep_mode = false);

 private:
  std::string target_;
  std::unique_ptr<NewFile> file_;
  NativeText native_;  // registered with the interrupt handling
  int slot_ = -1;
  bool committed_ = false;
  bool mode_given_ = false;
  bool handed_over_ = false;
};

struct ReplaceOptions {
  bool keep_mode = false;          // the new content takes the target's mode
  std::string_view tag = ".part";  // the temporary's recognisable part
  // Else, when not empty, a file whose mode the new content takes (a
  // read-only target is then replaced as well).
  std::string mode_of = {};
};

// Replaces `target` whole with `data`.
void replace_whole(const std::string& target, std::string_view data, const ReplaceOptions& options = {});
// Replaces `target` whole with the bytes of the regular file `source`,
// streamed, never held in memory at once.
void replace_whole_from(const std::string& target, const std::string& source, const ReplaceOptions& options = {});

// True when another program holds `target` open so that it cannot be
// replaced or moved: on Windows, opened without sharing deletion. Never on
// POSIX, where an open file is replaced like any other.
bool held_open(const std::string& target);

// Copies the bytes of the regular file `source` over the existing `target` in
// place (truncated, then written and synced), for a target that held_open()
// says cannot be replaced whole. A kill can leave it torn: callers keep a
// whole copy of its content beside it.
void overwrite_from(const std::string& target, const std::string& source);

// shutil.copy2(source, target) made whole: the bytes, the mode (attributes)
// and the access and modification times of the regular file `source`
// replace `target` in one step, even a read-only one. A link at `target` is
// replaced, never written through.
void copy_whole(const std::string& source, const std::string& target, std::string_view tag = ".part");

// Removes the temporaries of `target` with `tag` (TempFile's names) that runs
// which are gone left behind: regular files only, never a link, FIFO or folder,
// named after this very target with this tag and a mark whose process no
// longer runs on this machine. Anything else, and any failure, is left alone.
void remove_stale_temporaries(const std::string& target, std::string_view tag);
// The same in `folder` for every target whose name `is_target` accepts.
void remove_stale_temporaries(const std::string& folder, const std::function<bool(std::string_view)>& is_target,
                              std::string_view tag);

// Removes `path` when it is a regular file, never a link, FIFO or folder;
// any failure is ignored. For a file at a name that earlier runs wrote to.
void remove_if_regular(const std::string& path);

// replace_whole(path, data) with `tmp_suffix` as the temporary's tag. A
// regular file at path + tmp_suffix, where earlier runs kept their temporary,
// is removed after.
void atomic_write(const std::string& path, std::string_view data, std::string_view tmp_suffix);

}  // namespace ox
