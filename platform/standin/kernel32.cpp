// kernel32 on the simulated desktop: processes of its windows and a virtual
// clock for pauses.
#include "platform/kernel32.hpp"

#include "platform/standin/model.hpp"
#include "platform/standin/text.hpp"

namespace ox::platform {

using standin::Locked;
using standin::num;

// An unknown or denied process gives 0, and the refused call is journalled too. Handles grow by 4
// from 0x100, so the first one is 0x104.
Handle OpenProcess(std::uint32_t access, bool inherit, std::uint32_t process_id) {
  Locked d;
  auto it = d->processes.find(process_id);
  Handle h = 0;
  if (it != d->processes.end() && !it->second.denied) {
    h = d->new_handle();
    d->open_processes[h] = process_id;
  }
  d->note("OpenProcess", {num(access), Json(inherit), num(process_id)}, num(h));
  return h;
}

bool QueryFullProcessImageNameW(Handle process, std::uint32_t flags, std::string* path, std::uint32_t capacity) {
  Locked d;
  auto it = d->open_processes.find(process);
  const std::string* image = nullptr;
  if (it != d->open_processes.end()) {
    const auto& proc = d->processes[it->second];
    // The capacity must also hold the closing null: a path of 10 UTF-16 units needs at least 11.
    // On failure *path is left untouched.
    if (!proc.image.empty() && standin::wide_length(proc.image) < capacity) image = &proc.image;
  }
  if (image) *path = *image;
  d->note("QueryFullProcessImageNameW", {num(process), num(flags), num(capacity)},
          image ? Json(*image) : Json(false));
  return image != nullptr;
}

bool CloseHandle(Handle object) {
  Locked d;
  // Only handles from OpenProcess are known here, and a second close of the same one returns
  // false.
  bool closed = d->open_processes.erase(object) > 0;
  d->note("CloseHandle", {num(object)}, Json(closed));
  return closed;
}

std::uint32_t GetCurrentThreadId() {
  Locked d;
  d->note("GetCurrentThreadId", {}, num(d->thread));
  return d->thread;
}

void Sleep(std::uint32_t milliseconds) {
  Locked d;
  // Noted before the clock moves, so the entry bears the starting time and precedes the events
  // that fall due during the pause.
  d->note("Sleep", {num(milliseconds)}, nullptr);
  d->advance(milliseconds);
}

}  // namespace ox::platform
