#include "declaration/storage.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "declaration/journal.h"
#include "entry/scratch_lists.h"
#include "runtime/table/table.h"
#include "runtime/terminal/console.h"
#include "runtime/terminal/headless_backend.h"
#include "store/access.h"
#include "store/tables.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using compute::Decimal;
using runtime::Status;
using runtime::Value;
using runtime::table::WorkArea;

const std::string kCpfA = "11144477735";
const std::string kCpfB = "52998224725";

// One workstation on a working folder: its own engine (its own locks), its
// own temporary folder, its terminal number.
struct Station {
  Station(const std::string& folder, const std::string& terminal) {
    ctx.folders.NUSU = terminal;
    ctx.folders.LOCARQ = folder + "/";
    ctx.folders.ARQDEF = folder + "/";
    ctx.folders.LOCTRAB = folder + "/tmp" + terminal + "/";
    fs::create_directories(ctx.folders.LOCTRAB);
  }
  ~Station() { (void)engine.close_all(); }

  runtime::FixedClock clock{runtime::Date::from_ymd(2009, 4, 30), 10 * 3600.0};
  runtime::terminal::HeadlessBackend backend{&clock};
  runtime::terminal::Console console{backend, clock};
  runtime::table::Engine engine{runtime::table::posix_files(), clock};
  Context ctx{console, clock, engine};
};

