#include "runtime/table/test_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "runtime/base/test_fixtures.h"

namespace runtime::table {
namespace {

class FixturesPresent final : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::string dir = fixture_dir();
    std::error_code ec;
    const auto size = std::filesystem::file_size(dir + "ZEP509.dbf", ec);
    if (ec || size == 0) {
      GTEST_FAIL() << "no tables in " << dir << ": " << test_support::kFixturesMissing;
    }
  }
};

[[maybe_unused]] ::testing::Environment* const kFixturesPresent =
    ::testing::AddGlobalTestEnvironment(new FixturesPresent);

}  // namespace

std::string fixture_dir() {
  const std::string dir = test_support::fixture_folder("dbf");
  return (dir.empty() ? std::string(ZEP_DEFAULT_FIXTURES) + "/dbf" : dir) + "/";
}

}  // namespace runtime::table
