// remap REQUEST.json: writes the speed curve of the request into a project
// copy and prints the result as one JSON line.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "common/error.hpp"
#include "common/interrupt.hpp"
#include "common/program.hpp"
#include "remap/apply.hpp"
#include "remap/request.hpp"

namespace {

int run(const std::vector<std::string>& args) {
  // An interrupt or termination ends the run the way the host's does, the
  // copy untouched and no temporary left behind; once the copy is in place,
  // the run reports it instead.
  ox::handle_interrupts();
  try {
    remap::ApplyRequest request = remap::read_request(args);
    remap::ApplyResult result = remap::apply(request);
    ox::settled();
    std::string line = remap::result_line(result) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    return 0;
  } catch (const ox::Error& e) {
    if (e.kind() == ox::ErrorKind::KeyboardInterrupt) return ox::end_interrupted();
    std::fprintf(stderr, "%s\n", e.report().c_str());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "MemoryError\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "RuntimeError: %s\n", e.what());
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) { return run(ox::program_arguments(argc, argv)); }
