#include "runtime/base/test_fixtures.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace runtime::test_support {
namespace {

TEST(FixtureFolder, IsEmptyWhenTheFixturesAreNotThere) {
  const char* kept = std::getenv("ZEP_FIXTURES");
  const std::string saved = kept != nullptr ? kept : "";
  char templ[] = "/tmp/zep_fixtures_XXXXXX";
  ASSERT_NE(::mkdtemp(templ), nullptr);
  ::setenv("ZEP_FIXTURES", templ, 1);
  EXPECT_EQ(fixture_folder("dbf"), "");
  std::filesystem::create_directory(std::string(templ) + "/dbf");
  EXPECT_EQ(fixture_folder("dbf"), std::string(templ) + "/dbf");
  std::filesystem::remove_all(templ);
  if (kept != nullptr) {
    ::setenv("ZEP_FIXTURES", saved.c_str(), 1);
  } else {
    ::unsetenv("ZEP_FIXTURES");
  }
}

}  // namespace
}  // namespace runtime::test_support
