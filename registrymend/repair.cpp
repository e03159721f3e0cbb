#include "registrymend/repair.hpp"

#include <optional>
#include <string>

#include "common/error.hpp"
#include "common/folders.hpp"
#include "common/json.hpp"
#include "common/paths.hpp"
#include "common/replace.hpp"
#include "registrymend/fileops.hpp"
#include "registrymend/probes.hpp"
#include "registrymend/registry.hpp"

namespace registrymend {

namespace {

constexpr const char* kBackupSuffix = ".oxtavel-backup";
constexpr const char* kTempSuffix = ".oxtavel-tmp";

// The folder of the first valid entry of the plug-in in the system registry.
std::optional<std::string> system_copy(const Locations& at) {
  std::optional<ox::Json> system = read_registry(at.system_info);
  if (!system) return std::nullopt;
  for (const ox::Json& element : plugins(*system))
    if (is_own_entry(element) && valid(element, at.user_root, at.system_root))
      return entry_folder(element, at.user_root, at.system_root);
  return std::nullopt;
}

// The backup, then the new document, each replacing its file whole through a
// temporary file of its own beside it; false on an OSError, which leaves the
// registry and the earlier backup as they were.
bool rewrite(const std::string& registry, const ox::Json& document) {
  try {
    ox::copy_whole(registry, registry + kBackupSuffix, kTempSuffix);
    ox::atomic_write(registry, ox::json_dump_compact(document), kTempSuffix);
    return true;
  } catch (const ox::Error& e) {
    if (e.kind() != ox::ErrorKind::OSError) throw;
    return false;
  }
}

// Deletes the per-user installed copies, except one that holds the system
// copy itself (a system entry may point into the per-user root).
std::int64_t remove_user_copies(const std::string& user_root, const std::string& system_copy) {
  std::string external = ox::path_join(user_root, "External");
  std::vector<std::string> names;
  try {
    names = list_names(external);
  } catch (const ox::Error& e) {
    if (e.kind() != ox::ErrorKind::OSError) throw;
    return 0;
  }
  std::int64_t handled = 0;
  for (const std::string& name : names) {
    std::string copy = ox::path_join(external, name);
    if (!name.starts_with(kCopyPrefix) || ox::lies_within(system_copy, copy)) continue;
    ox::remove_tree(copy);
    ++handled;  // counted whether or not it could be deleted
  }
  return handled;
}

}  // namespace

Counts repair(const Locations& given, bool skip_if_running) {
  Locations at = locations(given);
  Counts out;
  if (skip_if_running && premiere_running()) return out;
  // What killed runs left of their temporaries goes first, whatever this run does.
  for (const std::string& target : {at.user_info, at.user_info + kBackupSuffix})
    ox::remove_stale_temporaries(target, kTempSuffix);
  std::optional<ox::Json> user = read_registry(at.user_info);
  if (!user) return out;
  std::optional<std::string> system_folder = system_copy(at);
  bool system_ok = system_folder.has_value();

  ox::JsonArray& entries = plugins(*user);
  ox::JsonArray keep;
  for (ox::Json& element : entries) {
    if (!is_own_entry(element)) {
      keep.push_back(std::move(element));
    } else if (!valid(element, at.user_root, at.system_root)) {
      ++out.orphans;
    } else if (system_ok) {
      ++out.duplicate;
    } else {
      keep.push_back(std::move(element));
    }
  }
  if (out.orphans + out.duplicate > 0) {
    entries = std::move(keep);
    if (!rewrite(at.user_info, *user)) return Counts{};
  }
  if (system_ok) out.folders = remove_user_copies(at.user_root, *system_folder);
  return out;
}

}  // namespace registrymend
