#include "runtime/table/table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <unistd.h>

#include "runtime/table/internal/mem_files.h"

namespace runtime::table {
namespace {

FieldDesc field(const char* name, FieldType type, int len, int dec = 0) {
  FieldDesc f;
  f.name = name;
  f.type = type;
  f.length = static_cast<std::uint8_t>(len);
  f.decimals = static_cast<std::uint8_t>(dec);
  return f;
}

std::string text(WorkArea& a, const char* name) { return std::get<std::string>(*a.get(name)); }
double number(WorkArea& a, const char* name) { return std::get<double>(*a.get(name)); }

// A folder with table T: NOME C(10), N N(4), DT D, OK L, records N = 1..10
// named "R<n>", record 3 and 10 deleted.
class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("zep_table_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(engine_.create_table(path("T"), {field("NOME", FieldType::kChar, 10), field("N", FieldType::kNumeric, 4),
                                                 field("DT", FieldType::kDate, 8), field("OK", FieldType::kLogical, 1)}));
    WorkArea& a = engine_.area(1);
    ASSERT_TRUE(a.use(path("T"), OpenOptions{true, false, ""}));
    for (int i = 1; i <= 10; ++i) {
      ASSERT_TRUE(a.append_blank());
      ASSERT_TRUE(a.put("NOME", Value("R" + std::to_string(i))));
      ASSERT_TRUE(a.put("n", Value(double(i))));
      if (i == 3 || i == 10) {
        ASSERT_TRUE(a.delete_record());
      }
    }
    ASSERT_TRUE(a.close());
  }
  void TearDown() override {
    (void)engine_.close_all();
    std::filesystem::remove_all(dir_);
  }
  std::string path(const std::string& name) { return (dir_ / name).string(); }
  WorkArea& open(int n, bool exclusive = false, const std::string& table = "T") {
    WorkArea& a = engine_.area(n);
    Status s = a.use(path(table), OpenOptions{exclusive, false, ""});
    EXPECT_TRUE(s) << s.message();
    return a;
  }

  std::filesystem::path dir_;
  FixedClock clock_{Date::from_ymd(2009, 3, 2), 36000};
  Engine engine_{posix_files(), clock_};
};

TEST_F(TableTest, MovesOverHiddenRecords) {
  WorkArea& a = open(1);
  EXPECT_EQ(a.alias(), "T");
  EXPECT_EQ(a.recno(), 1u);
  EXPECT_FALSE(a.eof());
  struct Step {
    const char* what;
    std::function<Status()> move;
    std::uint32_t recno;
    bool eof, bof;
  } steps[] = {
      {"skip 2 passes the deleted 3", [&] { return a.skip(2); }, 4, false, false},
      {"skip -2 passes it again", [&] { return a.skip(-2); }, 1, false, false},
      {"bottom passes the deleted 10", [&] { return a.go_bottom(); }, 9, false, false},
      {"past the end", [&] { return a.skip(1); }, 11, true, false},
      {"skip at eof stays", [&] { return a.skip(1); }, 11, true, false},
      {"back from eof", [&] { return a.skip(-1); }, 9, false, false},
      {"top", [&] { return a.go_top(); }, 1, false, false},
      {"before the first", [&] { return a.skip(-1); }, 1, false, true},
      {"goto a deleted record", [&] { return a.go_to(3); }, 3, false, false},
      {"goto past the end", [&] { return a.go_to(50); }, 11, true, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    ASSERT_TRUE(s.move());
    EXPECT_EQ(a.recno(), s.recno);
    EXPECT_EQ(a.eof(), s.eof);
    EXPECT_EQ(a.bof(), s.bof);
  }
  EXPECT_EQ(text(a, "NOME"), std::string(10, ' '));  // the phantom record reads blank
  EXPECT_EQ(*a.reccount(), 10u);
}

TEST_F(TableTest, SkippedCountsTheRowsTheBrowserMoves) {
  WorkArea& a = open(1);
  engine_.set_hide_deleted(false);  // ten rows
  struct Case {
    std::uint32_t from;
    std::int64_t n;
    bool end_flag;
    std::int64_t moved;
    std::uint32_t to;
  } cases[] = {
      {9, 5, false, 1, 10}, {9, 5, true, 2, 11}, {3, 0, false, 0, 3},    {3, -5, false, -2, 1},
      {1, -1, false, 0, 1}, {11, 3, true, 0, 11}, {11, -2, false, -2, 9}, {2, 3, false, 3, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.n));
    ASSERT_TRUE(a.go_to(c.from));
    EXPECT_EQ(SKIPPED(a, c.n, c.end_flag), c.moved);
    EXPECT_EQ(a.recno(), c.to);
  }
  engine_.set_hide_deleted(true);
  ASSERT_TRUE(a.go_to(2));
  EXPECT_EQ(SKIPPED(a, 2, false), 2);  // the deleted 3 is not a row
  EXPECT_EQ(a.recno(), 5u);
}

