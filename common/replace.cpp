/*
 * Writes new content to a temporary file beside the target, flushes it and moves it over the
 * target, so that the target changes in one step. NewFile wraps the open file on each platform;
 * TempFile owns its life, from registration for interrupt cleanup to the move by commit() or the
 * removal by its destructor. overwrite_from goes another way and rewrites the target in place.
 * remove_stale_temporaries takes apart the names that create_beside builds and clears those whose
 * process is gone.
 */
#include "common/replace.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "common/error.hpp"
#include "common/files.hpp"
#include "common/interrupt.hpp"
#include "common/owner.hpp"
#include "common/paths.hpp"

#ifdef _WIN32
#include <windows.h>

#include "common/wintext.hpp"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ox {

namespace {

constexpr int kNameAttempts = 100;
// remove_stale_temporaries accepts only names whose last part has this length, so names of another
// length would no longer be cleared.
constexpr std::size_t kUniqueSize = 6;

// Six letters or digits, different for every call in this process, and
// unlikely to meet those of another process.
std::string unique_part() {
  static const std::uint64_t seed = [] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^
           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }();
  static std::atomic<std::uint64_t> counter{0};
  // The atomic increment gives each call its own state, even when threads call at once; the steps
  // below only mix its bits.
  std::uint64_t x = seed + 0x9E3779B97F4A7C15ull * ++counter;  // splitmix64
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string out;
  for (std::size_t i = 0; i < kUniqueSize; ++i, x /= 62) out += kAlphabet[x % 62];
  return out;
}

// Builds target, tag, "-", process mark, "-" and the unique part, such as "out.txt" + ".tmp" + "-"
// + mark + "-" + "aB3dE9". Staying in the target's folder keeps the later move within one file
// system, and the mark lets remove_stale_temporaries tell whose file it is.
std::unique_ptr<NewFile> create_beside(const std::string& target, std::string_view tag) {
  const std::string marked = target + std::string(tag) + "-" + process_mark() + "-";
  for (int attempt = 1;; ++attempt) {
    try {
      return std::make_unique<NewFile>(marked + unique_part());
    } catch (const Error& e) {
      // Only a name already taken is worth another try; other errors, and the hundredth collision,
      // go to the caller.
      if (e.err_no() != EEXIST || attempt == kNameAttempts) throw;
    }
  }
}

#ifndef _WIN32
// After a rename the folder's entry must reach the disk too. File systems
// that cannot sync a folder say EINVAL; the rename stands then as it is.
void sync_folder_of(const std::string& path) {
  const std::string named = path_dirname(path);
  const std::string dir = named.empty() ? std::string(".") : named;
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw Error::os(errno, dir);
  // The error is kept before close, which may change errno.
  int err = ::fsync(fd) != 0 && errno != EINVAL ? errno : 0;
  ::close(fd);
  if (err) throw Error::os(err, dir);
}
#endif

}  // namespace

void NewFile::write_from(const std::string& source) {
  InputFile in(source);
  std::vector<char> buf(1 << 20);
  while (std::size_t n = in.read(buf.data(), buf.size())) {
    // Checked for each block of 1 MiB, so a long copy stops soon after an interrupt.
    throw_if_interrupted();
    write(std::string_view(buf.data(), n));
  }
}

#ifdef _WIN32
namespace {

// Masks out bits such as FILE_ATTRIBUTE_DIRECTORY and FILE_ATTRIBUTE_REPARSE_POINT, which describe
// what the model is and cannot be given to another file.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// FILE_ATTRIBUTE_NORMAL is valid only alone.
DWORD only_or_normal(DWORD attributes) { return attributes ? attributes : FILE_ATTRIBUTE_NORMAL; }

}  // namespace

NewFile::NewFile(const std::string& path) : path_(path) {
  // Shared for deletion, so that an interrupt can remove it while it is open.
  handle_ = CreateFileW(utf8_to_wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) throw last_error(path);
}

// Closes without deleting; removing an unfinished file is the work of TempFile.
NewFile::~NewFile() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

void NewFile::write(std::string_view data) { write_all(handle_, data, path_); }

void NewFile::sync() {
  if (!FlushFileBuffers(handle_)) throw last_error(path_);
}

void NewFile::take_mode_of(const std::string& model) {
  DWORD a = GetFileAttributesW(utf8_to_wide(model).c_str());
  // A model that cannot be read leaves the attributes as they were, so a target that does not
  // exist yet is no error. only_or_normal keeps the value from being zero, which close() takes as
  // nothing to apply.
  if (a != INVALID_FILE_ATTRIBUTES) attributes_ = only_or_normal(a & kKeptAttributes);
}

