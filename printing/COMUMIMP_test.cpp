/*
 * Tests MONTASTRG's decoding case by case, then CRIA_SEQ's creation and refresh of the terminal's
 * CONFIMP row (work area 57) under a fake system default printer.
 */
#include "printing/COMUMIMP.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/test_context.h"
#include "runtime/table/table.h"

namespace zep {
namespace {

using runtime::Value;

struct SequenceCase {
  const char* stored;
  std::string decoded;
  int laser;
};

TEST(MONTASTRG, DecodesTheControlSequenceNotation) {
  const SequenceCase cases[] = {
      {"<018>", "\x12", 0},
      {"<027>A",
       "\x1b"
       "A",
       0},
      {"<ESC>E",
       "\x1b"
       "E",
       0},
      {"<esc>(s3B", "\x1b(s3B", 0},
      {"<###><027>&l1O", "###\x1b&l1O", 1},
      {"  texto  ", "texto", 0},
      {"<060>x", "<x", 0},                 // a decoded "<" is not read again
      {"<0x1>", std::string(1, '\0'), 0},  // leading digits only: "0"
      {"<ab>", "<ab>", 0},                 // too short to be a code: stands for itself
      {"", "", 0},
  };
  for (const auto& c : cases) {
    // A fresh context for each case, so the TEM_LASER set by the "<###>" case cannot carry into
    // the next one.
    test_support::TestContext t;
    EXPECT_EQ(MONTASTRG(t.ctx, c.stored), c.decoded) << c.stored;
    EXPECT_EQ(t.ctx.printing.TEM_LASER, c.laser) << c.stored;
  }
}

class PrinterRow : public ::testing::Test {
 protected:
  PrinterRow() {
    ctx().folders.NUSU = "07";
    // The hook reads the member `printer` at each call, so a test changes the system's default
    // printer just by assigning to it.
    ctx().system.default_printer = [this] { return printer; };
  }
  Context& ctx() { return t.ctx; }

  test_support::FolderContext t{"zep_print"};
  runtime::table::Engine& engine = t.engine;
  std::string printer = "Lexmark_E120";
};

TEST_F(PrinterRow, ANewTerminalGetsItsRowAndTheDefaultSequences) {
  ASSERT_TRUE(CRIA_SEQ(ctx()));
  EXPECT_EQ(ctx().printing.STRING0, "\x12");
  EXPECT_EQ(ctx().printing.STRING1, "\x0f");
  EXPECT_EQ(ctx().printing.STRING2,
            "\x1b"
            "A");
  EXPECT_EQ(ctx().printing.STRING3, "\x0e");
  EXPECT_EQ(ctx().printing.STRING4, "\x14");
  EXPECT_EQ(ctx().printing.TEM_LASER, 0);
  EXPECT_EQ(ctx().printing.NOMEREDE, "Lexmark_E120");
  auto& area = engine.area(57);
  ASSERT_TRUE(area.used());
  auto name = area.get("NOMEREDE");
  ASSERT_TRUE(name.is_ok());
  // The stored field is padded, so only the first 12 characters, the printer name's length, are
  // compared. A record count of 1 shows the row was appended once.
  EXPECT_EQ(std::get<std::string>(*name).substr(0, 12), "Lexmark_E120");
  EXPECT_EQ(*area.reccount(), 1u);
}

TEST_F(PrinterRow, TheRowFollowsTheSystemsDefaultPrinterAndALaserModel) {
  ASSERT_TRUE(CRIA_SEQ(ctx()));
  auto& area = engine.area(57);
  ASSERT_TRUE(area.lock_record().is_ok());
  ASSERT_TRUE(area.put("SEQ0", Value{std::string("<###><ESC>E")}).is_ok());
  ASSERT_TRUE(area.put("SEQ3", Value{std::string("<027>W1")}).is_ok());
  ASSERT_TRUE(area.unlock().is_ok());
  // SEQ3 has no "//", so STRING4 ends empty. The blank default printer is written into the
  // existing row, and the count stays 1: no second row is appended.
  printer = "";  // no default printer any more
  ASSERT_TRUE(CRIA_SEQ(ctx()));
  EXPECT_EQ(ctx().printing.STRING0,
            "###\x1b"
            "E");
  EXPECT_EQ(ctx().printing.TEM_LASER, 1);
  EXPECT_EQ(ctx().printing.STRING3, "\x1bW1");
  EXPECT_EQ(ctx().printing.STRING4, "");
  EXPECT_EQ(ctx().printing.NOMEREDE, "");
  auto name = engine.area(57).get("NOMEREDE");
  ASSERT_TRUE(name.is_ok());
  EXPECT_EQ(std::get<std::string>(*name).find_first_not_of(' '), std::string::npos);
  EXPECT_EQ(*engine.area(57).reccount(), 1u);
  // The laser flag is reset by every rebuild.
  ASSERT_TRUE(area.lock_record().is_ok());
  ASSERT_TRUE(area.put("SEQ0", Value{std::string("<018>")}).is_ok());
  ASSERT_TRUE(area.unlock().is_ok());
  ASSERT_TRUE(CRIA_SEQ(ctx()));
  EXPECT_EQ(ctx().printing.TEM_LASER, 0);
}

}  // namespace
}  // namespace zep
