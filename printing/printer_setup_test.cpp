#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/test_context.h"
#include "common/utilities.h"
#include "printing/COMUMIMP.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {
namespace {

using runtime::Value;
using runtime::keys::Key;
using runtime::keys::KeyCode;

struct Model {
  const char* mark;
  const char* name;
  const char* seq0;
  const char* seq1;
};

class PrinterSetup : public ::testing::Test {
 protected:
  PrinterSetup() {
    t.ctx.folders.NUSU = "03";
    t.ctx.system.default_printer = [] { return std::string("Lexmark_E120"); };
  }

  void add_models(const std::vector<Model>& models) {
    ASSERT_TRUE(ABERTURA(t.ctx, Table::kPrints));
    auto& prints = t.engine.area(number(Table::kPrints));
    for (const Model& m : models) {
      ASSERT_TRUE(prints.append_blank().is_ok());
      ASSERT_TRUE(prints.put("CONFIM", Value{std::string(m.mark)}).is_ok());
      ASSERT_TRUE(prints.put("NOMEIMP", Value{std::string(m.name)}).is_ok());
      ASSERT_TRUE(prints.put("SEQ0", Value{std::string(m.seq0)}).is_ok());
      ASSERT_TRUE(prints.put("SEQ1", Value{std::string(m.seq1)}).is_ok());
      ASSERT_TRUE(prints.unlock().is_ok());
    }
  }

  std::vector<std::string> marks() {
    auto& prints = t.engine.area(number(Table::kPrints));
    std::vector<std::string> out;
    for (auto s = prints.go_top(); s && !prints.eof(); s = prints.skip(1)) out.push_back(trim(field_text(prints, "CONFIM")));
    return out;
  }

  std::string terminal_field(const char* field) {
    EXPECT_TRUE(printer_row(t.ctx));
    return trim(field_text(t.engine.area(number(Table::kConfimp)), field));
  }
  double terminal_number(const char* field) {
    EXPECT_TRUE(printer_row(t.ctx));
    return field_number(t.engine.area(number(Table::kConfimp)), field);
  }

