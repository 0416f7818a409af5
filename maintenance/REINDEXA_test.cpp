#include "maintenance/REINDEXA.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/test_context.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"
#include "store/rows.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using runtime::Value;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using runtime::table::WorkArea;

class Reindex : public ::testing::Test {
 protected:
  Reindex() {
    for (const char* f : {"/def", "/tmp", "/a", "/b"}) fs::create_directory(dir + f);
    ctx.folders.NUSU = "07";
    ctx.folders.ROTADEF = dir + "/def";
    ctx.folders.ARQDEF = dir + "/def/";
    ctx.folders.LOCTRAB = dir + "/tmp/";
    ctx.folders.LOCARQ = dir + "/a/";
    // The installation's table of asset codes, which the reopening after
    // the reindexing looks for.
    EXPECT_TRUE(t.engine.create_table(dir + "/def/CODABENS.dbf", field_list(layout_of(Table::kCodabens))).is_ok());
  }
  // `rows` records in table n of `folder`, the first `deleted` of them deleted.
  void fill(const std::string& folder, Table table, int rows, int deleted) {
    const std::string working = ctx.folders.LOCARQ;
    ctx.folders.LOCARQ = folder + "/";
    const int n = number(table);
    ASSERT_TRUE(ABERTURA(ctx, n));
    WorkArea& a = t.engine.area(n);
    for (int i = 0; i < rows; ++i) {
      ASSERT_TRUE(a.append_blank().is_ok());
      ASSERT_TRUE(a.put("CPF", Value{std::string("1234567890") + std::to_string(i % 10)}).is_ok());
      if (i < deleted) {
        ASSERT_TRUE(a.delete_record().is_ok());
      }
    }
    ASSERT_TRUE(t.engine.close_all().is_ok());
    ctx.folders.LOCARQ = working;
  }
  std::uint32_t records(const std::string& file) {
    WorkArea& a = t.engine.area(200);
    EXPECT_TRUE(a.use(file, {}).is_ok()) << file;
    auto n = a.reccount();
    EXPECT_TRUE(a.close().is_ok());
    return n ? *n : 0;
  }
  // This terminal's list of working folders: a, b and a folder that is gone.
  void list_folders() {
    ASSERT_TRUE(ABERTURA(ctx, Table::kDirar));
    WorkArea& list = t.engine.area(number(Table::kDirar));
    ASSERT_TRUE(list.go_top().is_ok());
    ASSERT_TRUE(list.lock_record().is_ok());
    ASSERT_TRUE(list.put("DIRETOR", Value{dir + "/a"}).is_ok());
    for (const std::string& f : {dir + "/gone", dir + "/b"}) {
      ASSERT_TRUE(list.append_blank().is_ok());
      ASSERT_TRUE(list.put("DIRETOR", Value{f}).is_ok());
    }
    ASSERT_TRUE(t.engine.close_all().is_ok());
  }

  test_support::FolderContext t{"zep_reindex"};
  Context& ctx = t.ctx;
  std::string dir = t.folder.path();
};

TEST_F(Reindex, PacksEveryListedFolderAndKeepsTheScratchRecords) {
  fill(dir + "/a", Table::kZep209, 5, 2);
  fill(dir + "/b", Table::kZep409, 4, 1);
  ctx.folders.LOCARQ = dir + "/tmp/";  // the scratch tables' folder, for filling them
  fill(dir + "/tmp", Table::kZep309, 3, 0);
  ctx.folders.LOCARQ = dir + "/a/";
  fs::rename(dir + "/tmp/ZEP309.dbf", dir + "/tmp/PRA_307.dbf");
  fs::rename(dir + "/tmp/ZEP309.cdx", dir + "/tmp/PRA_307.cdx");
  list_folders();
  EXPECT_EQ(listed_working_folders(ctx), (std::vector<std::string>{dir + "/a", dir + "/gone", dir + "/b"}));

  t.then(Key::plain(KeyCode::kEnter));  // Sim
  REINDEXA(ctx);
  EXPECT_EQ(records(dir + "/a/ZEP209.dbf"), 3u);
  EXPECT_EQ(records(dir + "/b/ZEP409.dbf"), 3u);
  EXPECT_TRUE(fs::exists(dir + "/a/ZEP209.cdx"));
  EXPECT_FALSE(fs::exists(dir + "/gone"));
  EXPECT_EQ(records(dir + "/tmp/PRA_307.dbf"), 3u);
  EXPECT_FALSE(fs::exists(dir + "/tmp/PRA_307.cdx"));
  EXPECT_TRUE(t.engine.area(number(Table::kZep909)).used());  // the working folder's register is open again
}

TEST_F(Reindex, NaoChangesNothing) {
  fill(dir + "/a", Table::kZep209, 5, 2);
  list_folders();
  t.then(Key::plain(KeyCode::kRight)).then(Key::plain(KeyCode::kEnter));  // Nao
  REINDEXA(ctx);
  EXPECT_EQ(records(dir + "/a/ZEP209.dbf"), 5u);
}

}  // namespace
}  // namespace zep
