#include "runtime/table/test_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace runtime::table {
namespace {

class FixturesPresent final : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::string dir = fixture_dir();
    std::error_code ec;
    const auto size = std::filesystem::file_size(dir + "ZEP509.dbf", ec);
    if (ec || size == 0) {
      GTEST_FAIL() << "the fixtures are missing: no tables in " << dir
                   << " (the other engine's tables, ../shared/fixtures beside the source tree; "
                      "ZEP_FIXTURES names another folder)";
    }
  }
};

[[maybe_unused]] ::testing::Environment* const kFixturesPresent =
    ::testing::AddGlobalTestEnvironment(new FixturesPresent);

}  // namespace

std::string fixture_dir() {
  const char* dir = std::getenv("ZEP_FIXTURES");
  return std::string(dir != nullptr && *dir != '\0' ? dir : ZEP_DEFAULT_FIXTURES) + "/dbf/";
}

}  // namespace runtime::table
