/*
 * Drives the command-line tool through run() with string streams and a fixed clock, and compares
 * what it prints with the text fixtures beside the tables. The read-only tests work straight on
 * the fixture files. ZepdbFolder gives each test its own temporary directory, where rebuild()
 * recreates a fixture table with the tool's own create and load verbs, so index, check, pack and
 * the shared-use verbs can change files freely. The shared-use test opens the table in an Engine
 * work area to stand for another workstation holding it, then checks how each verb answers.
 */
#include "tools/zepdb/zepdb.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/table/internal/dbf_file.h"
#include "runtime/table/table.h"
#include "runtime/table/test_fixtures.h"

namespace tools::zepdb {
namespace {

using runtime::Date;
using runtime::FixedClock;
using namespace runtime::table;

std::string fixtures() { return fixture_dir(); }

// Reads the file in binary mode, so code page 860 bytes and line endings reach the comparison
// exactly as stored.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Outcome {
  int code;
  std::string out, err;
};

// Each call gets fresh streams and its own clock fixed at 2009-03-02, time 0, so runs share no
// state and stamp the same date; input becomes the tool's standard input.
Outcome zepdb(std::vector<std::string> args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  FixedClock clock(Date::from_ymd(2009, 3, 2), 0);
  int code = run(args, in, out, err, posix_files(), clock);
  return {code, out.str(), err.str()};
}

struct IndexCase {
  const char* table;
  const char* index;
};
// Pairs each index fixture with the table it orders; ZEP909 and PRA_300 each carry more than one
// index.
const IndexCase kIndexes[] = {
    {"ZEP909", "ZEP909"}, {"ZEP909", "ZEP909B"}, {"ZEP909", "ZEP909C"}, {"ZEP509", "ZEP509"},
    {"PRA_300", "PRA_300"}, {"PRA_300", "PRA_300S"}, {"HELPATXT", "HELPATXT"},
};

TEST(Zepdb, DumpsEveryFixtureExactly) {
  for (const char* t : {"ZEP909", "ZEP509", "PRA_300", "HELPATXT"}) {
    SCOPED_TRACE(t);
    // The plain dump must match TABLE.records.txt byte for byte; the ordered dump below must match
    // INDEX.order.txt.
    Outcome r = zepdb({"dump", fixtures() + t + ".dbf"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.out == slurp(fixtures() + t + ".records.txt"));
  }
  for (const auto& c : kIndexes) {
    SCOPED_TRACE(c.index);
    Outcome r = zepdb({"dump", fixtures() + c.table + ".dbf", "--order", fixtures() + c.index + ".cdx"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.out == slurp(fixtures() + c.index + ".order.txt"));
  }
}

TEST(Zepdb, SoftSeeksAsTheFixture) {
  std::string expected = slurp(fixtures() + "ZEP909B.softseek.txt");
  std::string values;
  std::istringstream lines(expected);
  // Each expected line reads value|found-or-notfound|record-or-eof; the text before the first '|'
  // becomes one seek value, so the one fixture gives both the input and the answer.
  for (std::string line; std::getline(lines, line);) values += line.substr(0, line.find('|')) + "\n";
  Outcome r = zepdb({"seek", fixtures() + "ZEP909.dbf", fixtures() + "ZEP909B.cdx", "--soft"}, values);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, expected);
  // Without --soft, a value that matches no key answers notfound and eof.
  Outcome exact = zepdb({"seek", fixtures() + "ZEP909.dbf", fixtures() + "ZEP909B.cdx"}, "ZZ\n");
  EXPECT_EQ(exact.out, "ZZ|notfound|eof\n");
  // On PRA_300's numeric index, "-20" is found at record 113 while 12345 is not found at all.
  Outcome number = zepdb({"seek", fixtures() + "PRA_300.dbf", fixtures() + "PRA_300.cdx"}, "-20\n12345\n");
  EXPECT_EQ(number.out, "-20|found|113\n12345|notfound|eof\n");
}

TEST(Zepdb, ChecksTheFixtures) {
  for (const auto& c : kIndexes) {
    Outcome r = zepdb({"check", fixtures() + c.table + ".dbf", fixtures() + c.index + ".cdx"});
    EXPECT_EQ(r.code, 0) << c.index << ": " << r.out << r.err;
  }
}

class ZepdbFolder : public ::testing::Test {
 protected:
  // The directory name joins the process id and the test name, so parallel runs and different
  // tests never share files; TearDown removes the whole tree.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("zep_zepdb_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string at(const std::string& name) { return (dir_ / name).string(); }
  // Creates name.dbf with the fixture's fields and loads its records.
  void rebuild(const std::string& name) {
    auto src = DbfFile::open(posix_files(), fixtures() + name + ".dbf", false);
    ASSERT_TRUE(src);
    std::vector<std::string> args = {"create", at(name + ".dbf")};
    // Each field becomes NAME:TYPE:WIDTH:DECIMALS; character fields are always given 0 decimals,
    // whatever their descriptor holds.
    for (const FieldDesc& f : (*src)->fields())
      args.push_back(f.name + ":" + static_cast<char>(f.type) + ":" + std::to_string(field_width(f)) + ":" +
                     std::to_string(f.type == FieldType::kChar ? 0 : f.decimals));
    Outcome c = zepdb(args);
    ASSERT_EQ(c.code, 0) << c.err;
    Outcome l = zepdb({"load", at(name + ".dbf"), fixtures() + name + ".records.txt"});
    ASSERT_EQ(l.code, 0) << l.err;
  }
  std::filesystem::path dir_;
};

TEST_F(ZepdbFolder, TablesBuiltFromTheRecordsGiveTheSameOrders) {
  for (const char* t : {"ZEP909", "ZEP509", "PRA_300", "HELPATXT"}) {
    SCOPED_TRACE(t);
    rebuild(t);
    Outcome d = zepdb({"dump", at(std::string(t) + ".dbf")});
    EXPECT_TRUE(d.out == slurp(fixtures() + t + ".records.txt"));
  }
  for (const auto& c : kIndexes) {
    SCOPED_TRACE(c.index);
    std::string expected = slurp(fixtures() + c.index + ".order.txt");
    // The key expression is read from the order fixture itself: the rest of its first line after a
    // 7-character prefix.
    std::string key = expected.substr(7, expected.find('\n') - 7);
    std::string table = at(std::string(c.table) + ".dbf");
    std::string cdx = at(std::string(c.index) + ".cdx");
    Outcome i = zepdb({"index", table, key, cdx});
    ASSERT_EQ(i.code, 0) << i.err;
    Outcome o = zepdb({"dump", table, "--order", cdx});
    EXPECT_TRUE(o.out == expected);
    Outcome k = zepdb({"check", table, cdx});
    EXPECT_EQ(k.code, 0) << k.out;
  }
  // The index named after its table marks the header.
  auto t = DbfFile::open(posix_files(), at("ZEP909.dbf"), false);
  EXPECT_TRUE((*t)->structural_cdx());
  EXPECT_EQ((*t)->language_driver(), kLanguageDriverCp860);
}

TEST_F(ZepdbFolder, CheckFindsAKeyThatNoLongerMatches) {
  rebuild("PRA_300");
  ASSERT_EQ(zepdb({"index", at("PRA_300.dbf"), "STR(I8_0,4)", at("PRA_300S.cdx")}).code, 0);
  {
    // Change record 5's I8_0 behind the index's back.
    auto t = DbfFile::open(posix_files(), at("PRA_300.dbf"), true);
    ASSERT_TRUE(t);
    std::string rec((*t)->record_length(), ' ');
    ASSERT_TRUE((*t)->read_record(5, rec.data()));
    const FieldDesc& f = (*t)->fields()[static_cast<std::size_t>((*t)->find_field("I8_0"))];
    ASSERT_TRUE(encode_field(f, runtime::Value(-999.0), rec.data() + f.offset));
    ASSERT_TRUE((*t)->write_record(5, rec.data()));
  }
  Outcome k = zepdb({"check", at("PRA_300.dbf"), at("PRA_300S.cdx")});
  EXPECT_EQ(k.code, 1);
  EXPECT_NE(k.out.find("record 5 has a wrong key"), std::string::npos) << k.out;
  // An index file that does not exist also makes check fail with 1.
  Outcome missing = zepdb({"check", at("PRA_300.dbf"), at("NONE.cdx")});
  EXPECT_EQ(missing.code, 1);
}

// Bytes another program wrote that no field type reads back: check names
// each (the engine itself would read them as 0, an empty date or false).
TEST_F(ZepdbFolder, CheckFindsFieldsThatHoldNoValueOfTheirType) {
  // Records are 16 bytes: the deletion mark, then N(6,2), D(8) and L(1), which is the layout of
  // each string below.
  ASSERT_EQ(zepdb({"create", at("T.dbf"), "N:N:6:2", "D:D:8", "L:L:1"}).code, 0);
  {
    auto t = DbfFile::open(posix_files(), at("T.dbf"), true);
    ASSERT_TRUE(t);
    // deletion mark, N(6,2), D, L
    const std::string records[] = {
        std::string(" ") + " 12.50" + "20081231" + "T",  // sound
        std::string(" ") + "   -.5" + "        " + "?",  // sound: blanks, the unknown logical
        std::string(" ") + " 12a.4" + "20081231" + "F",  // the number
        std::string(" ") + " 1.2.3" + "20081231" + "F",  // the number
        std::string(" ") + " 12.50" + "20081399" + "T",  // the date
        std::string(" ") + " 12.50" + "        " + "X",  // the logical
    };
    for (const std::string& r : records) ASSERT_TRUE((*t)->append_record(r.data(), Date::from_ymd(2009, 3, 2)));
  }
  Outcome k = zepdb({"check", at("T.dbf")});
  EXPECT_EQ(k.code, 1);
  for (const char* want : {"record 3: field N", "record 4: field N", "record 5: field D is not a date",
                           "record 6: field L"})
    EXPECT_NE(k.out.find(want), std::string::npos) << want << "\n" << k.out;
  // Records 1 and 2 must pass, so a blank date, a bare "-.5" and the '?' logical all count as
  // sound values.
  EXPECT_EQ(k.out.find("record 1:"), std::string::npos) << k.out;
  EXPECT_EQ(k.out.find("record 2:"), std::string::npos) << k.out;
}

TEST_F(ZepdbFolder, ATableHeldExclusivelyIsNotReadHalfDone) {
  rebuild("ZEP909");
  ASSERT_EQ(zepdb({"index", at("ZEP909.dbf"), "CPF", at("ZEP909.cdx")}).code, 0);
  FixedClock clock(Date::from_ymd(2009, 3, 2), 36000);
  Engine engine(posix_files(), clock);
  WorkArea& a = engine.area(1);
  // OpenOptions' first member opens exclusively, as the shared-use test's cases also show; while
  // this engine holds the table, check and dump must refuse with 1 rather than read it.
  ASSERT_TRUE(a.use(at("ZEP909.dbf"), OpenOptions{true, false, ""}));
  for (const auto& args : {std::vector<std::string>{"check", at("ZEP909.dbf")},
                           std::vector<std::string>{"dump", at("ZEP909.dbf"), "--order", at("ZEP909.cdx")}}) {
    Outcome o = zepdb(args);
    EXPECT_EQ(o.code, 1) << args[0];
    EXPECT_NE(o.err.find("held exclusively"), std::string::npos) << args[0] << ": " << o.err;
  }
  // Once the holder closes, the same check passes with 0.
  ASSERT_TRUE(a.close());
  EXPECT_EQ(zepdb({"check", at("ZEP909.dbf"), at("ZEP909.cdx")}).code, 0);
}

TEST_F(ZepdbFolder, PackRemovesDeletedRecordsAndRebuildsTheIndexes) {
  rebuild("ZEP909");
  ASSERT_EQ(zepdb({"index", at("ZEP909.dbf"), "UPPER(NOMECONTR)", at("ZEP909B.cdx")}).code, 0);
  Outcome p = zepdb({"pack", at("ZEP909.dbf"), at("ZEP909B.cdx")});
  ASSERT_EQ(p.code, 0) << p.err;
  Outcome d = zepdb({"dump", at("ZEP909.dbf")});
  // 3000 - 3000 / 11 = 3000 - 272 = 2728 lines must remain after pack.
  EXPECT_EQ(std::count(d.out.begin(), d.out.end(), '\n'), 3000 - 3000 / 11);
  // A "|*|" in a dump line would be a record still carrying the deletion mark.
  EXPECT_EQ(d.out.find("|*|"), std::string::npos);
  EXPECT_EQ(zepdb({"check", at("ZEP909.dbf"), at("ZEP909B.cdx")}).code, 0);
}

// append, update and hold answer as the other engine's tool, so that one
// script can put either engine on either side of a table.
TEST_F(ZepdbFolder, SharedUseVerbsAnswerAsTheOtherEnginesTool) {
  for (const char* ext : {".dbf", ".cdx"}) {
    // Owner write is added to each copy, so the verbs below can write it even when the fixture
    // file itself is read-only.
    std::filesystem::copy_file(fixtures() + "ZEP509" + ext, at(std::string("ZEP509") + ext));
    std::filesystem::permissions(at(std::string("ZEP509") + ext), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
  }
  const std::string table = at("ZEP509.dbf");
  Outcome a = zepdb({"append", table, "3", "T"});
  ASSERT_EQ(a.code, 0) << a.err;
  // The fixture already holds 20000 records, so the three appends are numbered 20001 to 20003.
  EXPECT_EQ(a.out, "20001\n20002\n20003\n");
  Outcome u = zepdb({"update", table, "20002", "VALOR", "5"});
  ASSERT_EQ(u.code, 0) << u.err;
  EXPECT_EQ(u.out, "updated 5\n");
  Outcome d = zepdb({"dump", table});
  // This is the expected dump line for record 20002 after the five updates to VALOR.
  EXPECT_NE(d.out.find("20002| |T-0000002  |T|20080103|T-0000002" + std::string(32, ' ') + "|7.00|2|T\n"),
            std::string::npos);
  EXPECT_EQ(zepdb({"check", table, at("ZEP509.cdx")}).code, 0);

  // Another workstation of ours holds the table; each verb answers at once.
  struct Case {
    const char* held;  // how the other workstation holds it
    std::vector<std::string> args;
    int code;
    std::string out;
  };
  // Every hold case passes SECONDS as 0, so a verb that succeeds returns at once. The rlock cases
  // lock record 5 only, so an rlock on record 6 still succeeds, while a shared holder still allows
  // a second shared open.
  const Case cases[] = {
      {"exclusive", {"hold", table, "shared", "0"}, 3, "open shared -> REFUSED\n"},
      {"exclusive", {"append", table, "1", "X"}, 3, "open shared -> REFUSED\n"},
      {"shared", {"hold", table, "exclusive", "0"}, 3, "open exclusive -> REFUSED\n"},
      {"shared", {"hold", table, "shared", "0"}, 0, "open shared -> OPENED\n"},
      {"flock", {"hold", table, "flock", "0"}, 3, "flock -> REFUSED\n"},
      {"flock", {"hold", table, "rlock", "0", "5"}, 3, "rlock 5 -> REFUSED\n"},
      {"flock", {"append", table, "1", "X"}, 3, "append -> REFUSED\n"},
      {"rlock", {"hold", table, "rlock", "0", "5"}, 3, "rlock 5 -> REFUSED\n"},
      {"rlock", {"hold", table, "rlock", "0", "6"}, 0, "rlock 6 -> LOCKED\n"},
      {"rlock", {"hold", table, "flock", "0"}, 3, "flock -> REFUSED\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.held) + ": " + c.args[0] + " " + c.args[2]);
    // Each case builds its own clock and engine inside the iteration, so no hold carries over from
    // one case to the next.
    FixedClock clock(Date::from_ymd(2009, 3, 2), 0);
    Engine engine(posix_files(), clock);
    WorkArea& w = engine.area(1);
    // Only "exclusive" opens exclusively; "flock" and "rlock" open shared first and then take
    // their lock.
    ASSERT_TRUE(w.use(table, OpenOptions{std::string(c.held) == "exclusive", false, ""}));
    if (std::string(c.held) == "flock") {
      ASSERT_TRUE(*w.lock_file());
    }
    if (std::string(c.held) == "rlock") {
      ASSERT_TRUE(w.go_to(5));
      ASSERT_TRUE(*w.lock_record());
    }
    Outcome o = zepdb(c.args);
    EXPECT_EQ(o.code, c.code) << o.err;
    EXPECT_EQ(o.out, c.out);
  }
  // Each of these is bad usage and exits with 2: an unknown hold mode, rlock without RECNO, a
  // negative append count, and record 0.
  for (const auto& args : {std::vector<std::string>{"hold", table, "bogus", "0"},
                           std::vector<std::string>{"hold", table, "rlock", "0"},
                           std::vector<std::string>{"append", table, "-1", "T"},
                           std::vector<std::string>{"update", table, "0", "VALOR", "1"}})
    EXPECT_EQ(zepdb(args).code, 2) << args[0] << " " << args[2];
  // An unknown field is a failed command (1), not bad usage, and the error names the field.
  Outcome nofield = zepdb({"update", table, "1", "NADA", "1"});
  EXPECT_EQ(nofield.code, 1);
  EXPECT_NE(nofield.err.find("NADA"), std::string::npos);
}

// A record an appender wrote but died before counting: check reports it (the
// other engines show it), an exclusive open counts it and rebuilds the index.
TEST_F(ZepdbFolder, CheckReportsRecordsPastTheCountUntilAnExclusiveOpenCountsThem) {
  rebuild("ZEP909");
  ASSERT_EQ(zepdb({"index", at("ZEP909.dbf"), "CPF", at("ZEP909.cdx")}).code, 0);
  auto dbf = DbfFile::open(posix_files(), at("ZEP909.dbf"), true);
  ASSERT_TRUE(dbf);
  // The end of the counted data is header length + count × record length; writing a blank record
  // there leaves one whole record past the header's count.
  const std::uint64_t end = (*dbf)->header_length() + std::uint64_t{(*dbf)->record_count()} * (*dbf)->record_length();
  ASSERT_TRUE((*dbf)->file().write_at(end, (*dbf)->blank_record().data(), (*dbf)->record_length()));
  // Resetting the handle closes the file before the tool opens it.
  dbf->reset();
  Outcome k = zepdb({"check", at("ZEP909.dbf"), at("ZEP909.cdx")});
  EXPECT_EQ(k.code, 1);
  EXPECT_NE(k.out.find("holds 3001 whole records, the header counts 3000"), std::string::npos) << k.out;
  Outcome h = zepdb({"hold", at("ZEP909.dbf"), "exclusive", "0"});
  ASSERT_EQ(h.code, 0) << h.err;
  // The exclusive open reports on standard error, in Portuguese, the one record it counted.
  EXPECT_NE(h.err.find("1 registro"), std::string::npos) << h.err;
  k = zepdb({"check", at("ZEP909.dbf"), at("ZEP909.cdx")});
  EXPECT_EQ(k.code, 0) << k.out;
}

TEST_F(ZepdbFolder, BadUsageAndBadInputAreReported) {
  // No arguments, a verb without its arguments, an unknown verb, and a field spec without a length
  // are all usage errors (2).
  EXPECT_EQ(zepdb({}).code, 2);
  EXPECT_EQ(zepdb({"dump"}).code, 2);
  EXPECT_EQ(zepdb({"frobnicate", "x"}).code, 2);
  EXPECT_EQ(zepdb({"create", at("A.dbf"), "NOME:C"}).code, 2);
  // An unknown field type Q parses as a spec but fails the create, so it answers 1, not 2.
  EXPECT_EQ(zepdb({"create", at("A.dbf"), "NOME:Q:3"}).code, 1);
  ASSERT_EQ(zepdb({"create", at("A.dbf"), "NOME:C:3", "V:N:5:2"}).code, 0);
  // The line gives the record number, the deletion mark, NOME and V; V's text is not numeric, so
  // load must fail and say so.
  std::ofstream(at("bad.txt")) << "1| |abc|notanumber\n";
  Outcome l = zepdb({"load", at("A.dbf"), at("bad.txt")});
  EXPECT_EQ(l.code, 1);
  EXPECT_NE(l.err.find("not a number"), std::string::npos);
  // Dumping a missing table fails with 1, and the error names the file.
  Outcome d = zepdb({"dump", at("none.dbf")});
  EXPECT_EQ(d.code, 1);
  EXPECT_NE(d.err.find("none.dbf"), std::string::npos);
}

}  // namespace
}  // namespace tools::zepdb
