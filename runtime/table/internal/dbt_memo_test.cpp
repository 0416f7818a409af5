#include "runtime/table/internal/dbt_memo.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/table/internal/mem_files.h"
#include "runtime/table/test_fixtures.h"

namespace runtime::table {
namespace {

std::string fixture(const std::string& name) { return fixture_dir() + name; }

TEST(DbtMemo, ReadsTheFixtureTexts) {
  auto m = DbtMemo::open(posix_files(), fixture("HELPATXT.dbt"), false);
  ASSERT_TRUE(m) << m.status().message();
  auto first = (*m)->read(1);
  ASSERT_TRUE(first) << first.status().message();
  EXPECT_EQ(first->substr(0, 16), "Texto de ajuda n");
  EXPECT_EQ(first->back(), ' ');  // the end mark is not part of the text
  auto none = (*m)->read(0);
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, "");
}

TEST(DbtMemo, WritesInPlaceWhenTheTextFitsElseAtTheEnd) {
  MemFiles fs;
  auto m = DbtMemo::create(fs, "M.dbt");
  ASSERT_TRUE(m);
  auto a = (*m)->write("short", 0);
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, 1u);
  const std::string long_text(700, 'x');  // two blocks
  auto b = (*m)->write(long_text, 0);
  ASSERT_TRUE(b);
  EXPECT_EQ(*b, 2u);
  auto a2 = (*m)->write("still short", *a);
  ASSERT_TRUE(a2);
  EXPECT_EQ(*a2, 1u);
  auto a3 = (*m)->write(std::string(600, 'y'), *a);  // outgrows its block
  ASSERT_TRUE(a3);
  EXPECT_EQ(*a3, 4u);
  EXPECT_EQ(*(*m)->read(2), long_text);
  EXPECT_EQ(*(*m)->read(4), std::string(600, 'y'));
  EXPECT_EQ(*(*m)->read(1), "still short");
  EXPECT_FALSE((*m)->write("bad\x1A\x1Atext", 0));
  // 511 and 510 bytes straddle the block end with their mark.
  for (std::size_t n : {509u, 510u, 511u, 512u}) {
    auto at = (*m)->write(std::string(n, 'z'), 0);
    ASSERT_TRUE(at);
    EXPECT_EQ((*m)->read(*at)->size(), n);
  }
}

TEST(DbtMemo, DamageGivesAStatusNamingTheFile) {
  MemFiles fs;
  auto m = DbtMemo::create(fs, "M.dbt");
  ASSERT_TRUE(m);
  ASSERT_TRUE((*m)->write("text", 0));
  std::string& b = fs.bytes("M.dbt");
  for (auto& c : b)
    if (c == '\x1A') c = ' ';  // the end mark lost
  for (std::uint32_t block : {1u, 9u}) {
    auto r = (*m)->read(block);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.status().code(), StatusCode::kCorrupt);
    EXPECT_NE(r.status().message().find("M.dbt"), std::string::npos);
  }
  // A header pointing inside the texts or far past the end: new texts still
  // go after the last block.
  for (std::uint32_t next : {1u, 0x25FF0057u}) {
    b.resize(1024);
    b[0] = static_cast<char>(next);
    b[1] = static_cast<char>(next >> 8);
    b[2] = static_cast<char>(next >> 16);
    b[3] = static_cast<char>(next >> 24);
    auto at = (*m)->write("new", 0);
    ASSERT_TRUE(at);
    EXPECT_EQ(*at, 2u);
    EXPECT_EQ(b.size(), 1536u);
  }
  b.resize(2);
  EXPECT_FALSE(DbtMemo::open(fs, "M.dbt", false));
}

}  // namespace
}  // namespace runtime::table