TEST_F(TableTest, CloseStampsTheHeaderDate) {
  WorkArea& a = open(1);
  clock_.set(Date::from_ymd(2010, 7, 9), 0);
  ASSERT_TRUE(a.go_to(1));
  ASSERT_TRUE(*a.lock_record());
  ASSERT_TRUE(a.put("N", Value(42.0)));
  ASSERT_TRUE(a.close());
  std::ifstream in(path("T.dbf"), std::ios::binary);
  char h[4];
  in.read(h, 4);
  EXPECT_EQ(h[1], 110);
  EXPECT_EQ(h[2], 7);
  EXPECT_EQ(h[3], 9);
}

TEST_F(TableTest, FilterAndShowingDeletedRecords) {
  WorkArea& a = open(1);
  a.set_filter([](WorkArea& w) { return static_cast<int>(std::get<double>(*w.get("N"))) % 2 == 0; });
  ASSERT_TRUE(a.go_top());
  std::vector<std::uint32_t> seen;
  for (; !a.eof(); (void)a.skip(1)) seen.push_back(a.recno());
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{2, 4, 6, 8}));
  engine_.set_hide_deleted(false);
  ASSERT_TRUE(a.go_bottom());
  EXPECT_EQ(a.recno(), 10u);
  a.set_filter([](WorkArea&) { return false; });
  ASSERT_TRUE(a.go_top());
  EXPECT_TRUE(a.eof());
  EXPECT_TRUE(a.bof());
}

TEST_F(TableTest, TypedFieldsReadBackAsWritten) {
  WorkArea& a = open(1, true);
  ASSERT_TRUE(a.go_to(2));
  ASSERT_TRUE(a.put("DT", Value(Date::from_ymd(2008, 12, 31))));
  ASSERT_TRUE(a.put("OK", Value(true)));
  ASSERT_TRUE(a.put("NOME", Value(std::string("MUITO COMPRIDO"))));
  EXPECT_FALSE(a.put("N", Value(12345.0)));        // too wide for N(4)
  EXPECT_FALSE(a.put("N", Value(std::string("1"))));  // wrong type
  EXPECT_FALSE(a.put("NONE", Value(1.0)));
  ASSERT_TRUE(a.go_top());
  ASSERT_TRUE(a.go_to(2));
  EXPECT_EQ(std::get<Date>(*a.get("dt")), Date::from_ymd(2008, 12, 31));
  EXPECT_TRUE(std::get<bool>(*a.get("OK")));
  EXPECT_EQ(text(a, "NOME"), "MUITO COMP");
  EXPECT_EQ(number(a, "N"), 2.0);
  auto all = a.scatter();
  ASSERT_TRUE(all);
  EXPECT_EQ(all->size(), 4u);
  (*all)["NOME"] = std::string("COPIA");
  (*all)["EXTRA"] = 1.0;  // not a field: left alone
  ASSERT_TRUE(a.go_to(5));
  ASSERT_TRUE(a.gather(*all));
  EXPECT_EQ(text(a, "NOME"), "COPIA     ");
  EXPECT_EQ(std::get<Date>(*a.get("DT")), Date::from_ymd(2008, 12, 31));
  EXPECT_EQ(a.size_estimate(), 24u * 10 + 32 + 4 * 32 + 2 + 1);
}

