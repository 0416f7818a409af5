#include "store/wait_ui.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "common/test_context.h"
#include "runtime/table/net.h"
#include "store/ROTIRUR.h"
#include "store/access.h"
#include "runtime/table/table.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using runtime::table::Engine;
using runtime::table::FieldDesc;
using runtime::table::FieldType;
using runtime::table::OpenOptions;
using test_support::TestContext;

TEST(StatusLineWaitUiTest, WritesTheStatusLineCentredOrFromColumnOneAndClearsIt) {
  TestContext t;
  StatusLineWaitUi ui(t.ctx);
  ui.status_centered(test_support::cp("Aguardando arquivo ficar disponível"));
  // 35 characters: from column 40 - 17.5, cut to 22.
  EXPECT_EQ(t.text(24, 22, 35), "Aguardando arquivo ficar disponível");
  EXPECT_EQ(t.text(24, 0, 22), std::string(22, ' '));
  EXPECT_EQ(t.backend.shown().row_utf8(24), t.row(24));  // shown at once

  ui.status_from_col1(test_support::cp("ATENÇAO! Registro não ficou disponível. Dado não será gravado."));
  EXPECT_EQ(t.text(24, 1, 62), "ATENÇAO! Registro não ficou disponível. Dado não será gravado.");
  EXPECT_EQ(t.text(24, 63, 17), std::string(17, ' '));

  ui.clear_status();
  EXPECT_EQ(t.row(24), std::string(80, ' '));
  EXPECT_EQ(t.backend.shown().row_utf8(24), std::string(80, ' '));
}

TEST(StatusLineWaitUiTest, AStepEndsWithAKeyAndUsesItUpOrRunsItsTimeOnTheClock) {
  TestContext t;
  StatusLineWaitUi ui(t.ctx);
  t.backend.add(Key::character('x'));
  const double start = t.clock.seconds();
  EXPECT_EQ(ui.wait_key(500), Key::character('x'));
  EXPECT_EQ(t.clock.seconds(), start);
  EXPECT_EQ(t.backend.pending(), 0u);

  EXPECT_EQ(ui.wait_key(500).code, KeyCode::kNone);
  EXPECT_DOUBLE_EQ(t.clock.seconds(), start + 0.5);
}

// A record another workstation holds for the whole wait: REC_LOCK(5) gives up
// after five seconds and leaves the failure on the status line.
TEST(StatusLineWaitUiTest, ARecordHeldElsewhereEndsTheWaitWithTheFailureMessage) {
  test_support::FolderContext t{"waitui"};
  const std::string table = t.folder / "T.dbf";
  Engine other(runtime::table::posix_files(), t.clock);
  FieldDesc f;
  f.name = "A";
  f.type = FieldType::kChar;
  f.length = 5;
  ASSERT_TRUE(t.engine.create_table(table, {f}).is_ok());
  ASSERT_TRUE(other.area(1).use(table, OpenOptions{}).is_ok());
  ASSERT_TRUE(other.area(1).append_blank().is_ok());  // holds record 1
  ASSERT_TRUE(t.engine.area(1).use(table, OpenOptions{}).is_ok());
  ASSERT_TRUE(t.engine.area(1).go_to(1).is_ok());
  t.engine.select(1);

  const double start = t.clock.seconds();
  EXPECT_FALSE(REC_LOCK(t.ctx, 5));
  EXPECT_DOUBLE_EQ(t.clock.seconds(), start + 5);
  EXPECT_EQ(t.text(24, 1, 62), "ATENÇAO! Registro não ficou disponível. Dado não será gravado.");
  // The reason travels to whoever needs it.
  EXPECT_EQ(lock_record(t.ctx, 0).code(), runtime::StatusCode::kLocked);
}

}  // namespace
}  // namespace zep
