#pragma once
// What the tests of the properties, assets and debts lists share: terminal
// 07's scratch tables of properties (area 12), assets (13, line order),
// debts (14, line order) and cash book (15), the definitions folder's
// CODABENS (21), AUXABENS (22) and TABPAIS (60) with a few rows, all in one
// temporary folder; the declaration 111.444.777-35 open, and the computation
// reading the scratch tables.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "common/test_context.h"
#include "common/utilities.h"
#include "entry/EDITBENS.h"
#include "entry/EDITIMOV.h"
#include "entry/list_test_support.h"
#include "entry/scratch_lists.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep::test_support {

using runtime::Decimal;

class EditorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.folders.NUSU = "07";
    ctx.declaration.CPF = "11144477735";
    ctx.declaration.CTIPOATV = " ";
    make(12, "PRA_207", "");
    make(13, "PRA_307", "I8_0");
    make(14, "PRA_407", "I9_0");
    make(15, "PRA_507", "cpf");
    make(21, "CODABENS", "CODBEM");
    make(22, "AUXABENS", "DESCRICAO");
    make(60, "TABPAIS", "CODPAIS");
    row(21, {{"CODBEM", 11.0}, {"DESCBENS", std::string("Terra nua")}});
    row(21, {{"CODBEM", 12.0}, {"DESCBENS", std::string("Benfeitorias")}});
    row(21, {{"CODBEM", 15.0}, {"DESCBENS", std::string("Maquinas e equipamentos")}});
    row(60, {{"CODPAIS", std::string("023")}, {"NOMPAIS", std::string("ARGENTINA")}});
    row(60, {{"CODPAIS", std::string("586")}, {"NOMPAIS", std::string("PARAGUAI")}});
    links.decl = &decl;
    links.lists = &lists;
    links.page = &page;
  }
  // The scratch tables (below 20) open exclusively, the definitions
  // folder's shared.
  void make(int number, const char* base, const char* key) { make_table(t, number, base, key, number < 20); }
  // A record with the declaration's key (tables 12 to 15) and these values.
  std::uint32_t row(int number, const std::vector<std::pair<const char*, Value>>& values) {
    WorkArea& a = engine.area(number);
    EXPECT_TRUE(a.append_blank());
    if (number < 20) {
      EXPECT_TRUE(a.put("CPF", Value(ctx.declaration.CPF)));
      EXPECT_TRUE(a.put("ATV_EXTER", Value(ctx.declaration.CTIPOATV)));
    }
    for (const auto& [field, value] : values) EXPECT_TRUE(a.put(field, value)) << field;
    EXPECT_TRUE(a.unlock());
    const std::uint32_t recno = a.recno();
    EXPECT_TRUE(a.go_top());
    return recno;
  }
  double number(int area, std::uint32_t recno, const char* field) {
    WorkArea& a = engine.area(area);
    EXPECT_TRUE(a.go_to(recno));
    return field_number(a, field);
  }
  std::string text(int area, std::uint32_t recno, const char* field) {
    WorkArea& a = engine.area(area);
    EXPECT_TRUE(a.go_to(recno));
    return trim(field_text(a, field));
  }
  // Every record of an area in its order: the values of one field.
  std::vector<std::string> all(int area, const char* field) {
    WorkArea& a = engine.area(area);
    std::vector<std::string> out;
    for (auto s = a.go_top(); s && !a.eof(); s = a.skip(1)) {
      auto v = a.get(field);
      if (v && runtime::is_number(*v)) {
        const double n = std::get<double>(*v);
        char buf[32];
        std::snprintf(buf, sizeof buf, n == static_cast<long long>(n) ? "%.0f" : "%.2f", n);
        out.push_back(buf);
      } else {
        out.push_back(trim(field_text(a, field)));
      }
    }
    return out;
  }
  bool shows(std::string_view utf8) { return t.find(utf8).first != -1; }

  FolderContext t{"zep_editors"};
  std::filesystem::path dir_{t.folder.path()};
  Context& ctx = t.ctx;
  runtime::table::Engine& engine = t.engine;
  compute::Declaration decl;
  ScratchLists lists{engine.area(12), engine.area(14), engine.area(15)};
  ListServices page;
  EditorLinks links;
};

}  // namespace zep::test_support
