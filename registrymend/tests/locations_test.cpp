/*
 * Tests how plug-in paths and default folders are worked out: placeholder expansion, the text form
 * of a JSON path value, and the defaults of locations(). The first two groups only call functions
 * on fixed cases. The last one changes environment variables of the whole process, so its fixture
 * saves them before the test and puts them back after it.
 */
#include "registrymend/locations.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/error.hpp"
#include "common/json.hpp"
#include "common/paths.hpp"

namespace {

using registrymend::resolve;

// The platform's form of a path written with "/".
std::string native(std::string p) {
  // Where the separator is already "/", the text comes back unchanged, so one expectation serves
  // each platform.
  for (char& c : p)
    if (c == '/') c = ox::kSep;
  return p;
}

TEST(Resolve, ExpandsOnlyALeadingPlaceholder) {
  struct Case {
    const char *path, *want;
  } cases[] = {
      {"$localPlugins/External/A", "U/root/External/A"},
      {"$systemPlugins/External/A", "S/root/External/A"},
      {"$localPluginsX", "U/rootX"},  // no separator is added at the seam
      {"$LOCALPLUGINS/External/A", "$LOCALPLUGINS/External/A"},
      {"C:/x/$localPlugins/A", "C:/x/$localPlugins/A"},
      {"$systemPlugins$localPlugins", "S/root$localPlugins"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve(c.path, "U/root", "S/root"), native(c.want)) << c.path;
}

TEST(Resolve, AsksOnlyForTheRootThePathNames) {
  // This getter throws when called, so a passing case proves that the root was never asked for.
  // The last check swaps the two to show that the getter's error reaches the caller.
  auto refused = []() -> std::string { throw ox::Error::type("no root"); };
  auto given = [] { return std::string("R"); };
  EXPECT_EQ(resolve("$localPlugins/A", given, refused), native("R/A"));
  EXPECT_EQ(resolve("$systemPlugins/A", refused, given), native("R/A"));
  EXPECT_EQ(resolve("plain/A", refused, refused), native("plain/A"));
  EXPECT_THROW(resolve("$localPlugins/A", refused, given), ox::Error);
}

TEST(PathText, IsTheHostsStrOfTruthyValues) {
  using ox::Json;
  // Falsy values such as null, zero and an empty array give empty text. The others give what
  // Python's str gives, down to the single quotes and None inside a list.
  struct Case {
    Json value;
    const char* want;
  } cases[] = {
      {Json("a/b"), "a/b"},
      {Json(""), ""},
      {Json(nullptr), ""},
      {Json(false), ""},
      {Json(0), ""},
      {Json(0.0), ""},
      {Json(ox::JsonArray{}), ""},
      {Json(true), "True"},
      {Json(12), "12"},
      {Json(ox::BigInt{"123456789012345678901234567890"}), "123456789012345678901234567890"},
      {Json(2.5), "2.5"},
      {Json(1e-05), "1e-05"},
      {Json(ox::JsonArray{Json(1), Json("x"), Json(nullptr)}), "[1, 'x', None]"},
      {Json(ox::JsonObject{{"k", Json(2.0)}}), "{'k': 2.0}"},
  };
  for (const auto& c : cases) EXPECT_EQ(registrymend::path_text(&c.value), c.want) << c.want;
  EXPECT_EQ(registrymend::path_text(nullptr), "");
}

class Environment : public ::testing::Test {
 protected:
  void SetUp() override { save("APPDATA", appdata_); save("CommonProgramFiles", common_); }
  void TearDown() override { restore("APPDATA", appdata_); restore("CommonProgramFiles", common_); }

 private:
  // The flag tells an unset variable from an empty one, which the value alone cannot do; restore()
  // passes a null pointer for the unset case.
  struct Saved {
    bool set = false;
    std::string value;
  };
  static void save(const char* name, Saved& s) { s.value = ox::env_get(name, &s.set); }
  static void restore(const char* name, const Saved& s) { ox::env_set(name, s.set ? &s.value : nullptr); }
  Saved appdata_, common_;
};

TEST_F(Environment, DefaultsFollowTheVariablesAndGivenPathsWin) {
  ox::env_set("APPDATA", nullptr);
  ox::env_set("CommonProgramFiles", nullptr);
  registrymend::Locations d = registrymend::locations();
  // Without APPDATA the per-user paths become relative, while the system paths fall back to a
  // fixed folder.
  EXPECT_EQ(d.user_info, native("Adobe/UXP/PluginsInfo/v1/premierepro.json"));
  EXPECT_EQ(d.user_root, native("Adobe/UXP/Plugins"));
  EXPECT_EQ(d.system_info, "C:\\Program Files\\Common Files" + native("/Adobe/UXP/PluginsInfo/v1/premierepro.json"));
  EXPECT_EQ(d.system_root, "C:\\Program Files\\Common Files" + native("/Adobe/UXP/Plugins"));

  const std::string home = native("/home/u/"), empty;
  ox::env_set("APPDATA", &home);
  registrymend::Locations given;
  // Only one member is given, so user_info must still follow APPDATA.
  given.user_root = native("/given/root");
  d = registrymend::locations(given);
  EXPECT_EQ(d.user_info, native("/home/u/Adobe/UXP/PluginsInfo/v1/premierepro.json"));
  EXPECT_EQ(d.user_root, native("/given/root"));
  // Set but empty is not the default (where the system can hold an empty variable).
  ox::env_set("CommonProgramFiles", &empty);
  bool set = false;
  ox::env_get("CommonProgramFiles", &set);
  if (set) {
    EXPECT_EQ(registrymend::locations().system_root, native("Adobe/UXP/Plugins"));
  }
}

}  // namespace
