/*
 * Turns an argument list into one repair operation and reports its outcome. dispatch picks the
 * operation by its verb and fetches arguments by position, so a missing one fails before the
 * operation starts; command wraps it and turns the outcome into a line and an exit status.
 */
#include "rateheal/command.hpp"

#include <algorithm>

#include "common/error.hpp"
#include "common/numtext.hpp"
#include "rateheal/retime.hpp"
#include "rateheal/text.hpp"

namespace rateheal {

namespace {

const std::string& at(const std::vector<std::string>& argv, std::size_t i) {
  // Makes a missing argument an ox::Error that command can report, where a plain index would be
  // undefined behaviour.
  if (i >= argv.size()) throw ox::Error::index("list index out of range");
  return argv[i];
}

}  // namespace

ox::Json dispatch(const std::vector<std::string>& argv, const Host& host) {
  const std::string& verb = at(argv, 1);
  if (verb == "fix") {
    const std::string& proxy = at(argv, 2);
    double f = ox::float_from_text(at(argv, 3));
    bool audio = std::find(argv.begin(), argv.end(), "--audio") != argv.end();
    std::optional<std::string> bdir;
    auto bak = std::find(argv.begin(), argv.end(), "--bak");
    // The folder is whatever follows the flag; with --bak as the last argument, at() raises the
    // index error.
    if (bak != argv.end()) bdir = at(argv, static_cast<std::size_t>(bak - argv.begin()) + 1);
    return fix(proxy, f, audio, bdir, host);
  }
  if (verb == "probe") return probe(at(argv, 2), host);
  const std::string& proxy = at(argv, 2);
  return restore(proxy, at(argv, 3), host);
}

int command(const std::vector<std::string>& argv, const Host& host,
            const std::function<void(const std::string& line)>& write_output_line) {
  try {
    write_output_line(ox::json_dump(dispatch(argv, host)));
    return 0;
  } catch (const ox::Error& e) {
    // Interruptions arrive as ox::Error too, so they are sorted out before the general handling.
    if (e.kind() == ox::ErrorKind::KeyboardInterrupt) throw;
    host.write_error_line(e.text());
    return 1;
  }
}

}  // namespace rateheal
