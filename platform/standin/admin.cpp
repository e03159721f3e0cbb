/*
 * Answers the administrator question by comparing the effective user id with 0, root's.
 */
#include <unistd.h>

#include "platform/platform.hpp"

namespace ox::platform {

bool is_admin() { return ::geteuid() == 0; }

}  // namespace ox::platform
