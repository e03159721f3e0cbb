/*
 * Loads a plug-in registry document and gives access to its entries. The checking is done once, in
 * read_registry; both plugins() overloads rely on it and dereference the member they look up
 * without a test.
 */
#include "registrymend/registry.hpp"

#include <string_view>

#include "common/error.hpp"
#include "common/files.hpp"
#include "common/pytext.hpp"
#include "registrymend/locations.hpp"

namespace registrymend {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Returns a pointer into the document itself, not a copy, so the array reached through it can be
// edited in place; repair() stores its kept entries that way.
ox::Json* plugins_member(ox::Json& document) {
  for (auto& [key, value] : document.as_object())
    if (key == "plugins") return &value;
  return nullptr;
}

}  // namespace

std::optional<ox::Json> read_registry(const std::string& path) {
  ox::Json document;
  try {
    std::string text = ox::read_file(path);
    std::string_view body = text;
    // Only the view is shortened; text still owns the bytes and must outlive body.
    if (body.starts_with(kBom)) body.remove_prefix(kBom.size());
    ox::require_utf8(body);
    document = ox::json_parse(body);
  } catch (const ox::Error& e) {
    switch (e.kind()) {
      case ox::ErrorKind::OSError:
      case ox::ErrorKind::ValueError:
      case ox::ErrorKind::UnicodeDecodeError:
      case ox::ErrorKind::JSONDecodeError:
      case ox::ErrorKind::RuntimeError:  // a document nested too deep to decode
        return std::nullopt;
      default:
        throw;
    }
  }
  const ox::Json* list = document.find("plugins");
  if (!list || !list->is_array()) return std::nullopt;
  return document;
}

ox::JsonArray& plugins(ox::Json& document) { return plugins_member(document)->as_array(); }

const ox::JsonArray& plugins(const ox::Json& document) { return document.find("plugins")->as_array(); }

bool is_own_entry(const ox::Json& element) {
  const ox::Json* id = element.find("pluginId");
  return id && id->is_string() && id->as_string() == kId;
}

}  // namespace registrymend
