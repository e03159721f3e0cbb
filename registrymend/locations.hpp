#pragma once
// Where the editor's UXP plug-in registries and plug-in roots lie, and how a
// registry entry's path is expanded and tested.
#include <functional>
#include <string>
#include <string_view>

#include "common/json.hpp"

namespace registrymend {

// The UXP plug-in id of the assistant's panel.
inline constexpr std::string_view kId = "com.drasmel.oxtavel";
// Installed copies are folders whose names begin with this.
inline constexpr std::string_view kCopyPrefix = "com.drasmel.oxtavel_";
static_assert(kCopyPrefix.substr(0, kId.size()) == kId);

struct Locations {
  std::string user_info;    // per-user registry file
  std::string system_info;  // machine-wide registry file
  std::string user_root;    // what "$localPlugins" stands for
  std::string system_root;  // what "$systemPlugins" stands for
};

// The four locations: each member of `given` that is not empty, else its
// default under APPDATA (default "") or CommonProgramFiles (default
// "C:\Program Files\Common Files"), read from the environment on every call.
Locations locations(const Locations& given = {});

// A root's text, asked for only when a path begins with its placeholder: a
// caller's root that cannot be text fails only where it would be put in.
using Root = std::function<std::string()>;

// The path with its leading "$localPlugins" or "$systemPlugins" replaced by
// the root (no separator added at the seam) and every "/" turned into the
// platform's separator.
std::string resolve(std::string_view path, const Root& user_root, const Root& system_root);
std::string resolve(std::string_view path, std::string_view user_root, std::string_view system_root);

// The host's str() of an entry's "path" member, "" when it is absent or falsy.
std::string path_text(const ox::Json* member);

// Whether `folder` holds a regular file "manifest.json" (links followed);
// false for an empty folder path and on any error.
bool has_manifest(const std::string& folder);

// The folder an entry names: its "path" member resolved against the roots.
std::string entry_folder(const ox::Json& entry, std::string_view user_root, std::string_view system_root);

// Whether the entry's folder holds a manifest.
bool valid(const ox::Json& entry, std::string_view user_root, std::string_view system_root);

}  // namespace registrymend
