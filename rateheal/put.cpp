#include "rateheal/put.hpp"

#include <exception>
#include <filesystem>

#include "common/error.hpp"
#include "common/files.hpp"
#include "common/pytext.hpp"
#include "common/replace.hpp"

namespace rateheal {

namespace {

// shutil.copyfile's refusal of a copy onto the file itself.
void require_distinct(const std::string& src, const std::string& dst) {
  std::error_code ec;
  if (std::filesystem::equivalent(ox::fs_path(src), ox::fs_path(dst), ec))
    throw ox::Error::os(0, ox::str_repr(src) + " and " + ox::str_repr(dst) + " are the same file", std::nullopt);
}

// One attempt of put. A target that the editor holds open so that it cannot
// be replaced is written in place, as it alone allows; the source, or the
// backup made before, stays whole beside it.
void copy_over(const std::string& src, const std::string& dst) {
  if (!ox::held_open(dst)) return copy_file(src, dst);
  require_distinct(src, dst);
  ox::overwrite_from(dst, src);
}

}  // namespace

void copy_file(const std::string& src, const std::string& dst, const std::function<void()>& copied) {
  require_distinct(src, dst);
  ox::TempFile copy(dst);
  copy.file().write_from(src);
  if (copied) copied();
  copy.commit(/*keep_mode=*/true);
}

void put(const std::string& src, const std::string& dst, const std::function<void(double)>& pause) {
  for (int attempt = 0; attempt < kPutAttempts; ++attempt) {
    try {
      copy_over(src, dst);
      return;
    } catch (const ox::Error& e) {
      if (e.kind() != ox::ErrorKind::OSError) throw;
    }
    pause(kPutPause);
  }
  // A target held open against replacing may still be renamed.
  std::string old = dst + ".old";
  ox::replace_file(dst, old);
  try {
    ox::replace_whole_from(dst, src, {.mode_of = old});
  } catch (const std::exception&) {
    ox::replace_file(old, dst);
    throw;
  }
  try {
    ox::remove_file(old);
  } catch (const ox::Error&) {
  }
}

}  // namespace rateheal
