#pragma once
// What the list editor's tests share: a temporary folder with the scratch
// tables of terminal 07, a Context over the headless back-end, the keys, and
// the making of a table from its layout.

#include <gtest/gtest.h>

#include <filesystem>

#include "common/test_context.h"
#include "common/utilities.h"
#include "common/windows.h"
#include "entry/EDITRUR.h"
#include "runtime/table/internal/posix_files.h"
#include "runtime/table/table.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep::test_support {

using runtime::Date;
using runtime::Value;
using runtime::table::WorkArea;

const Key kEnter = Key::plain(KeyCode::kEnter);
const Key kEsc = Key::plain(KeyCode::kEsc);
const Key kDown = Key::plain(KeyCode::kDown);
const Key kUp = Key::plain(KeyCode::kUp);
const Key kRight = Key::plain(KeyCode::kRight);
const Key kDel = Key::plain(KeyCode::kDel);
const Key kTab = Key::plain(KeyCode::kTab);
const Key kCtrlEnter = Key::plain(KeyCode::kCtrlEnter);
const Key kCtrlPgUp = Key::plain(KeyCode::kCtrlPgUp);

// A table of the layout of table `number`, created in the test's folder as
// `base` and open in its work area (exclusively, as scratch tables are, when
// `exclusive`), in the order of `key` unless it is empty.
inline void make_table(FolderContext& t, int number, const char* base, const char* key, bool exclusive) {
  const std::string path = t.folder / base;
  ASSERT_TRUE(t.engine.create_table(path, field_list(*find_layout(number))));
  WorkArea& a = t.engine.area(number);
  ASSERT_TRUE(a.use(path, {exclusive, false, ""}));
  if (*key) {
    auto order = a.index_on(key, path + ".cdx");
    ASSERT_TRUE(order);
    ASSERT_TRUE(a.set_order(*order));
  }
}

// Terminal 07 with the scratch cash book PRA_507 (area 15, order "cpf"),
// the notes PRA_607 (area 16) and AUXCAIXA (area 23, order DESCR), all in
// one temporary folder; the declaration 111.444.777-35 in Brazil is open.
class EditaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.folders.NUSU = "07";
    ctx.declaration.CPF = "11144477735";
    ctx.declaration.CTIPOATV = " ";
    make(15, "PRA_507", "cpf", true);
    make(16, "PRA_607", "", true);
    make(23, "AUXCAIXA", "DESCR", false);
    engine.select(15);
    services.cash_book_changed = [this](const CashBookChange& change) {
      sums.push_back(change.refill_page);
      changes.push_back(change);
      WorkArea& a = engine.area(15);
      int n = 0;
      for (auto s = a.go_top(); s && !a.eof(); s = a.skip(1)) ++n;
      entries_seen = n;
    };
  }
  // Every table closed and the folder emptied, so that SetUp starts afresh
  // (a test of several cases runs them one after another this way); the
  // folder itself goes with the fixture.
  void TearDown() override {
    (void)engine.close_all();
    for (const auto& f : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(f.path());
  }
  void make(int number, const char* base, const char* key, bool exclusive) {
    make_table(t, number, base, key, exclusive);
  }
  void entry(Date date, const char* descr, double valor, int imo, const char* type) {
    WorkArea& a = engine.area(15);
    ASSERT_TRUE(a.append_blank());
    ASSERT_TRUE(a.put("CPF", Value(ctx.declaration.CPF)));
    ASSERT_TRUE(a.put("ATV_EXTER", Value(ctx.declaration.CTIPOATV)));
    ASSERT_TRUE(a.put("DT_LC", Value(date)));
    ASSERT_TRUE(a.put("DESCR", Value(cp(descr))));
    ASSERT_TRUE(a.put("VALOR", Value(valor)));
    ASSERT_TRUE(a.put("NROIMO", Value(double(imo))));
    ASSERT_TRUE(a.put("TIPOCR", Value(std::string(type))));
    ASSERT_TRUE(a.unlock());
    ASSERT_TRUE(a.go_top());
  }
  std::string text(WorkArea& a, const char* field) { return trim(field_text(a, field)); }
  // Data rows of the cash-book window start at screen row 8.
  std::string cash_row(int n) { return t.text(8 + n, 2, 76); }
  ListResult cash_book(char type) {
    EditaOptions o;
    o.cash_type = type;
    return EDITA(ctx, 5, services, o);
  }
  static Date d(int m, int day) { return Date::from_ymd(2008, m, day); }

  FolderContext t{"zep_editrur"};
  std::filesystem::path dir_{t.folder.path()};
  Context& ctx = t.ctx;
  runtime::table::Engine& engine = t.engine;
  ListServices services;
  std::vector<bool> sums;
  std::vector<CashBookChange> changes;
  int entries_seen = -1;
};

}  // namespace zep::test_support
