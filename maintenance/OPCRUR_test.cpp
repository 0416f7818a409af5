#include "maintenance/OPCRUR.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/test_context.h"
#include "runtime/table/table.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using runtime::Value;
using runtime::table::FieldDesc;
using runtime::table::FieldType;
using runtime::table::OpenOptions;
using runtime::table::WorkArea;

constexpr int kProbe = 200;
const OpenOptions kExclusive{.exclusive = true, .read_only = false, .alias = {}};


class Reorg : public ::testing::Test {
 protected:
  Reorg() {
    fs::create_directory(dir + "/def");
    ctx().folders.ROTADEF = dir + "/def";
    ctx().folders.ARQDEF = dir + "/def/";
    ctx().folders.LOCARQ = dir + "/";
    ctx().folders.NUSU = "01";
  }
  Context& ctx() { return t.ctx; }

  // A table with `rows` records of which the first `deleted` are deleted,
  // and an index file on `key` (none when key is empty).
  void make_table(const std::string& file, int layout_number, int rows, int deleted, const char* key,
                  const std::string& cdx = {}) {
    const TableLayout* layout = find_layout(layout_number);
    ASSERT_NE(layout, nullptr);
    auto fields = field_list(*layout);
    for (auto& f : fields) {
      if (f.type == FieldType::kChar && f.decimals > 0) {  // a wide text: keys must stay short
        f.length = 60;
        f.decimals = 0;
      }
    }
    ASSERT_TRUE(engine.create_table(file, fields).is_ok());
    WorkArea& a = engine.area(kProbe);
    ASSERT_TRUE(a.use(file, kExclusive).is_ok());
    for (int i = 0; i < rows; ++i) {
      ASSERT_TRUE(a.append_blank().is_ok());
      if (i < deleted) {
        ASSERT_TRUE(a.delete_record().is_ok());
      }
    }
    if (key != nullptr) {
      ASSERT_TRUE(a.index_on(key, cdx).is_ok());
    }
    ASSERT_TRUE(a.close().is_ok());
  }

  std::uint32_t count(const std::string& file) {
    WorkArea& a = engine.area(kProbe);
    EXPECT_TRUE(a.use(file, {}).is_ok());
    auto n = a.reccount();
    EXPECT_TRUE(a.close().is_ok());
    return n ? *n : 0;
  }

  test_support::FolderContext t{"zep_reorg"};
  runtime::table::Engine& engine = t.engine;
  std::string dir = t.folder.path();
};

TEST_F(Reorg, PacksEveryDeclarationTableAndRebuildsItsIndexes) {
  make_table(dir + "/ZEP509.dbf", 5, 3, 2, "CPF", dir + "/ZEP509.cdx");  // an old key
  make_table(dir + "/ZEP909.dbf", 9, 2, 1, "CPF", dir + "/ZEP909.cdx");
  EXPECT_TRUE(REORG(ctx(), dir, 3).empty());
  EXPECT_EQ(count(dir + "/ZEP509.dbf"), 1u);
  EXPECT_EQ(count(dir + "/ZEP909.dbf"), 1u);
  for (const char* f : {"ZEP109", "ZEP209", "ZEP309", "ZEP409", "ZEP509", "ZEP609", "ZEP909", "ZEP909B", "ZEP909C"})
    EXPECT_TRUE(fs::exists(dir + "/" + f + ".cdx")) << f;
  // The cash book's index is built again with the date in its key.
  WorkArea& a = engine.area(kProbe);
  ASSERT_TRUE(a.use(dir + "/ZEP509.dbf", {}).is_ok());
  ASSERT_TRUE(a.open_index(dir + "/ZEP509.cdx").is_ok());
  ASSERT_TRUE(a.set_order(1).is_ok());
  EXPECT_EQ(a.order_key(), "CPF+ATV_EXTER+DTOS(DT_LC)");
  ASSERT_TRUE(a.close().is_ok());
  for (int n : {1, 2, 3, 4, 5, 6, 9}) EXPECT_FALSE(engine.area(n).used()) << n;  // mode 3 closes all
}

TEST_F(Reorg, ModeOneLeavesTheRegisterOpenWithItsThreeOrders) {
  EXPECT_TRUE(REORG(ctx(), dir + "/", 1).empty());
  EXPECT_TRUE(engine.area(9).used());
  EXPECT_EQ(engine.area(9).order_count(), 3);
  EXPECT_FALSE(engine.area(5).used());
}

TEST_F(Reorg, ATableInUseElsewhereIsLeftWithItsIndexAndReported) {
  make_table(dir + "/ZEP209.dbf", 2, 3, 1, "CPF+ATV_EXTER", dir + "/ZEP209.cdx");
  WorkArea& holder = engine.area(150);  // another workstation's exclusive use
  ASSERT_TRUE(holder.use(dir + "/ZEP209.dbf", kExclusive).is_ok());
  t.then([&] {
     EXPECT_NE(t.find("ZEP209").first, -1) << t.screen().snapshot();
   }).then(test_support::Key::plain(test_support::KeyCode::kEnter));
  const auto skipped = REORG(ctx(), dir, 3);
  ASSERT_EQ(skipped, std::vector<std::string>{"ZEP209"});
  EXPECT_TRUE(fs::exists(dir + "/ZEP209.cdx"));
  ASSERT_TRUE(holder.close().is_ok());
  EXPECT_EQ(count(dir + "/ZEP209.dbf"), 3u);
}

TEST_F(Reorg, ModeFourPacksTheDefinitionTablesUpToTheFirstMissing) {
  const std::string def = dir + "/def/";
  make_table(def + "AUXABENS.dbf", 22, 2, 1, "CODIGO", def + "AUXABENS.cdx");
  make_table(def + "AUXCAIXA.dbf", 23, 2, 1, "DESCR", def + "AUXCAIXA.cdx");
  make_table(def + "CODABENS.dbf", 21, 3, 1, "CODBEM", def + "CODABENS.cdx");
  make_table(def + "CORES.dbf", 56, 2, 1, "NRO_TERM", def + "CORES.cdx");  // after the missing CODDIVI
  EXPECT_TRUE(REORG(ctx(), dir, 4).empty());
  EXPECT_EQ(count(def + "AUXABENS.dbf"), 1u);
  EXPECT_EQ(count(def + "AUXCAIXA.dbf"), 1u);
  EXPECT_EQ(count(def + "CODABENS.dbf"), 2u);
  EXPECT_FALSE(fs::exists(def + "AUXABENS.cdx"));
  EXPECT_FALSE(fs::exists(def + "CODABENS.cdx"));
  EXPECT_EQ(count(def + "CORES.dbf"), 2u);
  EXPECT_TRUE(fs::exists(def + "CORES.cdx"));
}

}  // namespace
}  // namespace zep