void NewFile::take_times_of(const std::string& model) {
  // Asks for attribute access only and shares everything, so that a model in use by others can
  // still be read; FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened too.
  HANDLE h = CreateFileW(utf8_to_wide(model).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw last_error(model);
  FILETIME access{}, write{};
  BOOL ok = GetFileTime(h, nullptr, &access, &write);
  CloseHandle(h);
  if (!ok) throw last_error(model);
  times_[0] = {access.dwLowDateTime, access.dwHighDateTime};
  times_[1] = {write.dwLowDateTime, write.dwHighDateTime};
  times_given_ = true;
}

void NewFile::close() {
  if (handle_ == INVALID_HANDLE_VALUE) return;
  // The times go on last, because a later write would move them again. If this throws, the handle
  // is still set and the destructor closes it.
  if (times_given_) {
    const FILETIME access{times_[0].low, times_[0].high}, write{times_[1].low, times_[1].high};
    if (!SetFileTime(handle_, nullptr, &access, &write)) throw last_error(path_);
  }
  BOOL ok = CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  if (!ok) throw last_error(path_);
  // Applied by path after the close, so a read-only attribute arrives only when the writing is
  // done.
  if (attributes_ && !SetFileAttributesW(utf8_to_wide(path_).c_str(), attributes_)) throw last_error(path_);
}

namespace {

constexpr int kBusyAttempts = 50;
constexpr DWORD kBusyPauseMs = 10;

// Another writer's move over the same target, or a reader that does not share
// deletion, refuses a move for a moment; a folder or a read-only file always.
bool busy_for_a_moment(DWORD code, const std::wstring& target) {
  if (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION && code != ERROR_LOCK_VIOLATION) return false;
  DWORD a = GetFileAttributesW(target.c_str());
  // A target whose attributes cannot be read counts as busy, since it may be in the middle of
  // another writer's move.
  return a == INVALID_FILE_ATTRIBUTES || !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
}

void move_over(const std::string& from, const std::string& to, bool mode_given) {
  std::wstring source = utf8_to_wide(from), target = utf8_to_wide(to);
  // A read-only target refuses the move: when the new content brings its own
  // attributes, the target is made writable for the move only.
  DWORD old = mode_given ? GetFileAttributesW(target.c_str()) : INVALID_FILE_ATTRIBUTES;
  // True only if the read-only bit was really cleared, which is what the failure path below has to
  // undo. A successful move needs no undoing, as the old target is gone.
  bool unlocked = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY) &&
                  !(old & FILE_ATTRIBUTE_DIRECTORY) &&
                  SetFileAttributesW(target.c_str(), only_or_normal(old & kKeptAttributes & ~FILE_ATTRIBUTE_READONLY));
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
    // Taken at once, because busy_for_a_moment makes a system call that may replace it.
    DWORD code = GetLastError();
    // With 50 attempts and 10 ms between them, a busy target is given about half a second.
    if (attempt < kBusyAttempts && busy_for_a_moment(code, target)) {
      Sleep(kBusyPauseMs);
      continue;
    }
    if (unlocked) SetFileAttributesW(target.c_str(), old);
    throw Error::os_pair(errno_of_win32(code), from, to);
  }
}

void remove_quietly(const std::wstring& path) {
  // Windows refuses to delete a read-only file, and take_mode_of may have made it one.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(path.c_str());
}

std::wstring native_text(const std::string& path) { return utf8_to_wide(path); }

void sync_by_path(const std::string& path) {
  // Opened without following a link, so that whatever now stands at the path is itself examined
  // before it is flushed.
  HANDLE h = CreateFileW(utf8_to_wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw last_error(path);
  FILE_ATTRIBUTE_TAG_INFO tag{};
  bool plain = GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
               !(tag.FileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY));
  bool ok = plain && FlushFileBuffers(h);
  // Built before CloseHandle, which may change the last error; it is thrown only if ok is false.
  Error e = plain ? last_error(path) : Error::os(EINVAL, "Not a regular file", path);
  CloseHandle(h);
  if (!ok) throw e;
}

}  // namespace

void remove_if_regular(const std::string& path) {
  std::wstring native = utf8_to_wide(path);
  DWORD a = GetFileAttributesW(native.c_str());
  constexpr DWORD kNotPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  if (a != INVALID_FILE_ATTRIBUTES && !(a & kNotPlain)) remove_quietly(native);
}

