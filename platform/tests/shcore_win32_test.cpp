// shcore comes from the system folder, not from the program's folder where a
// shcore.dll of our own lies.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/shcore.hpp"

namespace pf = ox::platform;

namespace {

constexpr std::int32_t planted = 0x7357;

TEST(Shcore, ThePlantedLibraryIsNotLoaded) {
  try {
    EXPECT_NE(pf::SetProcessDpiAwareness(pf::process_per_monitor_dpi_aware), planted);
  } catch (const std::runtime_error&) {
    // no shcore in the system folder: the planted one was not taken either
  }
}

}  // namespace
