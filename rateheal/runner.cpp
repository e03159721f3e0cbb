#include "rateheal/runner.hpp"

#include "common/childtext.hpp"
#include "common/error.hpp"
#include "common/process.hpp"
#include "rateheal/text.hpp"

namespace rateheal {

std::string run(const std::vector<std::string>& args) {
  ox::Child child(args, ox::Output::Capture, ox::Output::Capture);
  int status = *child.wait();
  std::string out = ox::child_text(child.out());
  std::string err = ox::child_text(child.err());
  if (status == 0) return out;
  // The choice falls on the unstripped error text: blanks alone there still
  // hide the standard output.
  std::optional<std::string> line = last_line(err.empty() ? out : err);
  throw ox::Error::runtime(line ? *line : "exit " + std::to_string(status));
}

}  // namespace rateheal
