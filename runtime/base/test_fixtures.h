#pragma once
// For tests that read the shared sample files: where they are, or one clear
// failure when they are not there. ctest sets ZEP_FIXTURES (cmake/zep.cmake);
// run by hand, a test looks in ../shared/fixtures.
//
//   TEST(Dbf, ReadsTheSampleRegister) {
//     const std::string dir = fixture_folder("dbf");
//     ASSERT_FALSE(dir.empty()) << kFixturesMissing;
//     ... dir + "/ZEP909.dbf" ...
//
// A missing folder then fails each such test with that one message instead
// of a crash on a file read as empty.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace runtime::test_support {

inline constexpr const char* kFixturesMissing =
    "the shared fixtures are missing: set ZEP_FIXTURES to the fixtures folder (../shared/fixtures of the "
    "repository) or run the test through ctest";

// The fixtures' sub-folder `sub` ("dbf", "qx") with no trailing "/"; "" when
// it is not a folder.
inline std::string fixture_folder(std::string_view sub) {
  const char* env = std::getenv("ZEP_FIXTURES");
  const std::string dir = std::string(env != nullptr ? env : "../shared/fixtures") + "/" + std::string(sub);
  std::error_code ec;
  return std::filesystem::is_directory(dir, ec) ? dir : std::string();
}

}  // namespace runtime::test_support
