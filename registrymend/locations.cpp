/*
 * Works out where the registries and plug-in roots lie and turns a registry entry into a folder
 * that can be tested for a manifest. An entry passes through path_text, which makes text of its
 * "path" member whatever its JSON type, then resolve, which puts in the root and the platform's
 * separators, then has_manifest, which looks at the disk. Nothing is cached: the environment and
 * the disk are read anew on each call.
 */
#include "registrymend/locations.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/files.hpp"
#include "common/numtext.hpp"
#include "common/paths.hpp"
#include "common/pytext.hpp"

namespace registrymend {

namespace {

constexpr std::string_view kUserMark = "$localPlugins";
constexpr std::string_view kSystemMark = "$systemPlugins";

std::string registry_under(const std::string& base) {
  return ox::path_join(base, "Adobe", "UXP", "PluginsInfo", "v1", "premierepro.json");
}

std::string plugins_under(const std::string& base) { return ox::path_join(base, "Adobe", "UXP", "Plugins"); }

// Returns a reference to one of its arguments. The callers pass temporaries as the fallback, so
// the result has to be copied within the same expression, as the return in locations does.
const std::string& given_or(const std::string& given, const std::string& fallback) {
  return given.empty() ? fallback : given;
}

// The host's repr() of a parsed JSON value.
std::string host_repr(const ox::Json& v) {
  // Calls itself for the elements of arrays and objects, so [1, true, null] becomes "[1, True,
  // None]". The tests are on exact types, so a bool cannot fall into the integer branch.
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) {
          return "None";
        } else if constexpr (std::is_same_v<T, bool>) {
          return x ? "True" : "False";
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return std::to_string(x);
        } else if constexpr (std::is_same_v<T, ox::BigInt>) {
          return x.digits;
        } else if constexpr (std::is_same_v<T, double>) {
          return ox::float_repr(x);
        } else if constexpr (std::is_same_v<T, ox::KeptFloat>) {
          return ox::float_repr(x.value);
        } else if constexpr (std::is_same_v<T, std::string>) {
          // Strings get quotes and escapes here. A path that is itself a string must not, which is
          // why path_text returns it before coming here.
          return ox::str_repr(x);
        } else if constexpr (std::is_same_v<T, ox::JsonArray>) {
          std::string out = "[";
          for (std::size_t i = 0; i < x.size(); ++i) out += (i ? ", " : "") + host_repr(x[i]);
          return out + "]";
        } else {
          std::string out = "{";
          for (std::size_t i = 0; i < x.size(); ++i)
            out += (i ? ", " : "") + ox::str_repr(x[i].first) + ": " + host_repr(x[i].second);
          return out + "}";
        }
      },
      v.value());
}

// Follows the host's rules: null, false, zero and empty strings, arrays and objects are false. NaN
// is true, since it differs from 0.
bool truthy(const ox::Json& v) {
  return std::visit(
      [](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) return false;
        else if constexpr (std::is_same_v<T, ox::BigInt>) return true;  // never zero
        else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> ||
                           std::is_same_v<T, double>)
          return x != 0;
        else if constexpr (std::is_same_v<T, ox::KeptFloat>) return x.value != 0;
        else return !x.empty();
      },
      v.value());
}

enum class Placeholder { None, User, System };

// Tests the leading characters only and asks for no separator after the mark, so "$localPluginsX"
// counts too and resolves to the root with "X" attached. A mark further inside the path is left as
// it is.
Placeholder placeholder(std::string_view path) {
  if (path.starts_with(kUserMark)) return Placeholder::User;
  if (path.starts_with(kSystemMark)) return Placeholder::System;
  return Placeholder::None;
}

}  // namespace

Locations locations(const Locations& given) {
  std::string appdata = ox::env_get("APPDATA");
  // The flag tells an unset variable from one set to an empty text: only the unset one takes the
  // fixed default below.
  bool common_set = false;
  std::string common = ox::env_get("CommonProgramFiles", &common_set);
  if (!common_set) common = "C:\\Program Files\\Common Files";
  return {
      given_or(given.user_info, registry_under(appdata)),
      given_or(given.system_info, registry_under(common)),
      given_or(given.user_root, plugins_under(appdata)),
      given_or(given.system_root, plugins_under(common)),
  };
}

// Calls a root only in the branch that needs it, so a root that throws does no harm to a path
// without its mark.
std::string resolve(std::string_view path, const Root& user_root, const Root& system_root) {
  std::string p;
  switch (placeholder(path)) {
    case Placeholder::User:
      p = user_root() + std::string(path.substr(kUserMark.size()));
      break;
    case Placeholder::System:
      p = system_root() + std::string(path.substr(kSystemMark.size()));
      break;
    case Placeholder::None:
      p = path;
      break;
  }
  // Runs after the root is in place, so slashes inside the root are turned as well. With "\" as
  // the separator, "$localPlugins/a/b" and root "C:/P" give "C:\P\a\b".
  std::replace(p.begin(), p.end(), '/', ox::kSep);
  return p;
}

std::string resolve(std::string_view path, std::string_view user_root, std::string_view system_root) {
  // The lambdas hold views, which is enough because they are called before this returns.
  return resolve(path, [user_root] { return std::string(user_root); }, [system_root] { return std::string(system_root); });
}

// A falsy member such as 0, false or [] gives "", the same as an absent one, while the number 12
// gives "12".
std::string path_text(const ox::Json* member) {
  if (!member || !truthy(*member)) return "";
  if (member->is_string()) return member->as_string();
  return host_repr(*member);
}

bool has_manifest(const std::string& folder) {
  // Without this an entry that has no path would be judged by a manifest.json in the current
  // folder.
  if (folder.empty()) return false;
  try {
    std::error_code ec;
    // The error code keeps a missing or unreadable folder from throwing, and the result is then
    // false. Forming the path can still throw, hence the catch.
    return std::filesystem::is_regular_file(ox::fs_path(ox::path_join(folder, "manifest.json")), ec);
  } catch (const std::exception&) {
    return false;  // a name the platform cannot even form
  }
}

std::string entry_folder(const ox::Json& entry, std::string_view user_root, std::string_view system_root) {
  // An entry without a usable path resolves to "", which has_manifest then answers with false.
  return resolve(path_text(entry.find("path")), user_root, system_root);
}

bool valid(const ox::Json& entry, std::string_view user_root, std::string_view system_root) {
  return has_manifest(entry_folder(entry, user_root, system_root));
}

}  // namespace registrymend
