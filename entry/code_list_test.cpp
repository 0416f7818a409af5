#include "entry/code_list.h"

#include <gtest/gtest.h>

#include "entry/editor_links.h"
#include "entry/editors_test_support.h"

namespace zep {
namespace {

using namespace test_support;  // NOLINT: the fixture, the keys and the helpers
using runtime::Value;

// Nothing opens the code tables before the first code is looked up (the
// country table is opened by nobody at start-up): the look-up opens the
// table from the definitions folder, and the area selected before stays so.
TEST_F(EditorsTest, CodeTablesNotOpenYetAreOpenedByTheLookUp) {
  struct Case {
    CodeTable table;
    int area;
    Value code;
    const char* text;
  };
  for (const Case& c : {Case{CodeTable::kAssets, 21, Value(12.0), "Benfeitorias"},
                        Case{CodeTable::kCountries, 60, Value(std::string("586")), "PARAGUAI"}}) {
    SCOPED_TRACE(c.text);
    (void)engine.area(c.area).close();
    engine.select(13);
    const CodeLookup found = look_up_code(ctx, c.table, c.code);
    EXPECT_FALSE(found.table_missing);
    EXPECT_EQ(found.text, std::optional<std::string>(c.text));
    EXPECT_TRUE(engine.area(c.area).used());
    EXPECT_EQ(engine.selected(), 13);
  }
}

// The declaration command lends the program's pop-up list: an unknown code
// opens that one, not the lists' own, and its answer (or nothing) goes into
// the cell.
TEST_F(EditorsTest, UnknownCodesOpenTheListLentByTheDeclaration) {
  struct Case {
    CodeTable table;
    Value typed;
    std::optional<Value> picked;
    Value stored;
  };
  std::vector<CodeTable> asked;
  std::optional<Value> answer;
  links.pick = [&](CodeTable table) {
    asked.push_back(table);
    return answer;
  };
  for (const Case& c : {Case{CodeTable::kAssets, Value(77.0), Value(15.0), Value(15.0)},
                        Case{CodeTable::kAssets, Value(77.0), std::nullopt, Value(0.0)},
                        Case{CodeTable::kCountries, Value(std::string("999")), Value(std::string("586")),
                             Value(std::string("586"))},
                        Case{CodeTable::kCountries, Value(std::string("999")), std::nullopt,
                             Value(std::string("   "))}}) {
    asked.clear();
    answer = c.picked;
    Value v = c.typed;
    check_code(ctx, links, c.table, v);
    EXPECT_EQ(asked, std::vector<CodeTable>{c.table});
    EXPECT_EQ(v, c.stored);
    EXPECT_FALSE(shows("Cod.")) << "the lists' own code list stays closed";
  }
}

}  // namespace
}  // namespace zep
