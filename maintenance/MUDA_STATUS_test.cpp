#include "maintenance/MUDA_STATUS.h"

#include <gtest/gtest.h>

#include <string>

#include "common/test_context.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"
#include "store/rows.h"

namespace zep {
namespace {

using runtime::Value;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using runtime::table::WorkArea;

class StatusCommand : public ::testing::Test {
 protected:
  void make_status_table() {
    const std::string file = t.folder / "STATUS.dbf";
    ASSERT_TRUE(t.engine.create_table(file, field_list(layout_of(Table::kStatus))).is_ok());
    WorkArea& a = t.engine.area(200);
    ASSERT_TRUE(a.use(file, {.exclusive = true, .read_only = false, .alias = {}}).is_ok());
    for (const auto& [cod, text] : {std::pair{1.0, "Em andamento"}, std::pair{2.0, "Entregue"}}) {
      ASSERT_TRUE(a.append_blank().is_ok());
      ASSERT_TRUE(a.put("COD", Value{cod}).is_ok());
      ASSERT_TRUE(a.put("DESCRICAO", Value{std::string(text)}).is_ok());
    }
    ASSERT_TRUE(a.close().is_ok());
  }
  void add_taxpayer(const char* cpf, const char* name, double status) {
    ASSERT_TRUE(ABERTURA(ctx, Table::kZep909));
    WorkArea& a = t.engine.area(number(Table::kZep909));
    ASSERT_TRUE(a.append_blank().is_ok());
    ASSERT_TRUE(a.put("CPF", Value{std::string(cpf)}).is_ok());
    ASSERT_TRUE(a.put("NOMECONTR", Value{std::string(name)}).is_ok());
    ASSERT_TRUE(a.put("ESTATUS", Value{status}).is_ok());
    ASSERT_TRUE(t.engine.close_all().is_ok());
  }

  test_support::FolderContext t{"zep_status"};
  Context& ctx = t.ctx;
};

// Without the installation's STATUS table "Cadastrar status" says so.
TEST_F(StatusCommand, AMissingStatusTableIsTold) {
  bool told = false;
  t.then(Key::character('c'))
      .then([&] { told = t.find("STATUS.DBF").first >= 0; })
      .then(Key::plain(KeyCode::kEnter))
      .then(Key::plain(KeyCode::kEsc));
  MUDA_STATUS(ctx);
  EXPECT_TRUE(told);
  EXPECT_EQ(t.steps_left(), 0u);
}

// "Alterar situação" lists the taxpayers in status order with the status's
// description; the register is back in CPF order afterwards.
TEST_F(StatusCommand, TheAssignmentListsTheRegisterInStatusOrder) {
  make_status_table();
  add_taxpayer("11111111111", "ZACARIAS", 2);
  add_taxpayer("22222222222", "ABILIO", 1);
  int first = -1, second = -1;
  bool described = false;
  t.then(Key::character('a'))
      .then([&] {
        first = t.find("ABILIO").first;
        second = t.find("ZACARIAS").first;
        described = t.find("Em andamento").first >= 0;
      })
      .then(Key::plain(KeyCode::kEsc))
      .then(Key::plain(KeyCode::kEsc));
  MUDA_STATUS(ctx);
  EXPECT_GT(first, 0);
  EXPECT_GT(second, first);
  EXPECT_TRUE(described);
  EXPECT_EQ(t.engine.area(number(Table::kZep909)).order(), 1);
}

}  // namespace
}  // namespace zep
