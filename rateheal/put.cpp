#include "rateheal/put.hpp"

#include <exception>

#include "common/error.hpp"
#include "rateheal/fileops.hpp"

namespace rateheal {

void put(const std::string& src, const std::string& dst, const std::function<void(double)>& pause) {
  for (int attempt = 0; attempt < kPutAttempts; ++attempt) {
    try {
      copy_bytes(src, dst);
      return;
    } catch (const ox::Error& e) {
      if (e.kind() != ox::ErrorKind::OSError) throw;
    }
    pause(kPutPause);
  }
  // A target held open against writing may still be renamed.
  std::string old = dst + ".old";
  rename_replace(dst, old);
  try {
    copy_bytes(src, dst);
  } catch (const std::exception&) {
    rename_replace(old, dst);
    throw;
  }
  try_remove_file(old);
}

}  // namespace rateheal
