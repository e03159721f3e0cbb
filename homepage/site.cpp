/*
 * Takes the homepage address from the environment, else a built-in default.
 */
#include "homepage/site.hpp"

#include "common/paths.hpp"

namespace homepage {

std::string site() {
  std::string v = ox::env_get("OXTAV_SITE");
  return v.empty() ? kDefaultSite : v;
}

}  // namespace homepage
