#include "printing/IMPRUR.h"

#include <gtest/gtest.h>

#include <string>

#include "common/test_context.h"
#include "runtime/table/table.h"
#include "shell/startup.h"
#include "store/ROTIRUR.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {
namespace {

using runtime::Value;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using test_support::FolderContext;

// A terminal with its CONFIG row and the option lists of start-up.
struct Selection : FolderContext {
  Selection() {
    ctx.folders.NUSU = "07";
    set_print_lists(ctx);
    EXPECT_TRUE(ABERTURA(ctx, Table::kConfig));
    engine.select(number(Table::kConfig));
    EXPECT_TRUE(append_default_row(ctx, layout_of(Table::kConfig), row_context(ctx)).is_ok());
    EXPECT_TRUE(engine.area(number(Table::kConfig)).unlock().is_ok());
  }
  // The CONFIG row's five choices as the other workstations read them.
  std::string stored() {
    runtime::table::WorkArea& config = engine.area(number(Table::kConfig));
    EXPECT_TRUE(*config.seek(Value{std::string("07")}));
    std::string out;
    for (const char* f : {"AQUEIMP", "AQUEMOD", "AQUEPAG", "AQUECON", "ATVQUAL"})
      out += std::to_string(static_cast<int>(std::get<double>(*config.get(f))));
    return out;
  }
};

TEST(SELITEMIMP, AChoiceIsStoredAndTheCashBookLowersThePages) {
  Selection t;
  t.ctx.printing.AQUEPAG = 3;
  std::string shown;
  std::string corner;
  t.then([&] {
     shown = t.text(5, 49, 16) + "|" + t.row(7);
     corner = t.text(4, 48, 1) + t.text(8, 65, 1);
   }).type("L");
  EXPECT_EQ(SELITEMIMP(t.ctx, 41), test_support::cp("Livro caixa     "));
  EXPECT_EQ(shown.substr(0, 16), "Atividade Rural ");
  EXPECT_EQ(corner, "┌┘");  // the box spans rows 4 to 8, columns 48 to 65
  EXPECT_NE(shown.find("aNotações"), std::string::npos);
  EXPECT_EQ(t.ctx.printing.AQUEIMP, 2);
  EXPECT_EQ(t.ctx.printing.AQUEPAG, 1);  // "Livro caixa" has one page choice
  EXPECT_EQ(t.stored(), "21111");
  // The window is gone: the screen under it is back.
  EXPECT_EQ(t.row(5).find("Atividade"), std::string::npos);
}

TEST(SELITEMIMP, PagesOfTheCashBookOfferOnlyOneSheetAndEscChangesNothing) {
  Selection t;
  t.ctx.printing.AQUEIMP = 2;
  std::string first;
  t.then([&] { first = t.text(5, 49, 11) + "|" + t.text(7, 49, 5); }).then(Key::plain(KeyCode::kEsc));
  EXPECT_EQ(SELITEMIMP(t.ctx, 43), "");
  EXPECT_EQ(first, "Folha única|" + t.text(7, 49, 5));  // one entry, then the frame, then the screen
  EXPECT_EQ(t.stored(), "11111");  // the row as it was written
}

TEST(SELITEMIMP, HotKeysAndArrowsChooseTheTaxpayersAndTheLocation) {
  Selection t;
  t.then(Key::plain(KeyCode::kDown)).then(Key::plain(KeyCode::kEnter));
  EXPECT_EQ(SELITEMIMP(t.ctx, 44), test_support::cp("Vários      "));
  t.type("e");
  EXPECT_EQ(SELITEMIMP(t.ctx, 45), "Ativi. no Exterior");
  EXPECT_EQ(t.stored(), "11122");
}

}  // namespace
}  // namespace zep