// Asks for the right to delete, which a move over the target needs as well. Sharing everything
// itself, it meets a sharing violation only when another handle does not share deletion. Other
// failures, such as a missing file, give false.
bool held_open(const std::string& target) {
  HANDLE h = CreateFileW(utf8_to_wide(target).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

// Rewrites the file in place, so its identity stays, but a failure midway leaves it with part of
// the content. TRUNCATE_EXISTING requires that the target exists. The source object is built
// first, so an exception from it leaves the target untouched.
void overwrite_from(const std::string& target, const std::string& source) {
  InputFile in(source);
  struct Out {
    HANDLE h;
    ~Out() {
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
  } out{CreateFileW(utf8_to_wide(target).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (out.h == INVALID_HANDLE_VALUE) throw last_error(target);
  std::vector<char> buf(1 << 20);
  while (std::size_t n = in.read(buf.data(), buf.size())) {
    throw_if_interrupted();
    write_all(out.h, std::string_view(buf.data(), n), target);
  }
  if (!FlushFileBuffers(out.h)) throw last_error(target);
  // The exchange takes the handle from the guard, so it is closed once and a failed close can
  // still be reported.
  HANDLE h = std::exchange(out.h, INVALID_HANDLE_VALUE);
  if (!CloseHandle(h)) throw last_error(target);
}
#else
NewFile::NewFile(const std::string& path) : path_(path) {
  // O_EXCL makes a name already taken fail with EEXIST, the error on which create_beside tries
  // another name. The umask narrows 0666.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd_ < 0) throw Error::os(errno, path);
}

NewFile::~NewFile() {
  if (fd_ >= 0) ::close(fd_);
}

void NewFile::write(std::string_view data) { write_all(fd_, data, path_); }

void NewFile::sync() {
  if (::fsync(fd_) != 0) throw Error::os(errno, path_);
}

void NewFile::take_mode_of(const std::string& model) {
  struct stat st;
  // A model that cannot be read is passed over and the file keeps the mode it was created with;
  // only a failing fchmod is an error.
  if (::stat(model.c_str(), &st) == 0 && ::fchmod(fd_, st.st_mode & 07777) != 0) throw Error::os(errno, path_);
}

void NewFile::take_times_of(const std::string& model) {
  struct stat st;
  if (::stat(model.c_str(), &st) != 0) throw Error::os(errno, model);
  times_[0] = {st.st_atim.tv_sec, st.st_atim.tv_nsec};
  times_[1] = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  times_given_ = true;
}

void NewFile::close() {
  if (fd_ < 0) return;
  // Set after the last write, which would otherwise move the modification time again.
  if (times_given_) {
    const timespec times[2] = {{static_cast<time_t>(times_[0].sec), static_cast<long>(times_[0].nsec)},
                               {static_cast<time_t>(times_[1].sec), static_cast<long>(times_[1].nsec)}};
    if (::futimens(fd_, times) != 0) throw Error::os(errno, path_);
  }
  int rc = ::close(fd_);
  // Cleared before the check, so that the destructor does not close the number again, by then
  // perhaps another file's. EINTR is not taken as a failed close.
  fd_ = -1;
  if (rc != 0 && errno != EINTR) throw Error::os(errno, path_);
}

namespace {

void move_over(const std::string& from, const std::string& to, bool) { replace_file(from, to); }

void remove_quietly(const std::string& path) { ::unlink(path.c_str()); }

std::string native_text(const std::string& path) { return path; }

void sync_by_path(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for a writer if the path has become a FIFO, and
  // O_NOFOLLOW refuses a link; fstat then checks the file actually opened.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw Error::os(errno, path);
  struct stat st;
  int err = ::fstat(fd, &st) != 0 ? errno : !S_ISREG(st.st_mode) ? EINVAL : ::fsync(fd) != 0 ? errno : 0;
  ::close(fd);
  if (err == EINVAL) throw Error::os(EINVAL, "Not a regular file", path);
  if (err) throw Error::os(err, path);
}

}  // namespace

// An unlink removes a link swapped in meanwhile, never what it points to.
void remove_if_regular(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) remove_quietly(path);
}

// An open file does not stop a rename over it on POSIX.
bool held_open(const std::string&) { return false; }

// Writes into the existing file, so it keeps its inode, mode and links, but a failure midway
// leaves part of the content. Without O_CREAT a missing target is an error.
void overwrite_from(const std::string& target, const std::string& source) {
  InputFile in(source);
  struct Out {
    int fd;
    ~Out() {
      if (fd >= 0) ::close(fd);
    }
  } out{::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC)};
  if (out.fd < 0) throw Error::os(errno, target);
  std::vector<char> buf(1 << 20);
  while (std::size_t n = in.read(buf.data(), buf.size())) {
    throw_if_interrupted();
    write_all(out.fd, std::string_view(buf.data(), n), target);
  }
  if (::fsync(out.fd) != 0) throw Error::os(errno, target);
  if (::close(std::exchange(out.fd, -1)) != 0) throw Error::os(errno, target);
}
#endif

TempFile::TempFile(const std::string& target, std::string_view tag)
    : target_(target), file_(create_beside(target, tag)), native_(native_text(file_->path())) {
  // The registry gets a pointer into native_, so that string must not change while the slot is in
  // use; the destructor unregisters before the member goes.
  slot_ = register_temporary(native_.c_str());
}

TempFile::~TempFile() {
  if (!committed_) {
    // Closed before the removal, and unregistered only after it, so an interrupt in between still
    // finds the file in the registry.
    file_.reset();
    remove_quietly(native_);
  }
  unregister_temporary(slot_);
}

void TempFile::take_mode_of(const std::string& model) {
  file_->take_mode_of(model);
  // Tells move_over that the content brings its own attributes, which on Windows lets it replace a
  // read-only target.
  mode_given_ = true;
}

// Closes the file so that others can write to it by its path. Modes and times must be taken before
// this, since they are applied through the open file or by its close.
void TempFile::hand_over() {
  file_->close();
  handed_over_ = true;
}

// The content is flushed before the move, so that the target's name never leads to data still
// missing from the disk. An exception before the move leaves committed_ false, and the destructor
// removes the temporary.
void TempFile::commit(bool keep_mode) {
  if (handed_over_) {
    // Others wrote the content, so the file is opened anew and must still be a regular one;
    // keep_mode has no effect on this path.
    sync_by_path(file_->path());
  } else {
    if (keep_mode) take_mode_of(target_);
    file_->sync();
    file_->close();
  }
  throw_if_interrupted();
  move_over(file_->path(), target_, mode_given_);
  // Set before the folder is synced: if that fails, the temporary's name is already gone and there
  // is nothing to remove.
  committed_ = true;
#ifndef _WIN32
  sync_folder_of(target_);
#endif
}

namespace {

void commit_as_asked(TempFile& temp, const ReplaceOptions& options) {
  // Taken first, so that with keep_mode an existing target's own mode wins and mode_of serves for
  // a target that does not exist yet.
  if (!options.mode_of.empty()) temp.take_mode_of(options.mode_of);
  temp.commit(options.keep_mode);
}

}  // namespace

void replace_whole(const std::string& target, std::string_view data, const ReplaceOptions& options) {
  TempFile temp(target, options.tag);
  temp.file().write(data);
  commit_as_asked(temp, options);
}

void replace_whole_from(const std::string& target, const std::string& source, const ReplaceOptions& options) {
  TempFile temp(target, options.tag);
  temp.file().write_from(source);
  commit_as_asked(temp, options);
}

void copy_whole(const std::string& source, const std::string& target, std::string_view tag) {
  TempFile temp(target, tag);
  temp.file().take_times_of(source);  // before the read moves the access time
  temp.file().write_from(source);
  temp.take_mode_of(source);
  temp.commit();
}

void remove_stale_temporaries(const std::string& target, std::string_view tag) {
  const std::string base = path_basename(target);
  // A path without a file name has no temporaries of its own.
  if (base.empty()) return;
  remove_stale_temporaries(path_dirname(target), [&](std::string_view name) { return name == base; }, tag);
}

void remove_stale_temporaries(const std::string& folder, const std::function<bool(std::string_view)>& is_target,
                              std::string_view tag) {
  const std::string end_of_head = std::string(tag) + "-";
  std::error_code ec;
  // A folder that cannot be opened sets ec, which skips the loop: the clearing is best effort and
  // reports nothing.
  std::filesystem::directory_iterator it(fs_path(folder.empty() ? "." : folder), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string name;
    try {
      name = utf8_path(it->path().filename());
    } catch (const std::exception&) {
      continue;  // no UTF-8 name: none that a temporary has
    }
    std::optional<MarkedName> parts = split_marked(name, '-');
    // The tests run in this order for a reason: ends_with proves that the head is long enough for
    // the subtraction. With tag ".tmp" a head of "out.txt.tmp-" gives is_target "out.txt". The
    // process is asked about last, and a live one keeps its file.
    if (!parts || parts->unique.size() != kUniqueSize || !parts->head.ends_with(end_of_head) ||
        !is_target(parts->head.substr(0, parts->head.size() - end_of_head.size())) || !process_gone(parts->mark))
      continue;
    remove_if_regular(utf8_path(it->path()));
  }
}

void atomic_write(const std::string& path, std::string_view data, std::string_view tmp_suffix) {
  // With keep_mode false the new file has the mode of a fresh one, not that of the file it
  // replaces.
  replace_whole(path, data, {.keep_mode = false, .tag = tmp_suffix});
  // Earlier runs wrote through the fixed name path + tmp_suffix; a file that
  // a killed one left there goes too (a folder or link there is not ours).
  remove_if_regular(path + std::string(tmp_suffix));
}

}  // namespace ox
