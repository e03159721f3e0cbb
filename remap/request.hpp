#pragma once
// The program run: one JSON request file in, one JSON result line out.
#include <string>
#include <vector>

#include "common/json.hpp"
#include "remap/apply.hpp"

namespace remap {

// The call a request object asks for: its keys read in the order "src",
// "dst", "start", "end", "pts", "frameTicks", then "seq" when present; the
// first missing one raises KeyError.
ApplyRequest request_of(const ox::Json& request);

// The result of apply as the host's default JSON form, without line end.
std::string result_line(const ApplyResult& result);

// The request of a program run (its own name first in args): the UTF-8 JSON
// request file named by args[1].
ApplyRequest read_request(const std::vector<std::string>& args);

}  // namespace remap