  test_support::FolderContext t{"zep_setup"};
};

TEST_F(PrinterSetup, TheFirstMarkedModelIsChosenAndTheOtherMarksCleared) {
  add_models({{"N", "Epson LX", "<018>", "<015>"},
              {"S", "HP Laser", "<###><027>(s10H", "<027>(s16.67H"},
              {"S", "Outra", "<018>", "<015>"}});
  t.then(Key::plain(KeyCode::kEsc));
  ASSERT_TRUE(ESC_IMP(t.ctx));
  EXPECT_EQ(marks(), (std::vector<std::string>{"N", "S", "N"}));
  EXPECT_EQ(trim(t.ctx.printing.NOMEIMP), "HP Laser");
  EXPECT_EQ(t.ctx.printing.TEM_LASER, 1);
  EXPECT_EQ(t.ctx.printing.STRING0, "###\x1b(s10H");
  EXPECT_EQ(terminal_field("NOMEIMP"), "HP Laser");
  EXPECT_EQ(terminal_field("SEQ1"), "<027>(s16.67H");

  // A later choice of a model without "<###>" clears the laser flag; with
  // no mark the first row is marked.
  auto& prints = t.engine.area(number(Table::kPrints));
  ASSERT_TRUE(prints.go_to(2).is_ok());
  ASSERT_TRUE(prints.lock_record().is_ok());
  ASSERT_TRUE(prints.put("CONFIM", Value{std::string("N")}).is_ok());
  ASSERT_TRUE(prints.unlock().is_ok());
  t.then(Key::plain(KeyCode::kEsc));
  ASSERT_TRUE(ESC_IMP(t.ctx));
  EXPECT_EQ(marks(), (std::vector<std::string>{"S", "N", "N"}));
  EXPECT_EQ(trim(t.ctx.printing.NOMEIMP), "Epson LX");
  EXPECT_EQ(t.ctx.printing.TEM_LASER, 0);
  EXPECT_EQ(t.ctx.printing.STRING1, "\x0f");
}

TEST_F(PrinterSetup, AnEmptyModelTableLeavesNameAndSequencesBlank) {
  ASSERT_TRUE(CRIA_SEQ(t.ctx));
  EXPECT_EQ(t.ctx.printing.STRING0, "\x12") << "a new terminal's row";
  t.then(Key::plain(KeyCode::kEsc));
  ASSERT_TRUE(ESC_IMP(t.ctx));
  EXPECT_EQ(trim(t.ctx.printing.NOMEIMP), "");
  EXPECT_EQ(t.ctx.printing.STRING0, "");
  EXPECT_EQ(t.ctx.printing.STRING1, "");
  EXPECT_EQ(terminal_field("SEQ0"), "");
}

TEST_F(PrinterSetup, AModelTypedIntoTheAppendRowOfAnEmptyListBecomesTheModel) {
  // The list starts on its append row: "S", Enter, the name, Esc.
  t.type("S").then(Key::plain(KeyCode::kEnter)).type("NAO DOS").then(Key::plain(KeyCode::kEnter));
  t.then(Key::plain(KeyCode::kEsc));
  ASSERT_TRUE(ESC_IMP(t.ctx));
  EXPECT_EQ(marks(), (std::vector<std::string>{"S"}));
  EXPECT_EQ(trim(t.ctx.printing.NOMEIMP), "NAO DOS");
  EXPECT_EQ(terminal_field("NOMEIMP"), "NAO DOS");
}

TEST_F(PrinterSetup, ThePortWindowChecksItsFieldsAndStoresThePort) {
  ASSERT_TRUE(CRIA_SEQ(t.ctx));
  t.then([&] { EXPECT_NE(t.find("Porta de saída").first, -1); })
      .type("P")
      .then([&] {
        EXPECT_NE(t.find("Nome da Impressora Padrao").first, -1);
        EXPECT_NE(t.find("Lexmark_E120").first, -1);
      })
      .type("X")
      .then([&] { EXPECT_NE(t.find("Digite R de Rede ou L de Local").first, -1); })
      .type("R")
      .then([&] { EXPECT_NE(t.find("na Rede").first, -1); })
      .type("0")
      .type("5")
      .then([&] { EXPECT_NE(t.find("O maior número de porta serial possível é 4").first, -1); })
      .type("0")
      .type("../x")
      .then(Key::plain(KeyCode::kEnter))
      .then([&] { EXPECT_NE(t.find("Use no nome do arquivo").first, -1); })
      .then(Key::plain(KeyCode::kHome))
      .then(Key::ctrl('Y'))
      .type("LISTA")
      .then(Key::plain(KeyCode::kEnter))
      .then(Key::plain(KeyCode::kEsc))
      .then(Key::plain(KeyCode::kEsc));
  CONFIMP(t.ctx);
  EXPECT_EQ(t.steps_left(), 0u);
  EXPECT_EQ(terminal_field("LOCIMPR"), "R");
  EXPECT_EQ(terminal_number("NROLPT"), 0);
  EXPECT_EQ(terminal_number("NROCOM"), 0);
  EXPECT_EQ(terminal_field("SAIDAPR"), "LISTA");
  EXPECT_EQ(t.ctx.printing.SAIDAPR.substr(0, 5), "LISTA");
}

TEST_F(PrinterSetup, TextPrinterOptionsAndCopiesLastForTheRun) {
  t.type("S").type("N");
  text_printer_options(t.ctx);
  EXPECT_EQ(t.ctx.printing.MOSIMP, "S");
  EXPECT_EQ(t.ctx.printing.MOSTEL, "N");
  t.then(Key::plain(KeyCode::kEsc)).then(Key::plain(KeyCode::kEsc));
  text_printer_options(t.ctx);
  EXPECT_EQ(t.ctx.printing.MOSIMP, "N") << "Esc counts as Nao";
  struct Case {
    const char* typed;
    std::string digit;
  };
  for (const Case& c : {Case{"3", "3"}, Case{"0", "1"}}) {
    t.type(c.typed);  // one digit fills the field and ends the prompt
    EXPECT_EQ(ask_copies(t.ctx), c.digit);
    EXPECT_EQ(t.ctx.printing.CVIAS, c.digit);
  }
}

}  // namespace
}  // namespace zep