TEST_F(TableTest, SharedChangesNeedTheRecordLockAndReachTheOtherArea) {
  WorkArea& a = open(1);
  WorkArea& b = open(2);
  ASSERT_TRUE(a.go_to(4));
  Status refused = a.put("NOME", Value(std::string("X")));
  EXPECT_EQ(refused.code(), StatusCode::kLocked);
  EXPECT_EQ(a.delete_record().code(), StatusCode::kLocked);
  ASSERT_TRUE(*a.lock_record());
  ASSERT_TRUE(a.put("NOME", Value(std::string("X"))));
  ASSERT_TRUE(b.go_to(4));
  EXPECT_FALSE(*b.lock_record());  // held by area 1
  ASSERT_TRUE(a.unlock());          // writes, then releases
  ASSERT_TRUE(b.go_to(4));
  EXPECT_EQ(text(b, "NOME"), "X         ");
  EXPECT_TRUE(*b.lock_record());

  // commit writes while the lock is kept
  ASSERT_TRUE(b.put("NOME", Value(std::string("Y"))));
  ASSERT_TRUE(b.commit());
  EXPECT_TRUE(b.holds_record_lock(4));
  ASSERT_TRUE(a.go_to(4));
  EXPECT_EQ(text(a, "NOME"), "Y         ");
}

TEST_F(TableTest, LocksBelongToTheArea) {
  WorkArea& a = open(1);
  WorkArea& b = open(2);
  ASSERT_TRUE(a.go_to(2));
  ASSERT_TRUE(*a.lock_record());
  ASSERT_TRUE(a.go_to(5));
  ASSERT_TRUE(*a.lock_record());  // releases 2
  EXPECT_FALSE(a.holds_record_lock(2));
  EXPECT_TRUE(a.holds_record_lock(5));
  ASSERT_TRUE(b.go_to(2));
  EXPECT_TRUE(*b.lock_record());
  EXPECT_FALSE(*b.lock_file());     // area 1 holds record 5
  ASSERT_TRUE(a.unlock());
  EXPECT_TRUE(*b.lock_file());
  ASSERT_TRUE(a.go_to(7));
  EXPECT_FALSE(*a.lock_record());   // the file lock covers every record
  EXPECT_EQ(a.append_blank().code(), StatusCode::kLocked);
  EXPECT_EQ(*a.reccount(), 10u);    // nothing appended
  ASSERT_TRUE(b.close());           // closing releases
  EXPECT_TRUE(*a.lock_record());
  ASSERT_TRUE(a.append_blank());
  EXPECT_EQ(a.recno(), 11u);
  EXPECT_TRUE(a.holds_record_lock(11));
  EXPECT_FALSE(a.holds_record_lock(7));  // the append released it
}

TEST_F(TableTest, OpeningModesExcludeEachOther) {
  WorkArea& a = open(1, true);
  Status s = engine_.area(2).use(path("T"), OpenOptions{false, false, ""});
  EXPECT_EQ(s.code(), StatusCode::kLocked);
  EXPECT_NE(s.message().find("T.dbf"), std::string::npos);
  ASSERT_TRUE(a.close());
  open(2);
  EXPECT_EQ(engine_.area(1).use(path("T"), OpenOptions{true, false, ""}).code(), StatusCode::kLocked);
  open(3);  // shared beside shared
  EXPECT_EQ(engine_.create_table(path("T"), {field("X", FieldType::kChar, 1)}).code(), StatusCode::kLocked);
  EXPECT_EQ(engine_.find("t"), &engine_.area(2));
  WorkArea& c = engine_.area(4);
  ASSERT_TRUE(c.use(path("T"), OpenOptions{false, false, "destino"}));
  EXPECT_EQ(c.alias(), "DESTINO");
}

