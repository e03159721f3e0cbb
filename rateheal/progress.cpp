#include "rateheal/progress.hpp"

#include "common/json.hpp"
#include "common/numtext.hpp"

namespace rateheal {

std::string progress_line(double x) {
  // min(1.0, max(0.0, x)) as the host compares: NaN ends as 0.0.
  double p = x > 0.0 ? x : 0.0;
  p = p < 1.0 ? p : 1.0;
  return ox::json_dump(ox::JsonObject{{"progress", ox::round_half_even(p, 3)}});
}

void prog(const Host& host, double x) { host.write_error_line(progress_line(x)); }

}  // namespace rateheal
