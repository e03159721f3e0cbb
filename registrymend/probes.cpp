/*
 * Two yes-or-no probes of the machine: one scans the folders below a plug-in root for an installed
 * copy, the other searches the output of tasklist for the editor's image name. They share no
 * state. The scan lets errors other than an OSError through, while the process probe turns every
 * standard exception into false.
 */
#include "registrymend/probes.hpp"

#include <exception>
#include <vector>

#include "common/error.hpp"
#include "common/paths.hpp"
#include "common/process.hpp"
#include "registrymend/fileops.hpp"
#include "registrymend/locations.hpp"

namespace registrymend {

namespace {

constexpr const char* kEditorImage = "Adobe Premiere Pro.exe";
constexpr double kTasklistTimeout = 10.0;

}  // namespace

bool system_copy_exists(const std::string& system_root) {
  Locations given;
  given.system_root = system_root;
  std::string external = ox::path_join(locations(given).system_root, "External");
  std::vector<std::string> names;
  try {
    names = list_names(external);
  } catch (const ox::Error& e) {
    if (e.kind() != ox::ErrorKind::OSError) throw;
    return false;
  }
  // A prefix without a manifest does not end the scan; a later folder may still qualify.
  for (const std::string& name : names)
    if (name.starts_with(kCopyPrefix) && has_manifest(ox::path_join(external, name))) return true;
  return false;
}

bool premiere_running() {
  try {
    ox::RunResult r = ox::run({"tasklist", "/FI", std::string("IMAGENAME eq ") + kEditorImage, "/NH"},
                              {.out = ox::Output::Capture, .err = ox::Output::Discard, .timeout = kTasklistTimeout});
    // The image name is ASCII, so it reads the same in any code page the
    // console may use: look for its bytes.
    return r.out.find(kEditorImage) != std::string::npos;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace registrymend