// Other dBASE engines lock the whole table and index files (flock) for as
// long as they have them open, and look at nothing else: both sides refuse
// what the other's open excludes, on the table and on its index.
TEST_F(TableTest, TheOtherEnginesOpenLocksAreTakenAndRespected) {
  {
    WorkArea& a = open(1, true);
    ASSERT_TRUE(a.index_on("UPPER(NOME)", path("T.cdx")));
    ASSERT_TRUE(a.close());
  }
  // Another engine's open of one file: LOCK_SH or LOCK_EX; false if refused.
  auto other_open = [&](const char* file, int how, int& fd) {
    fd = ::open(path(file).c_str(), O_RDWR);
    return fd >= 0 && ::flock(fd, how | LOCK_NB) == 0;
  };
  struct Case {
    const char* file;   // the other engine holds this file
    int theirs;         // LOCK_SH / LOCK_EX
    bool ours_exclusive;
    bool we_open;
  };
  const Case cases[] = {
      {"T.dbf", LOCK_EX, false, false}, {"T.dbf", LOCK_EX, true, false}, {"T.dbf", LOCK_SH, true, false},
      {"T.dbf", LOCK_SH, false, true},  {"T.cdx", LOCK_EX, false, false}, {"T.cdx", LOCK_SH, true, false},
      {"T.cdx", LOCK_SH, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.theirs == LOCK_EX ? " held exclusively" : " held shared") +
                 (c.ours_exclusive ? ", opened exclusively" : ", opened shared"));
    int fd = -1;
    ASSERT_TRUE(other_open(c.file, c.theirs, fd));
    Status s = engine_.area(1).use(path("T"), OpenOptions{c.ours_exclusive, false, ""});
    EXPECT_EQ(s.is_ok(), c.we_open) << s.message();
    if (!c.we_open) {
      EXPECT_EQ(s.code(), StatusCode::kLocked);
    }
    ::close(fd);
    ASSERT_TRUE(engine_.area(1).close());
  }
  // And the reverse: while we have it open, their opens are refused as ours.
  for (bool exclusive : {false, true}) {
    WorkArea& a = open(1, exclusive);
    for (const char* file : {"T.dbf", "T.cdx"}) {
      int fd = -1;
      EXPECT_FALSE(other_open(file, LOCK_EX, fd)) << file;
      ::close(fd);
      EXPECT_EQ(other_open(file, LOCK_SH, fd), !exclusive) << file;
      ::close(fd);
    }
    ASSERT_TRUE(a.close());
  }
}

TEST_F(TableTest, AnAppendIsSeenByTheOtherArea) {
  WorkArea& a = open(1);
  WorkArea& b = open(2);
  ASSERT_TRUE(b.go_bottom());
  const std::uint64_t before = b.size_estimate();
  ASSERT_TRUE(a.append_blank());
  EXPECT_EQ(b.size_estimate(), before + 24);  // one more record of 24 bytes
  ASSERT_TRUE(a.put("NOME", Value(std::string("NOVO"))));
  ASSERT_TRUE(a.unlock());
  ASSERT_TRUE(b.skip(1));
  EXPECT_FALSE(b.eof());
  EXPECT_EQ(b.recno(), 11u);
  EXPECT_EQ(text(b, "NOME"), "NOVO      ");
  EXPECT_EQ(*b.reccount(), 11u);
}

TEST_F(TableTest, PackAndZapNeedTheTableAlone) {
  WorkArea& a = open(1);
  EXPECT_FALSE(a.pack());
  EXPECT_FALSE(a.zap());
  ASSERT_TRUE(a.close());
  WorkArea& x = open(1, true);
  ASSERT_TRUE(x.pack());
  EXPECT_EQ(*x.reccount(), 8u);
  ASSERT_TRUE(x.go_bottom());
  EXPECT_EQ(text(x, "NOME"), "R9        ");
  ASSERT_TRUE(x.zap());
  EXPECT_EQ(*x.reccount(), 0u);
  EXPECT_TRUE(x.eof());
  EXPECT_EQ(std::filesystem::file_size(dir_ / "T.dbf"), 32u + 4 * 32 + 2 + 1);
}

TEST_F(TableTest, AppendFromAndCopyToMatchFieldsByName) {
  ASSERT_TRUE(engine_.create_table(path("U"), {field("N", FieldType::kNumeric, 6, 2), field("NOME", FieldType::kChar, 3),
                                               field("DT", FieldType::kChar, 8), field("NOVO", FieldType::kChar, 2)}));
  WorkArea& u = open(2, false, "U");
  ASSERT_TRUE(u.append_from(path("T")));
  EXPECT_EQ(*u.reccount(), 8u);  // deleted records stay behind
  ASSERT_TRUE(u.go_bottom());
  EXPECT_EQ(number(u, "N"), 9.0);
  EXPECT_EQ(text(u, "NOME"), "R9 ");
  EXPECT_EQ(text(u, "DT"), "        ");  // a date does not go into text
  ASSERT_TRUE(u.append_from(path("U")));  // from itself: each record once
  EXPECT_EQ(*u.reccount(), 16u);
  ASSERT_TRUE(u.copy_to(path("V")));
  WorkArea& v = open(3, false, "V");
  EXPECT_EQ(*v.reccount(), 16u);
  EXPECT_EQ(v.fields().size(), 4u);
  ASSERT_TRUE(v.go_bottom());
  EXPECT_EQ(number(v, "N"), 9.0);
}

