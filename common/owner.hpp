#pragma once
// Marks that tie a leftover file to the process that made it, so that a
// later run can tell when its owner is gone: "<pid>@<host>".
#include <optional>
#include <string>
#include <string_view>

namespace ox {

// This process's mark.
std::string process_mark();

// True only when `mark` names another process of this machine that no longer
// runs. A mark of another machine, of this process, of a live process (also
// one that merely reuses the number) or one that does not parse is not gone.
bool process_gone(std::string_view mark);

// A name that carries a mark: "<head><pid>@<host><separator><unique>", the
// unique part letters and digits only. The head must not end in a digit.
struct MarkedName {
  std::string_view head;
  std::string_view mark;  // "<pid>@<host>"
  std::string_view unique;
};
// The parts of `name`; nullopt for a name that carries no mark.
std::optional<MarkedName> split_marked(std::string_view name, char separator);

}  // namespace ox
