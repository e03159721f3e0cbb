// remap REQUEST.json: writes the speed curve of the request into a project
// copy and prints the result as one JSON line.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "common/error.hpp"
#include "remap/request.hpp"

#ifdef _WIN32
#include "common/wintext.hpp"
#endif

namespace {

int run(const std::vector<std::string>& args) {
  try {
    std::string line = remap::run_program(args);
    std::fwrite(line.data(), 1, line.size(), stdout);
    return 0;
  } catch (const ox::Error& e) {
    std::fprintf(stderr, "%s\n", e.report().c_str());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "MemoryError\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "RuntimeError: %s\n", e.what());
  }
  return 1;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(ox::wide_to_utf8(argv[i]));
  return run(args);
}
#else
int main(int argc, char** argv) { return run(std::vector<std::string>(argv, argv + argc)); }
#endif
