// The lists of pages 1, 5 and 6 as the page loop drives them, abroad.

#include <gtest/gtest.h>

#include "entry/EDITBENS.h"
#include "entry/EDITIMOV.h"
#include "entry/GETRURAL.h"
#include "entry/editors_test_support.h"
#include "entry/page_loop.h"

namespace zep {
namespace {

using namespace test_support;  // NOLINT: the fixture, the keys and the helpers

TEST_F(EditorsTest, PagesOneFiveAndSixEditTheirListsAbroad) {
  ctx.declaration.CTIPOATV = "X";
  decl.ATV_EXTER = "X";
  decl.CPF = ctx.declaration.CPF;
  const auto property = row(12, {{"I2_07", 11.0}, {"I2_04", 100.0}, {"I2_05", 1.0}, {"CODPAIS", std::string("023")},
                                 {"RECEXT", 1000.0}, {"DESEXT", 400.0}});
  PageLoopServices services;
  services.save_now = [] { return true; };
  services.page_left = [] {};
  PageTools tools;
  tools.lists = &lists;
  PageLoopState state;
  PageLoop loop(ctx, decl, services, tools, state);
  page.declaration_key = [&loop](const Key& k, std::string_view field) { return loop.list_key(k, field); };
  PropertiesList properties(ctx, links);
  LedgerList assets(ctx, links, Ledger::kAssets);
  LedgerList debts(ctx, links, Ledger::kDebts);
  tools.page_lists[1] = &properties;
  tools.page_lists[5] = &assets;
  tools.page_lists[6] = &debts;

  // Page 1: past the name and the status into the list; "Valor US$" 2.
  t.then(kEnter).then(kEnter);
  for (int i = 0; i < 9; ++i) t.then(kRight);
  t.type("2").then(kEnter).then([&] {
    EXPECT_NE(t.text(20, 23, 17).find("300,00"), std::string::npos);
    EXPECT_NE(t.text(21, 63, 17).find("233,62"), std::string::npos);
  });
  // Page 5: an asset in Argentina.
  t.then(Key::function(5));
  t.type("1").then(kEnter).type("Trator").then(kEnter).type("11").then(kEnter);  // Ok on "Terra nua"
  t.type("500").then(kEnter).type("023").then([&] { EXPECT_TRUE(shows("ARGENTINA")); });
  t.then(kEnter);
  // Page 6: a debt; its totals on row 19.
  t.then(Key::plain(KeyCode::kTab));
  t.type("1").then(kEnter).type("Banco").then(kEnter).type("1000").then(kEnter).then([&] {
    EXPECT_NE(t.text(19, 36, 16).find("1.000,00"), std::string::npos);
  });
  t.then(kEsc).then([&] { EXPECT_TRUE(shows(" Termina  a  Declaração ?")); });
  t.then(Key::character('S'));
  EXPECT_EQ(loop.run(), EndChoice::kSave);

  EXPECT_EQ(number(12, property, "OPC20RS"), 233.62);
  EXPECT_EQ(decl.property_totals.NTOTUS, *runtime::Decimal::parse("300"));
  EXPECT_EQ(all(13, "I8_3"), (std::vector<std::string>{"023"}));
  EXPECT_EQ(all(13, "ATV_EXTER"), (std::vector<std::string>{"X"}));
  EXPECT_EQ(all(14, "I9_2"), (std::vector<std::string>{"1000"}));
  EXPECT_EQ(decl.debt_totals.NTOTANT, *runtime::Decimal::parse("1000"));
}

// The declaration command lends GETRURAL the program's pop-up list of a
// field; the assets list opens it for an unknown asset code or country, by
// the field whose list it is (the properties list shares the country check).
TEST_F(EditorsTest, GetruralLendsTheDeclarationsCodeListToTheLists) {
  ctx.declaration.CTIPOATV = "X";
  decl.ATV_EXTER = "X";
  decl.CPF = ctx.declaration.CPF;
  decl.reg.ESTATUS = runtime::Decimal::from_int(2);  // a status STATUS knows: page 1 asks nothing
  make(44, "STATUS", "COD");
  row(44, {{"COD", 2.0}, {"DESCRICAO", std::string("EM ANDAMENTO")}});
  std::vector<std::string> asked;
  PageLoopServices services;
  services.save_now = [] { return true; };
  services.page_left = [] {};
  services.pick_code = [&](std::string_view field) -> std::optional<Value> {
    asked.emplace_back(field);
    if (field == "I8_3") return Value(std::string("586"));
    return Value(12.0);
  };
  t.then(Key::function(5));
  t.type("1").then(kEnter).type("Trator").then(kEnter).type("77");
  t.type("500").then(kEnter).type("999");
  t.then(kEsc).then(Key::character('S'));
  EXPECT_EQ(GETRURAL(ctx, decl, services), EndChoice::kSave);

  EXPECT_EQ(asked, (std::vector<std::string>{"CODIGO", "I8_3"}));
  EXPECT_EQ(all(13, "CODIGO"), (std::vector<std::string>{"12"}));
  EXPECT_EQ(all(13, "I8_3"), (std::vector<std::string>{"586"}));
}

}  // namespace
}  // namespace zep
