#pragma once
// Process ids, for files and folders that carry their owner's id in their
// name: what a process that no longer exists left behind is for others to
// remove.
namespace ox {

long current_process_id();

// Whether a process with this id exists (it may belong to another user).
bool process_exists(long pid);

}  // namespace ox
