/*
 * Tests DbfFile against fixture tables on disk and against tables built in MemFiles, whose bytes
 * can be checked and damaged directly. The header and codec tests compare bytes at the offsets
 * laid out in dbf_file.h. DamagedDbf builds a small three-record table, and each test opens it
 * again, damages its bytes or sets the MemFiles limits. The opens are then expected to fail with a
 * status naming the file, and appends must never count a record that was not written.
 */
#include "runtime/table/internal/dbf_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <cstring>

#include "runtime/base/clock.h"
#include "runtime/table/internal/mem_files.h"
#include "runtime/table/test_fixtures.h"

namespace runtime::table {
namespace {

std::string fixture(const std::string& name) { return fixture_dir() + name; }

// Only name, type, length and decimals are set; the offset is left to lay_out_fields or create,
// which recompute it.
FieldDesc field(const char* name, FieldType type, int len, int dec = 0) {
  FieldDesc f;
  f.name = name;
  f.type = type;
  f.length = static_cast<std::uint16_t>(len);
  f.decimals = static_cast<std::uint8_t>(dec);
  return f;
}

struct FixtureCase {
  const char* file;
  std::uint32_t records;
  std::size_t fields;
  std::uint32_t record_length;
  const char* widest;  // a field and its width
  std::uint32_t widest_width;
};

TEST(DbfFile, ReadsTheFixturesHeaders) {
  // A zero in fields or record_length skips that check, as for ZEP909. PRA_300's I8_1 is a
  // 512-byte C field whose high byte sits in the decimals byte.
  const FixtureCase cases[] = {
      {"ZEP509.dbf", 20000, 7, 79, "DESCR", 41},
      {"ZEP909.dbf", 3000, 0, 0, "NOMECONTR", 47},
      {"PRA_300.dbf", 300, 9, 551, "I8_1", 512},
      {"HELPATXT.dbf", 40, 2, 21, "TEXTO", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto t = DbfFile::open(posix_files(), fixture(c.file), false);
    ASSERT_TRUE(t) << t.status().message();
    EXPECT_EQ((*t)->record_count(), c.records);
    if (c.fields) {
      EXPECT_EQ((*t)->fields().size(), c.fields);
    }
    if (c.record_length) {
      EXPECT_EQ((*t)->record_length(), c.record_length);
    }
    EXPECT_TRUE((*t)->structural_cdx());
    int i = (*t)->find_field(c.widest);
    ASSERT_GE(i, 0);
    // field_width, not length alone, must give 512 for the wide PRA_300 field.
    EXPECT_EQ(field_width((*t)->fields()[static_cast<std::size_t>(i)]), c.widest_width);
    EXPECT_EQ((*t)->find_field("no_such"), -1);
  }
}

TEST(DbfFile, CreateWritesAHeaderOtherToolsRead) {
  MemFiles fs;
  // A fixed date makes the date bytes known: 2009 is stored as 109, then 4 and 30.
  FixedClock clock(Date::from_ymd(2009, 4, 30), 0);
  auto t = DbfFile::create(fs, "T.dbf",
                           {field("cpf", FieldType::kChar, 11), field("VALOR", FieldType::kNumeric, 14, 2),
                            field("DT", FieldType::kDate, 8), field("OK", FieldType::kLogical, 1),
                            field("TEXTO", FieldType::kMemo, 10)},
                           clock.today(), true);
  ASSERT_TRUE(t) << t.status().message();
  std::string rec = (*t)->blank_record();
  // The +1 skips the deletion mark, so field 0 starts at record byte 1.
  ASSERT_TRUE(encode_field((*t)->fields()[0], Value(std::string("123")), rec.data() + 1));
  ASSERT_TRUE((*t)->append_record(rec.data(), clock.today()));
  const std::string& b = fs.bytes("T.dbf");
  const auto u = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  EXPECT_EQ(u(0), 0x83);                                  // dBASE III with memo
  EXPECT_EQ(u(1), 109);                                   // 2009
  EXPECT_EQ(u(2), 4);
  EXPECT_EQ(u(3), 30);
  EXPECT_EQ(u(4), 1);                                     // one record
  // 194 bytes: the 32-byte header, five 32-byte descriptors, the 0x0D terminator and the extra
  // 0x00 byte.
  EXPECT_EQ(u(8) | u(9) << 8, 32 + 5 * 32 + 2);           // header length
  // 45 bytes: the deletion mark plus the widths 11, 14, 8, 1 and 10.
  EXPECT_EQ(u(10) | u(11) << 8, 1 + 11 + 14 + 8 + 1 + 10);
  EXPECT_EQ(u(28), kFlagStructuralCdx);
  EXPECT_EQ(u(29), kLanguageDriverCp860);
  EXPECT_EQ(b.substr(32, 4), std::string("CPF\0", 4));   // names upper-cased
  EXPECT_EQ(b[32 + 11], 'C');
  EXPECT_EQ(u(32 + 5 * 32), 0x0D);
  // 194 header bytes plus one 45-byte record plus the end-of-file mark: 240.
  EXPECT_EQ(b.size(), 32 + 5 * 32 + 2 + 45 + 1u);
  EXPECT_EQ(b.back(), kEofMark);

  auto again = DbfFile::open(fs, "T.dbf", false);
  ASSERT_TRUE(again) << again.status().message();
  EXPECT_EQ((*again)->record_count(), 1u);
  // VALOR starts at 12: 1 for the deletion mark plus 11 for CPF.
  EXPECT_EQ((*again)->fields()[1].offset, 12u);
  EXPECT_TRUE((*again)->has_memo());
}

TEST(DbfFile, FieldListsAreChecked) {
  // Each list breaks one rule: no fields, a leading digit, an 11-character name, names equal
  // without case, N wider than 20, two decimals in width 3, D not 8, L not 1, memo of 8 or of 4,
  // and C of width 0.
  const std::vector<std::vector<FieldDesc>> bad = {
      {},
      {field("1ABC", FieldType::kChar, 3)},
      {field("TOOLONGNAME", FieldType::kChar, 3)},
      {field("A", FieldType::kChar, 3), field("a", FieldType::kChar, 3)},
      {field("N", FieldType::kNumeric, 21)},
      {field("N", FieldType::kNumeric, 3, 2)},
      {field("D", FieldType::kDate, 6)},
      {field("L", FieldType::kLogical, 2)},
      {field("M", FieldType::kMemo, 8)},
      {field("M", FieldType::kMemo, 4)},
      {field("C", FieldType::kChar, 0)},
  };
  for (const auto& fields : bad) EXPECT_FALSE(lay_out_fields(fields)) << (fields.empty() ? "" : fields[0].name);
  // A C field of 512 is allowed, so B_1 lands at 1 + 512 = 513.
  auto ok = lay_out_fields({field("A", FieldType::kChar, 512), field("B_1", FieldType::kNumeric, 4, 2)});
  ASSERT_TRUE(ok);
  EXPECT_EQ(field_width((*ok)[0]), 512u);  // a wide text field
  EXPECT_EQ((*ok)[1].offset, 513u);
}

// Cases span both signs, overflow and tiny values. 2.675 gives 2.68 though its double lies just
// below 2.675. -0.001 and -0.4 round to zero and lose the sign. 99.999 rounds to 100.00, six
// characters in a width of 5, so the result is empty.
TEST(DbfFile, NumbersAreStoredRoundedHalfAwayFromZero) {
  struct Case {
    double v;
    int width, decimals;
    const char* want;
  } cases[] = {
      {2.675, 8, 2, "    2.68"}, {-2.675, 8, 2, "   -2.68"}, {0.125, 6, 2, "  0.13"},
      {-0.001, 6, 2, "  0.00"},   {1234.5, 4, 0, "1235"},      {12345, 4, 0, ""},
      {-20, 4, 0, " -20"},        {99.999, 5, 2, ""},          {0, 1, 0, "0"},
      {123456789012.34, 15, 2, "123456789012.34"}, {-0.4, 3, 0, "  0"}, {1e300, 20, 2, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(format_number(c.v, c.width, c.decimals), c.want) << c.v;
}

TEST(DbfFile, FieldsDecodeWhatOtherProgramsWrite) {
  const FieldDesc n = field("N", FieldType::kNumeric, 6, 2);
  const FieldDesc d = field("D", FieldType::kDate, 8);
  const FieldDesc l = field("L", FieldType::kLogical, 1);
  const FieldDesc m = field("M", FieldType::kMemo, 10);
  const FieldDesc m4 = field("M", FieldType::kMemo, 4);
  // Blank and star-filled numbers both decode to 0.
  EXPECT_EQ(std::get<double>(decode_field(n, "  1.50")), 1.5);
  EXPECT_EQ(std::get<double>(decode_field(n, "      ")), 0.0);
  EXPECT_EQ(std::get<double>(decode_field(n, "******")), 0.0);
  EXPECT_EQ(std::get<Date>(decode_field(d, "20081231")), Date::from_ymd(2008, 12, 31));
  EXPECT_TRUE(std::get<Date>(decode_field(d, "        ")).empty());
  // A date with a non-digit decodes to an empty date, as blanks do.
  EXPECT_TRUE(std::get<Date>(decode_field(d, "2008x231")).empty());
  for (const char* t : {"T", "t", "Y", "y"}) EXPECT_TRUE(std::get<bool>(decode_field(l, t)));
  for (const char* f : {"F", "N", "?", " "}) EXPECT_FALSE(std::get<bool>(decode_field(l, f)));
  EXPECT_EQ(memo_block(m, "        12"), 12u);
  EXPECT_EQ(memo_block(m, "          "), 0u);
  // A memo number with stray characters gives block 0, the same as no memo.
  EXPECT_EQ(memo_block(m, "   12x    "), 0u);
  // A width-4 memo is a little-endian uint32: 0x05 + 0x01 * 256 = 261.
  EXPECT_EQ(memo_block(m4, std::string("\x05\x01\0\0", 4)), 261u);
  char out[10];
  set_memo_block(m, 7, out);
  EXPECT_EQ(std::string(out, 10), "         7");
  EXPECT_FALSE(encode_field(n, Value(std::string("x")), out));
  // 1e9 cannot fit in width 6, so it is refused rather than cut.
  EXPECT_FALSE(encode_field(n, Value(1e9), out));
}

class DamagedDbf : public ::testing::Test {
 protected:
  void SetUp() override {
    // Records are 1 + 4 + 3 = 8 bytes; the header is 32 + 2 * 32 + 2 = 98.
    auto t = DbfFile::create(fs_, "D.dbf", {field("A", FieldType::kChar, 4), field("B", FieldType::kNumeric, 3)},
                             Date::from_ymd(2009, 1, 1), true);
    ASSERT_TRUE(t);
    std::string rec = (*t)->blank_record();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE((*t)->append_record(rec.data(), Date()));
  }
  std::string open_error() {
    auto t = DbfFile::open(fs_, "D.dbf", true);
    EXPECT_FALSE(t);
    return t ? "" : t.status().message();
  }
  std::string& bytes() { return fs_.bytes("D.dbf"); }
  MemFiles fs_;
};

TEST_F(DamagedDbf, GivesAClearStatusNamingTheFile) {
  const std::size_t header = 32 + 2 * 32 + 2;
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"empty", [](std::string& b) { b.clear(); }},
      {"cut in the header", [](std::string& b) { b.resize(20); }},
      {"cut in the field list", [](std::string& b) { b.resize(70); }},
      {"cut in the records", [&](std::string& b) { b.resize(header + 8 + 5); }},
      {"not a table", [](std::string& b) { b[0] = 'P'; }},
      {"no end of fields", [](std::string& b) { b[32 + 64] = 'X'; }},
      {"unknown type", [](std::string& b) { b[32 + 11] = 'Q'; }},
      {"record length wrong", [](std::string& b) { b[10] = 9; }},
      {"header length tiny", [](std::string& b) { b[8] = 10; b[9] = 0; }},
  };
  // Each case damages a fresh copy of the undamaged bytes. The records cut keeps one record and 5
  // bytes against a count of 3. No end of fields overwrites the 0x0D at byte 96. A record length
  // of 9 disagrees with the fields' total of 8.
  const std::string original = bytes();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bytes() = original;
    c.damage(bytes());
    std::string msg = open_error();
    EXPECT_NE(msg.find("D.dbf"), std::string::npos) << msg;
  }
}

TEST_F(DamagedDbf, ShortReadsAndAFullDiskLoseNothing) {
  auto t = DbfFile::open(fs_, "D.dbf", true);
  ASSERT_TRUE(t);
  char rec[8];
  // A budget of 3 bytes makes the 8-byte read come back short, and the test expects kCorrupt with
  // the file's name; -1 lifts the limit for the rest of the test.
  fs_.read_budget = 3;
  Status s = (*t)->read_record(2, rec);
  EXPECT_EQ(s.code(), StatusCode::kCorrupt);
  EXPECT_NE(s.message().find("D.dbf"), std::string::npos);
  fs_.read_budget = -1;

  // The disk is capped at the current size, so the append fails with kIoError. The count stays 3,
  // both in memory and after reopening.
  fs_.disk_limit = static_cast<long>(bytes().size());
  std::string blank = (*t)->blank_record();
  s = (*t)->append_record(blank.data(), Date());
  EXPECT_EQ(s.code(), StatusCode::kIoError);
  EXPECT_EQ((*t)->record_count(), 3u);  // the header never counts a record not written
  auto again = DbfFile::open(fs_, "D.dbf", false);
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)->record_count(), 3u);
}

TEST_F(DamagedDbf, ReloadSeesAnotherWritersCount) {
  auto a = DbfFile::open(fs_, "D.dbf", true);
  // Two handles share the one in-memory file, and b keeps its own count until reload_count.
  auto b = DbfFile::open(fs_, "D.dbf", true);
  ASSERT_TRUE(a && b);
  std::string blank = (*a)->blank_record();
  ASSERT_TRUE((*a)->append_record(blank.data(), Date()));
  EXPECT_EQ((*b)->record_count(), 3u);
  ASSERT_TRUE((*b)->reload_count());
  EXPECT_EQ((*b)->record_count(), 4u);
  // A count beyond the file's end is damage, not records.
  bytes()[4] = 100;
  // A count of 100 would need 98 + 100 * 8 bytes, far past the file's end, so the reload reports
  // kCorrupt.
  EXPECT_EQ((*b)->reload_count().code(), StatusCode::kCorrupt);
}

}  // namespace
}  // namespace runtime::table