struct Folder {
  Folder() {
    std::string templ = "/tmp/zepdecl_XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr) ADD_FAILURE() << "mkdtemp";
    path = templ;
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string path;
};

// What a user does between load and save: the cash book replaced by
// `entries` entries of `value`, one note, a name and a typed amount.
struct Edit {
  std::string cpf;
  std::string location = " ";
  int entries = 3;
  double value = 100;
  std::string name = "JOSE DA SILVA";
  double i5_09 = 10;
};

Status fill_scratch(Context& ctx, const Edit& e) {
  WorkArea& cash = ctx.engine.area(number(Table::kPra5));
  if (Status st = cash.zap(); !st) return st;
  for (int i = 0; i < e.entries; ++i) {
    if (Status st = cash.append_blank(); !st) return st;
    Status st = cash.put("CPF", Value{e.cpf});
    if (st) st = cash.put("ATV_EXTER", Value{e.location});
    if (st) st = cash.put("DT_LC", Value{runtime::Date::from_ymd(2008, 1 + i % 12, 1 + i % 28)});
    if (st) st = cash.put("DESCR", Value{std::string("VENDA ") + std::to_string(i)});
    if (st) st = cash.put("VALOR", Value{e.value + i});
    if (st) st = cash.put("TIPOCR", Value{std::string(i % 3 == 0 ? "D" : "C")});
    if (!st) return st;
  }
  WorkArea& notes = ctx.engine.area(number(Table::kPra6));
  if (Status st = notes.zap(); !st) return st;
  if (Status st = notes.append_blank(); !st) return st;
  return notes.put("OBSERV", Value{std::string("nota de ") + e.name});
}

StorageResult edit_and_save(Context& ctx, const Edit& e, const SaveProbe& probe = {}) {
  compute::Declaration d;
  d.CPF = e.cpf;
  d.ATV_EXTER = e.location;
  runtime::Result<bool> existing = register_has(ctx, e.cpf);
  if (!existing) return {StorageOutcome::kFailed, existing.status(), {}};
  if (StorageResult r = load_declaration(ctx, d, {.existing = *existing}); !r.ok()) return r;
  if (Status st = fill_scratch(ctx, e); !st) return {StorageOutcome::kFailed, st, {}};
  d.reg.NOMECONTR = e.name;
  d.SO_TOTAL = false;  // the cash book fills the monthly table
  d.I5_09 = Decimal::from_double(e.i5_09);
  return save_declaration(ctx, d, probe);
}

// Every visible record of the declaration tables and the register, as text,
// sorted: two folders with the same picture hold the same declarations.
using Picture = std::map<std::string, std::vector<std::string>>;

Picture picture_of(const std::string& folder) {
  Station s(folder, "99");
  Picture out;
  for (Table t : {Table::kZep109, Table::kZep209, Table::kZep309, Table::kZep409, Table::kZep509, Table::kZep609,
                  Table::kZep909}) {
    const TableLayout& layout = layout_of(t);
    WorkArea& a = s.engine.area(50);
    const std::string path = folder + "/" + layout.base + ".dbf";
    if (!fs::exists(path)) continue;
    EXPECT_TRUE(a.use(path, {.exclusive = false, .read_only = true, .alias = {}}).is_ok());
    std::vector<std::string>& rows = out[layout.base];
    (void)each_record(a, [&] {
      std::string row;
      for (const auto& f : a.fields()) {
        runtime::Result<Value> v = a.get(f.name);
        if (!v) return v.status();
        if (const auto* x = std::get_if<std::string>(&*v)) row += *x;
        else if (const auto* n = std::get_if<double>(&*v)) row += Decimal::from_double(*n).to_text(2);
        else if (const auto* d = std::get_if<runtime::Date>(&*v)) row += d->dtos();
        else row += std::get<bool>(*v) ? "T" : "F";
        row += "|";
      }
      rows.push_back(row);
      return Status::ok();
    });
    std::sort(rows.begin(), rows.end());
    (void)a.close();
  }
  return out;
}

// A folder with taxpayer A (Brazil and abroad) and taxpayer B (Brazil).
void seed(const std::string& folder) {
  Station s(folder, "01");
  for (const Edit& e : {Edit{kCpfA, " ", 4, 50, "ANA", 1}, Edit{kCpfA, "X", 2, 70, "ANA", 2},
                        Edit{kCpfB, " ", 5, 20, "BRUNO", 3}}) {
    StorageResult r = edit_and_save(s.ctx, e);
    ASSERT_TRUE(r.ok()) << r.why.message();
  }
}

std::string copy_of(const std::string& from, const std::string& to) {
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  return to;
}

TEST(Storage, SaveThenLoadGivesTheSameDeclaration) {
  Folder f;
  seed(f.path);
  Station s(f.path, "02");
  compute::Declaration d;
  d.CPF = kCpfB;
  bool found = false;
  std::vector<int> loaded;  // the progress bar grows per table
  const auto progress = [&](int table) { loaded.push_back(table); };
  ASSERT_TRUE(load_declaration(s.ctx, d, {.existing = true, .table_loaded = progress}, &found).ok());
  EXPECT_TRUE(found);
  EXPECT_EQ(loaded, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(d.reg.NOMECONTR.substr(0, 5), "BRUNO");
  EXPECT_EQ(d.I5_09, Decimal::from_int(3));
  EXPECT_FALSE(d.SO_TOTAL);
  EXPECT_EQ(*s.engine.area(number(Table::kPra5)).reccount(), 5u);
  EXPECT_EQ(*s.engine.area(number(Table::kPra6)).reccount(), 1u);
  // The monthly table came from the cash book: 20 + 21 + 22 + 24 received in
  // the months of entries 1, 2 and 4, 20 + 23 spent.
  EXPECT_EQ(d.I4_01, Decimal::from_int(21 + 22 + 24));
  EXPECT_EQ(d.I4_02, Decimal::from_int(20 + 23));
  // The register holds the Brazil results of B; A's abroad group is its own.
  Picture p = picture_of(f.path);
  EXPECT_EQ(p["ZEP909"].size(), 2u);
  EXPECT_EQ(p["ZEP109"].size(), 3u);
  EXPECT_EQ(p["ZEP509"].size(), 4u + 2u + 5u);
  // Taken over, the scratch tables are used as left, and the bar grows the same.
  loaded.clear();
  ASSERT_TRUE(load_declaration(s.ctx, d, {.existing = true, .take_over = true, .table_loaded = progress}).ok());
  EXPECT_EQ(loaded, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(*s.engine.area(number(Table::kPra5)).reccount(), 5u);
}

TEST(Storage, SavingTwiceKeepsAsManyRecordsAsTheScratchTable) {
  Folder f;
  seed(f.path);
  Station s(f.path, "02");
  for (int entries : {7, 2}) {
    ASSERT_TRUE(edit_and_save(s.ctx, Edit{kCpfB, " ", entries, 5, "BRUNO", 3}).ok());
    Picture p = picture_of(f.path);
    EXPECT_EQ(p["ZEP509"].size(), 4u + 2u + static_cast<std::size_t>(entries));
  }
}

// The records of a table file, each as its bytes, in record order.
std::vector<std::string> stored_records(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto u16 = [&](std::size_t at) { return std::size_t(std::uint8_t(bytes[at])) | std::size_t(std::uint8_t(bytes[at + 1])) << 8; };
  const std::size_t count = u16(4) | u16(6) << 16, header = u16(8), length = u16(10);
  std::vector<std::string> out;
  for (std::size_t n = 0; n < count; ++n) out.push_back(bytes.substr(header + n * length, length));
  return out;
}

// A save writes only what the user changed: two entries typed before all
// others (in date order) are appended, a retyped one is rewritten in its
// place, and every other stored record stays as it was, at this save and
// the next.
TEST(Storage, SaveWritesOnlyTheEntriesTheUserChanged) {
  Folder f;
  seed(f.path);
  const std::string cash_book = f.path + "/ZEP509.dbf";
  const std::vector<std::string> before = stored_records(cash_book);
  Station s(f.path, "02");
  compute::Declaration d;
  d.CPF = kCpfB;
  ASSERT_TRUE(load_declaration(s.ctx, d, {.existing = true}).ok());
  WorkArea& cash = s.engine.area(number(Table::kPra5));
  ASSERT_TRUE(cash.go_to(3).is_ok());
  ASSERT_TRUE(cash.put("VALOR", Value{999.0}).is_ok());
  for (int day : {30, 31}) {
    ASSERT_TRUE(cash.append_blank().is_ok());
    ASSERT_TRUE(cash.put("DT_LC", Value{runtime::Date::from_ymd(2007, 12, day)}).is_ok());
    ASSERT_TRUE(cash.put("VALOR", Value{double(day)}).is_ok());
  }
  int appended = 0;
  ASSERT_TRUE(save_declaration(s.ctx, d, [&](SaveStep step, int) { appended += step == SaveStep::kRecordAppended; }).ok());
  EXPECT_EQ(appended, 2);
  const std::vector<std::string> after = stored_records(cash_book);
  ASSERT_EQ(after.size(), before.size() + 2);
  int rewritten = 0;
  for (std::size_t n = 0; n < before.size(); ++n) rewritten += before[n] != after[n];
  EXPECT_EQ(rewritten, 1);
  EXPECT_EQ(picture_of(f.path)["ZEP509"].size(), 4u + 2u + 5u + 2u);
  // Saved again as it stands (the new entries now stored before the others
  // in date order, still last in the list): nothing to write, no journal.
  int steps = 0;
  ASSERT_TRUE(save_declaration(s.ctx, d, [&](SaveStep, int) { ++steps; }).ok());
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(stored_records(cash_book), after);
}

// Where the records' order is the data (the n-th property is property n,
// notes are read line after line), a save keeps the list's order: a first
// line removed and a line added leave the others in their places, blank
// lines among them.
TEST(Storage, ListsInRecordOrderKeepTheirOrder) {
  Folder f;
  seed(f.path);
  Station s(f.path, "02");
  const std::vector<std::pair<Table, const char*>> lists = {{Table::kPra2, "I2_01"}, {Table::kPra6, "OBSERV"}};
  compute::Declaration d;
  d.CPF = kCpfB;
  const auto lines = [&](Table t, const char* field) {
    std::vector<std::string> out;
    WorkArea& a = s.engine.area(number(t));
    EXPECT_TRUE(each_record(a, [&] {
      out.push_back(std::get<std::string>(*a.get(field)).substr(0, 2));
      return Status::ok();
    }).is_ok());
    return out;
  };
  const auto append = [&](Table t, const char* field, const std::string& text) {
    WorkArea& a = s.engine.area(number(t));
    ASSERT_TRUE(a.append_blank().is_ok());
    ASSERT_TRUE(a.put("CPF", Value{kCpfB}).is_ok());
    ASSERT_TRUE(a.put(field, Value{text}).is_ok());
  };
  ASSERT_TRUE(load_declaration(s.ctx, d, {.existing = true}).ok());
  for (const auto& [t, field] : lists) {
    ASSERT_TRUE(s.engine.area(number(t)).zap().is_ok());
    for (const char* text : {"", "L1", "", "L2"}) append(t, field, text);
  }
  ASSERT_TRUE(save_declaration(s.ctx, d).ok());
  ASSERT_TRUE(load_declaration(s.ctx, d, {.existing = true}).ok());
  for (const auto& [t, field] : lists) {
    WorkArea& a = s.engine.area(number(t));
    ASSERT_TRUE(a.go_top().is_ok());
    ASSERT_TRUE(a.delete_record().is_ok());
    append(t, field, "L3");
  }
  ASSERT_TRUE(save_declaration(s.ctx, d).ok());
  ASSERT_TRUE(load_declaration(s.ctx, d, {.existing = true}).ok());
  for (const auto& [t, field] : lists)
    EXPECT_EQ(lines(t, field), (std::vector<std::string>{"L1", "  ", "L2", "L3"})) << field;
}

// A save while the cash book shows only its receipts still stores every
// entry and sums both kinds.
TEST(Storage, SaveIgnoresTheFilterOfAList) {
  Folder f;
  seed(f.path);
  Station s(f.path, "02");
  compute::Declaration d;
  d.CPF = kCpfB;
  ASSERT_TRUE(load_declaration(s.ctx, d, {.existing = true}).ok());
  d.SO_TOTAL = false;
  s.engine.area(number(Table::kPra5)).set_filter([](WorkArea& a) {
    return std::get<std::string>(*a.get("TIPOCR")) == "C";
  });
  ASSERT_TRUE(save_declaration(s.ctx, d).ok());
  EXPECT_EQ(d.I4_01, Decimal::from_int(21 + 22 + 24));
  EXPECT_EQ(d.I4_02, Decimal::from_int(20 + 23));
  EXPECT_EQ(picture_of(f.path)["ZEP509"].size(), 4u + 2u + 5u);
}

// A save of the Brazil declaration writes only the Brazil group of the
// register: what another workstation saved for abroad, IMPRE and CONV stay.
TEST(Storage, RegisterRowKeepsTheOtherLocationsSave) {
  Folder f;
  seed(f.path);
  Station brazil(f.path, "02");
  compute::Declaration d;
  d.CPF = kCpfA;
  ASSERT_TRUE(load_declaration(brazil.ctx, d, {.existing = true}).ok());
  {  // meanwhile, another workstation writes the row
    Station other(f.path, "03");
    ASSERT_TRUE(register_has(other.ctx, kCpfA).is_ok());
    WorkArea& reg = other.engine.area(9);
    ASSERT_TRUE(*reg.lock_record());
    ASSERT_TRUE(reg.put("TRIB_EX", Value{777.0}).is_ok());
    ASSERT_TRUE(reg.put("IMPRE", Value{std::string("S")}).is_ok());
    ASSERT_TRUE(reg.put("CONV", Value{1.0}).is_ok());
    ASSERT_TRUE(reg.unlock().is_ok());
  }
  ASSERT_TRUE(fill_scratch(brazil.ctx, Edit{kCpfA}).ok());
  ASSERT_TRUE(save_declaration(brazil.ctx, d).ok());
  Station check(f.path, "04");
  ASSERT_TRUE(*register_has(check.ctx, kCpfA));
  WorkArea& reg = check.engine.area(9);
  EXPECT_EQ(std::get<double>(*reg.get("TRIB_EX")), 777.0);
  EXPECT_EQ(std::get<std::string>(*reg.get("IMPRE")), "S");
  EXPECT_EQ(std::get<double>(*reg.get("CONV")), 1.0);
}

// Nothing is written while another workstation holds the register row (for
// a new taxpayer: the register, so the row could not be added) or a
// declaration table; the save says which, and no journal is left.
TEST(Storage, HeldRowOrTableStopsTheSaveBeforeAnyWrite) {
  Folder f;
  seed(f.path);
  const Picture before = picture_of(f.path);
  for (const char* what : {"row", "register", "table"}) {
    Station other(f.path, "03");
    if (std::string(what) == "row") {
      ASSERT_TRUE(*register_has(other.ctx, kCpfB));
      ASSERT_TRUE(*other.engine.area(9).lock_record());
    } else if (std::string(what) == "register") {  // a new taxpayer's row cannot be added
      ASSERT_TRUE(*register_has(other.ctx, kCpfB));
      ASSERT_TRUE(*other.engine.area(9).lock_file());
    } else {
      ASSERT_TRUE(open_layout(other.ctx, layout_of(Table::kZep409), false));
      ASSERT_TRUE(*other.engine.area(4).lock_file());  // deleting a taxpayer's debts, say
    }
    Station s(f.path, "02");
    const std::string cpf = std::string(what) == "register" ? "39053344705" : kCpfB;
    StorageResult r = edit_and_save(s.ctx, Edit{cpf, " ", 9, 1, "OUTRO", 8});
    EXPECT_EQ(r.outcome, StorageOutcome::kHeld) << what;
    EXPECT_EQ(r.table, std::string(what) == "table" ? "ZEP409" : "ZEP909") << what;
    EXPECT_EQ(picture_of(f.path), before) << what;
    const std::string journal = journal_path(f.path + "/", "02");
    EXPECT_TRUE(!fs::exists(journal) || fs::file_size(journal) == 0) << what;
  }
}

// A second program with this terminal number would share the scratch
// tables: it is told so and touches nothing.
TEST(Storage, SameTerminalTwiceIsRefused) {
  Folder f;
  seed(f.path);
  Station first(f.path, "05");
  ASSERT_TRUE(open_scratch_tables(first.ctx).ok());
  Station second(f.path, "05");
  compute::Declaration d;
  d.CPF = kCpfA;
  StorageResult r = load_declaration(second.ctx, d, {.existing = true});
  EXPECT_EQ(r.outcome, StorageOutcome::kHeld);
  EXPECT_EQ(r.table, "PRA_105");
  EXPECT_EQ(open_scratch_tables(second.ctx).outcome, StorageOutcome::kHeld);
}

// The process stops (as a crash or a kill would) at every step of a save in
// turn; whatever the step, the next start finds every declaration whole:
// as before the save or as after it, never a mix, and the others untouched.
class StoppedSave : public ::testing::TestWithParam<Edit> {};

TEST_P(StoppedSave, LeavesEachDeclarationWhole) {
  Folder base;
  seed(base.path);
  const Edit change = GetParam();
  const Picture before = picture_of(base.path);
  Folder done;
  copy_of(base.path, done.path);
  {
    Station s(done.path, "02");
    ASSERT_TRUE(edit_and_save(s.ctx, change).ok());
  }
  const Picture after = picture_of(done.path);
  ASSERT_NE(before, after);

  int stops_at = 0;
  bool completed = false;
  int saw_before = 0, saw_after = 0;
  for (; !completed && stops_at < 200; ++stops_at) {
    Folder run;
    copy_of(base.path, run.path);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Station s(run.path, "02");
      int step = 0;
      StorageResult r = edit_and_save(s.ctx, change, [&](SaveStep, int) {
        if (step++ == stops_at) ::_exit(10);
      });
      ::_exit(r.ok() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 1) << "the save failed at step " << stops_at;
    completed = WEXITSTATUS(status) == 0;
    {  // the next start
      Station next(run.path, "02");
      StorageResult r = replay_journals(next.ctx);
      ASSERT_TRUE(r.ok()) << r.why.message();
    }
    const Picture now = picture_of(run.path);
    if (now == before) ++saw_before;
    else if (now == after) ++saw_after;
    else {
      std::string which;
      for (const auto& [table, rows] : now)
        if (rows != before.at(table) && rows != after.at(table)) which += table + " ";
        else which += table + (rows == before.at(table) ? "=before " : "=after ");
      ADD_FAILURE() << "stopped at step " << stops_at << ": a mix of two saves: " << which;
    }
  }
  EXPECT_TRUE(completed);
  EXPECT_GE(saw_after, 10);  // every step after the journal gives the new declaration
  EXPECT_EQ(saw_before, 0);  // the journal is the first step: nothing before it to stop at
}

INSTANTIATE_TEST_SUITE_P(Storage, StoppedSave,
                         ::testing::Values(Edit{kCpfA, " ", 6, 9, "ANA MARIA", 5},   // an existing taxpayer
                                           Edit{"00000000191", "X", 2, 4, "NOVO", 6}));  // a new one

// Another process saves over and over and is killed (SIGKILL) at random
// moments; after each kill the folder holds one save's declarations whole.
TEST(Storage, KilledWhileSavingAtRandomMomentsLosesNothing) {
  Folder f;
  seed(f.path);
  const Edit a{kCpfA, " ", 3, 11, "ANA A", 1}, b{kCpfA, " ", 8, 22, "ANA B", 2};
  std::vector<Picture> whole{picture_of(f.path)};
  for (const Edit& e : {a, b}) {
    Folder one;
    copy_of(f.path, one.path);
    Station s(one.path, "02");
    ASSERT_TRUE(edit_and_save(s.ctx, e).ok());
    whole.push_back(picture_of(one.path));
  }
  std::mt19937 random(20090430);
  for (int round = 0; round < 12; ++round) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Station s(f.path, "02");
      for (int i = 0;; ++i)
        if (!edit_and_save(s.ctx, i % 2 ? b : a).ok()) ::_exit(1);
    }
    ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(2000, 60000)(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process stopped by itself in round " << round;
    Station next(f.path, "02");
    StorageResult r = replay_journals(next.ctx);
    ASSERT_TRUE(r.ok()) << r.why.message();
    const Picture now = picture_of(f.path);
    EXPECT_TRUE(std::find(whole.begin(), whole.end(), now) != whole.end()) << "round " << round;
  }
}

}  // namespace
}  // namespace zep
