#pragma once
// Cleaning the per-user registry of orphan and shadowed entries of the
// assistant's plug-in.
#include <cstdint>

#include "registrymend/locations.hpp"

namespace registrymend {

struct Counts {
  std::int64_t orphans = 0;    // entries dropped because their folder lacks a manifest
  std::int64_t duplicate = 0;  // valid entries dropped because the system registry has one
  std::int64_t folders = 0;    // per-user installed copies handed to deletion
};

// Drops the plug-in's orphan entries from the per-user registry, and its
// valid ones too when the system registry holds a valid entry of it; rewrites
// the registry (after a backup beside it) only when something was dropped;
// then, with that valid system entry, deletes the per-user installed copies,
// sparing one that holds the folder this system entry names.
// `given` members left empty take their defaults. With `skip_if_running`,
// nothing is done while an editor process runs; otherwise the temporaries
// that killed runs left beside the registry and its backup go first. A
// registry that cannot be read or rewritten gives all-zero counts.
Counts repair(const Locations& given = {}, bool skip_if_running = true);

}  // namespace registrymend