TEST_F(TableTest, MemoTextsGoToTheMemoFile) {
  ASSERT_TRUE(engine_.create_table(path("H"), {field("NOME", FieldType::kChar, 10), field("TEXTO", FieldType::kMemo, 10)}));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "H.dbt"));
  WorkArea& h = open(1, false, "H");
  ASSERT_TRUE(h.append_blank());
  EXPECT_EQ(text(h, "TEXTO"), "");
  ASSERT_TRUE(h.put("TEXTO", Value(std::string("linha 1\r\nlinha 2"))));
  ASSERT_TRUE(h.append_blank());
  ASSERT_TRUE(h.put("TEXTO", Value(std::string(1000, 'a'))));
  ASSERT_TRUE(h.unlock());
  ASSERT_TRUE(h.go_top());
  EXPECT_EQ(text(h, "TEXTO"), "linha 1\r\nlinha 2");
  ASSERT_TRUE(h.copy_to(path("H2")));
  WorkArea& h2 = open(2, false, "H2");
  ASSERT_TRUE(h2.go_bottom());
  EXPECT_EQ(text(h2, "TEXTO"), std::string(1000, 'a'));
  std::filesystem::remove(dir_ / "H2.dbt");
  EXPECT_EQ(engine_.area(3).use(path("H2"), OpenOptions{false, false, ""}).code(), StatusCode::kNotFound);
}

TEST_F(TableTest, IndexesFollowAppendsAndReplacedKeys) {
  WorkArea& a = open(1);
  auto n = a.index_on("UPPER(NOME)", path("TB.cdx"));
  ASSERT_TRUE(n) << n.status().message();
  auto m = a.index_on("N", path("TC.cdx"));
  ASSERT_TRUE(m) << m.status().message();
  ASSERT_TRUE(a.set_order(*n));
  EXPECT_EQ(a.order_key(), "UPPER(NOME)");
  std::vector<std::string> names;
  ASSERT_TRUE(a.go_top());
  for (; !a.eof(); (void)a.skip(1)) names.push_back(text(a, "NOME").substr(0, 3));
  EXPECT_EQ(names, (std::vector<std::string>{"R1 ", "R2 ", "R4 ", "R5 ", "R6 ", "R7 ", "R8 ", "R9 "}));

  EXPECT_TRUE(*a.seek(Value(std::string("R5"))));
  EXPECT_EQ(a.recno(), 5u);
  EXPECT_FALSE(*a.seek(Value(std::string("R3"))));  // deleted: hidden
  EXPECT_TRUE(a.eof());
  EXPECT_FALSE(*a.seek(Value(std::string("R45")), true));
  EXPECT_EQ(a.recno(), 5u);  // soft: the next key

  ASSERT_TRUE(a.append_blank());
  ASSERT_TRUE(a.put("NOME", Value(std::string("ANA"))));
  ASSERT_TRUE(a.put("N", Value(-5.0)));
  ASSERT_TRUE(a.unlock());
  ASSERT_TRUE(a.go_to(6));
  ASSERT_TRUE(*a.lock_record());
  ASSERT_TRUE(a.put("NOME", Value(std::string("ZECA"))));
  ASSERT_TRUE(a.unlock());
  ASSERT_TRUE(a.go_top());
  EXPECT_EQ(a.recno(), 11u);
  ASSERT_TRUE(a.go_bottom());
  EXPECT_EQ(a.recno(), 6u);
  EXPECT_FALSE(*a.seek(Value(std::string("R6"))));
  ASSERT_TRUE(a.set_order(*m));
  EXPECT_TRUE(*a.seek(Value(-5.0)));
  EXPECT_EQ(a.recno(), 11u);
  EXPECT_FALSE(a.seek(Value(std::string("x"))));  // a text for a numeric key
  ASSERT_TRUE(a.close());

  // The other helper's index sees the same after reopening; pack rebuilds.
  WorkArea& x = open(1, true);
  ASSERT_TRUE(x.open_index(path("TB.cdx")));
  ASSERT_TRUE(x.pack());
  ASSERT_TRUE(x.set_order(1));
  EXPECT_TRUE(*x.seek(Value(std::string("ZECA"))));
  ASSERT_TRUE(x.go_top());
  EXPECT_EQ(text(x, "NOME").substr(0, 3), "ANA");
}


