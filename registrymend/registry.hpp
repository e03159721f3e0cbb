#pragma once
// Reading a UXP plug-in registry file.
#include <optional>
#include <string>

#include "common/json.hpp"

namespace registrymend {

// The document in the registry file at `path` (UTF-8, a leading byte-order
// mark skipped) when it is a JSON object whose "plugins" member is an array;
// nullopt when it is anything else, cannot be read, or is not UTF-8 JSON.
std::optional<ox::Json> read_registry(const std::string& path);

// The document's "plugins" array; the document must be one read_registry gave.
ox::JsonArray& plugins(ox::Json& document);
const ox::JsonArray& plugins(const ox::Json& document);

// Whether a "plugins" element is an entry of the assistant's plug-in: an
// object whose "pluginId" is exactly the id.
bool is_own_entry(const ox::Json& element);

}  // namespace registrymend
