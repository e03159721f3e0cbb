#pragma once
// Marks that tie a leftover file to the process that made it, so that a
// later run can tell when its owner is gone: "<pid>@<host>".
#include <string>
#include <string_view>

namespace ox {

// This process's mark.
std::string process_mark();

// True only when `mark` names another process of this machine that no longer
// runs. A mark of another machine, of this process, of a live process (also
// one that merely reuses the number) or one that does not parse is not gone.
bool process_gone(std::string_view mark);

}  // namespace ox