// What a process killed in the middle of a write leaves: an exclusive open
// (nobody else can be writing) mends it and says so; a shared open reads
// past it and leaves it to others.
// The tags of an index file, read without opening it as an order: ours hold
// the one named after the file; a file that is not an index is refused.
TEST_F(TableTest, IndexTagsAreListedByName) {
  WorkArea& a = open(1);
  ASSERT_TRUE(a.index_on("UPPER(NOME)", path("TB.cdx")));
  const std::string table = a.path();
  ASSERT_TRUE(a.close());
  auto tags = engine_.index_tags(path("TB.cdx"));
  ASSERT_TRUE(tags) << tags.status().message();
  EXPECT_EQ(*tags, (std::vector<std::string>{"TB"}));
  EXPECT_FALSE(engine_.index_tags(table));
  EXPECT_FALSE(engine_.index_tags(path("NONE.cdx")));
}

TEST_F(TableTest, AnExclusiveOpenMendsWhatADeadWriterLeft) {
  {
    WorkArea& a = open(1, true);
    ASSERT_TRUE(a.index_on("UPPER(NOME)", path("T.cdx")));  // the structural index
    ASSERT_TRUE(a.close());
  }
  const std::string pristine_dbf = [&] {
    std::ifstream in(path("T.dbf"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  struct Case {
    const char* name;
    std::function<void()> kill;
    std::uint32_t seen_shared;       // records a shared open counts
    std::uint32_t records;           // after the exclusive open
    std::vector<std::string> notes;  // what the notices mention
  };
  const Case cases[] = {
      {"record written, not counted",
       [&] {
         std::fstream f(path("T.dbf"), std::ios::binary | std::ios::in | std::ios::out);
         f.seekp(static_cast<std::streamoff>(pristine_dbf.size() - 1));  // over the end mark
         const std::string rec = std::string(" R11       ") + "  11" + std::string(8, ' ') + " ";
         f.write(rec.data(), static_cast<std::streamsize>(rec.size()));
       },
       10, 11, {"T: 1 registro", "T refeito"}},
      {"record counted, key not inserted",
       [&] {
         std::filesystem::rename(path("T.cdx"), path("T.cdx.away"));
         WorkArea& a = open(1);
         ASSERT_TRUE(a.append_blank());
         ASSERT_TRUE(a.put("NOME", Value(std::string("R11"))));
         ASSERT_TRUE(a.close());
         std::filesystem::rename(path("T.cdx.away"), path("T.cdx"));
       },
       11, 11, {"T refeito"}},
      {"nothing left half done", [] {}, 10, 10, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path("T.dbf"), std::ios::binary | std::ios::trunc) << pristine_dbf;
    {
      WorkArea& a = open(1, true);
      ASSERT_TRUE(a.index_on("UPPER(NOME)", path("T.cdx")));
      ASSERT_TRUE(a.close());
    }
    c.kill();
    std::vector<std::string> notes;
    engine_.set_notice([&](const std::string& text) { notes.push_back(text); });
    WorkArea& shared = open(1);
    EXPECT_EQ(*shared.reccount(), c.seen_shared);
    ASSERT_TRUE(shared.close());
    EXPECT_TRUE(notes.empty());
    WorkArea& a = open(1, true);
    EXPECT_EQ(*a.reccount(), c.records);
    ASSERT_EQ(notes.size(), c.notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i)
      EXPECT_NE(notes[i].find(c.notes[i]), std::string::npos) << notes[i];
    ASSERT_TRUE(a.set_order(1));
    EXPECT_EQ(*a.seek(Value(std::string("R11"))), c.records == 11);
    ASSERT_TRUE(a.close());
    engine_.set_notice(nullptr);
  }
}

// A workstation killed at any byte of a record change whose key changes: the
// index never keeps a key the record no longer has (the next change would
// keep it beside the new one), and holds every other record's key.
TEST(TableCrash, AKilledKeyChangeLeavesNoKeyItsRecordLacks) {
  FixedClock clock(Date::from_ymd(2009, 3, 2), 0);
  MemFiles start;
  {
    Engine engine(start, clock);
    ASSERT_TRUE(engine.create_table("T.dbf", {field("NOME", FieldType::kChar, 10)}));
    WorkArea& a = engine.area(1);
    ASSERT_TRUE(a.use("T.dbf", OpenOptions{true, false, ""}));
    for (int i = 1; i <= 200; ++i) {
      ASSERT_TRUE(a.append_blank());
      ASSERT_TRUE(a.put("NOME", Value("R" + std::to_string(1000 + i))));
    }
    ASSERT_TRUE(a.index_on("NOME", "T.cdx"));
    ASSERT_TRUE(a.close());
  }
  for (long budget = 0;; budget += 4) {
    SCOPED_TRACE("killed after " + std::to_string(budget) + " bytes");
    MemFiles files;
    for (const char* name : {"T.dbf", "T.cdx"}) files.bytes(name) = start.bytes(name);
    bool finished = false;
    {
      Engine engine(files, clock);
      WorkArea& a = engine.area(1);
      ASSERT_TRUE(a.use("T.dbf", OpenOptions{false, false, ""}));
      ASSERT_TRUE(a.go_to(7));
      ASSERT_TRUE(*a.lock_record());
      ASSERT_TRUE(a.put("NOME", Value(std::string("R0000"))));  // from the middle to the front
      files.write_budget = budget;
      finished = a.unlock().is_ok();
      files.write_budget = 0;  // killed: nothing more reaches the files
    }
    files.write_budget = -1;
    Engine engine(files, clock);
    WorkArea& a = engine.area(1);
    engine.set_hide_deleted(false);
    ASSERT_TRUE(a.use("T.dbf", OpenOptions{false, false, ""}));  // shared: nothing mended
    ASSERT_TRUE(a.set_order(1));
    std::set<std::uint32_t> seen;
    std::string last;
    ASSERT_TRUE(a.go_top());
    while (!a.eof()) {
      ASSERT_TRUE(seen.insert(a.recno()).second) << "record " << a.recno() << " has two keys";
      ASSERT_LE(last, text(a, "NOME")) << "record " << a.recno() << " under a key it lacks";
      last = text(a, "NOME");
      ASSERT_TRUE(a.skip(1));
    }
    for (std::uint32_t n = 1; n <= 200; ++n) {
      EXPECT_TRUE(n == 7 || seen.count(n)) << "record " << n << " lost its key";
    }
    if (finished) {
      EXPECT_TRUE(seen.count(7));
      break;
    }
  }
}

// A damaged index or memo file beside a sound table stops the work with a
// message naming that file; nothing is rebuilt behind the user's back.
TEST_F(TableTest, DamagedIndexOrMemoFileIsReportedByName) {
  {
    WorkArea& a = open(1, true);
    ASSERT_TRUE(a.index_on("UPPER(NOME)", path("T.cdx")));  // the structural index
    ASSERT_TRUE(a.close());
  }
  std::filesystem::resize_file(dir_ / "T.cdx", 700);
  Status s = engine_.area(1).use(path("T"), OpenOptions{false, false, ""});
  EXPECT_EQ(s.code(), StatusCode::kCorrupt) << s.message();
  EXPECT_NE(s.message().find("T.cdx"), std::string::npos) << s.message();
  EXPECT_FALSE(engine_.area(1).used());

  ASSERT_TRUE(engine_.create_table(path("H"), {field("NOME", FieldType::kChar, 10), field("TEXTO", FieldType::kMemo, 10)}));
  {
    WorkArea& h = open(2, false, "H");
    ASSERT_TRUE(h.append_blank());
    ASSERT_TRUE(h.put("TEXTO", Value(std::string(2000, 'x'))));
    ASSERT_TRUE(h.close());
  }
  std::filesystem::resize_file(dir_ / "H.dbt", 600);  // the text is cut short
  WorkArea& h = engine_.area(2);
  Status opened = h.use(path("H"), OpenOptions{false, false, ""});
  if (opened) {
    auto t = h.get("TEXTO");
    ASSERT_FALSE(t);
    opened = t.status();
  }
  EXPECT_EQ(opened.code(), StatusCode::kCorrupt) << opened.message();
  EXPECT_NE(opened.message().find("H.dbt"), std::string::npos) << opened.message();
}

}  // namespace
}  // namespace runtime::table
