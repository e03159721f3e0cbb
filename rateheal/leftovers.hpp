#pragma once
// The temporaries of a run beside the files it replaces, named after the
// target and the run's process ("<target><kind>-<pid>@<host>-XXXXXX"), so that
// a later run can remove those that a killed run left behind.
#include <string>

namespace rateheal {

// ffmpeg's output beside the proxy.
std::string work_tag();
// A copy on its way to replace its target whole.
std::string copy_tag();

// Removes the temporaries of either kind beside `target` whose run is gone:
// regular files only, named after this very target, whose process no longer
// runs on this machine. Anything else, and any failure, is left alone.
void remove_leftovers(const std::string& target);

}  // namespace rateheal
