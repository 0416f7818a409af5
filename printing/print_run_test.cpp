/*
 * Tests the print run's output path with files in a temporary folder. It covers which file
 * PREP_IMP opens and what close_print_target leaves in it, appending across two opens, refused
 * stems, and a file held by another context. It also covers Esc handling in PAREIMP, READSTREAM's
 * form-feed blanking, and the argument list IMP_TXT passes through the run_program hook, which
 * replaces the real spawn. slurp and spit read and write whole files in binary, so control bytes
 * compare exactly.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_context.h"
#include "printing/COMUMIMP.h"
#include "printing/pdf_test_support.h"

namespace zep {
namespace {

using runtime::keys::Key;
using runtime::keys::KeyCode;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void spit(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

struct FileCase {
  const char* model;
  const char* stem;
  const char* file;     // in the temporary folder
  const char* saidapr;  // afterwards
};

TEST(PREP_IMP, OpensTheFileTheSettingsNameAndTruncatesIt) {
  // A blank stem gives RELATOR.TXT with SAIDAPR untouched, and the text-printer model ignores the
  // stem and rewrites SAIDAPR to NAO-DOS.TXT.
  const FileCase cases[] = {
      {"Epson LX", "        ", "RELATOR.TXT", "        "},
      {"Epson LX", "LISTA   ", "LISTA.TXT", "LISTA   "},
      {"NAO DOS        ", "LISTA   ", "NAO-DOS.TXT", "NAO-DOS.TXT"},
  };
  for (const FileCase& c : cases) {
    test_support::FolderContext t("zep_prep");
    auto& p = t.ctx.printing;
    p.NOMEIMP = c.model;
    p.SAIDAPR = c.stem;
    p.NROLPT = 0;
    p.NROCOM = 0;
    const std::string path = t.folder / c.file;
    // Old bytes are written first to show that the open truncates.
    spit(path, "old bytes of the last run");
    ASSERT_TRUE(PREP_IMP(t.ctx)) << c.file;
    EXPECT_EQ(p.ARQ_IMP, path);
    EXPECT_EQ(p.SAIDAPR, c.saidapr);
    // Row 1, column 2 gives a line break and two blanks before X; the write at row 0 then starts a
    // new page, which shows up as a form feed and a carriage return.
    print_stream(t.ctx).write(1, 2, "X");
    print_stream(t.ctx).write(0, 0, "");
    ASSERT_TRUE(close_print_target(t.ctx));
    EXPECT_EQ(slurp(path), "\r\n  X\f\r") << c.file;
    // Closing also leaves a PDF with the same stem beside the text file.
    EXPECT_TRUE(std::filesystem::exists(t.folder / (std::string(c.file).substr(0, std::string(c.file).size() - 4) + ".pdf")));
    EXPECT_FALSE(p.CAN_IMP);
  }
}

TEST(PREP_IMP, AppendingKeepsTheReportAndThePdfCoversItAll) {
  test_support::FolderContext t("zep_prep");
  auto& p = t.ctx.printing;
  p.NROLPT = p.NROCOM = 0;
  ASSERT_TRUE(PREP_IMP(t.ctx));
  print_stream(t.ctx).write(1, 0, "JANEIRO");
  print_stream(t.ctx).write(0, 0, "");
  ASSERT_TRUE(close_print_target(t.ctx));
  // The second open appends, so the first page's bytes stay and the PDF counts both pages.
  ASSERT_TRUE(PREP_IMP(t.ctx, true));
  print_stream(t.ctx).write(0, 0, "FEVEREIRO");
  ASSERT_TRUE(close_print_target(t.ctx));
  EXPECT_EQ(slurp(t.folder / "RELATOR.TXT"), "\r\nJANEIRO\f\rFEVEREIRO");
  EXPECT_EQ(printing::pdf_page_count(t.folder / "RELATOR.pdf"), 2);
}

TEST(PREP_IMP, AStemThatLeavesTheTemporaryFolderIsRefused) {
  // Each refused stem must show one message, answered by the queued Enter, and must create nothing
  // outside the folder.
  for (const char* stem : {"../x", "a/b", "..", "a\\b"}) {
    test_support::FolderContext t("zep_prep");
    t.ctx.printing.NROLPT = 0;
    t.ctx.printing.NROCOM = 0;
    t.ctx.printing.SAIDAPR = stem;
    t.then(Key::plain(KeyCode::kEnter));
    EXPECT_FALSE(PREP_IMP(t.ctx)) << stem;
    EXPECT_EQ(t.steps_left(), 0u) << "the user was told";
    EXPECT_FALSE(std::filesystem::exists(t.folder.path() + "/../x.TXT"));
  }
  // An empty stem is valid because open_target maps it to RELATOR.
  EXPECT_TRUE(valid_file_stem(""));
  EXPECT_TRUE(valid_file_stem("RELAT-01"));
}

TEST(PREP_IMP, AFileHeldByAnotherRunIsToldAndNotOpened) {
  // The first context keeps its file open while a second context with the same folders tries it,
  // which takes the kLocked path.
  test_support::FolderContext first("zep_prep");
  first.ctx.printing.NROLPT = first.ctx.printing.NROCOM = 0;
  ASSERT_TRUE(PREP_IMP(first.ctx));
  print_stream(first.ctx).write(0, 0, "da primeira");
  test_support::TestContext second;
  second.ctx.folders = first.ctx.folders;
  second.ctx.printing.NROLPT = second.ctx.printing.NROCOM = 0;
  // The step checks the message on screen before Enter dismisses it.
  second.then([&] { EXPECT_NE(second.find("Aguarde o fim dela").first, -1) << second.row(12); }).then(Key::plain(KeyCode::kEnter));
  EXPECT_FALSE(PREP_IMP(second.ctx));
  ASSERT_TRUE(close_print_target(first.ctx));
  // The held file keeps only the first run's text.
  EXPECT_EQ(slurp(first.folder / "RELATOR.TXT"), "da primeira");
}

TEST(PAREIMP, EscAsksAndSimAbandons) {
  struct Case {
    std::vector<Key> keys;
    bool cancelled;
  };
  // Keys other than Esc are drained silently; Esc then S abandons, and Esc then N does not.
  const Case cases[] = {
      {{Key::character('a'), Key::character('b')}, false},
      {{Key::character('a'), Key::plain(KeyCode::kEsc), Key::character('S')}, true},
      {{Key::plain(KeyCode::kEsc), Key::character('N')}, false},
  };
  for (const Case& c : cases) {
    test_support::TestContext t;
    for (const Key& k : c.keys) t.backend.add(k);
    EXPECT_EQ(PAREIMP(t.ctx), c.cancelled);
    EXPECT_EQ(t.ctx.printing.CAN_IMP, c.cancelled);
  }
}

TEST(READSTREAM, BlanksTheFinalFormFeedOnly) {
  struct Case {
    std::string before;
    std::string after;
    bool usable;
  };
  // Only a form feed as the second-last byte is blanked, and an empty file is unusable and
  // unchanged.
  const Case cases[] = {
      {"TEXTO\f\r", "TEXTO \r", true},
      {"TEXTO\r\n", "TEXTO\r\n", true},
      {"\f", "\f", true},  // one byte: nothing before it is read
      {"\f\r", " \r", true},
      {"", "", false},
  };
  for (const Case& c : cases) {
    test_support::FolderContext t("zep_rs");
    const std::string path = t.folder / "NAO-DOS.TXT";
    spit(path, c.before);
    EXPECT_EQ(READSTREAM(t.ctx, path), c.usable);
    EXPECT_EQ(slurp(path), c.after);
  }
  test_support::TestContext t;
  // A file that cannot be opened is unusable.
  EXPECT_FALSE(READSTREAM(t.ctx, "/nonexistent/NAO-DOS.TXT"));
}

TEST(IMP_TXT, HandsTheFileToNodosimpAsAnArgumentList) {
  struct Case {
    const char* mostel;
    const char* mosimp;
    std::vector<std::string> tail;
  };
  const Case cases[] = {
      {"S", "S", {"80", "pre/sel"}},
      {"S", "N", {"80", "pre"}},
      {"N", "S", {"80", "sel"}},
      {"N", "N", {"80"}},
  };
  for (const Case& c : cases) {
    // A folder name with blanks, a semicolon and quotes shows that the path reaches the utility as
    // one argument, with no shell parsing.
    test_support::FolderContext t("zep it; 'x'");
    auto& p = t.ctx.printing;
    p.NOMEIMP = "NAO DOS";
    p.MOSTEL = c.mostel;
    p.MOSIMP = c.mosimp;
    p.ARQ_IMP = t.folder / "NAO-DOS.TXT";
    spit(p.ARQ_IMP, "PAGINA\f\r");
    std::vector<std::string> args;
    // The hook stands in for the spawn and checks the file's bytes at the moment the utility would
    // run.
    t.ctx.system.run_program = [&](const std::vector<std::string>& a) {
      args = a;
      EXPECT_EQ(slurp(a.at(1)), "PAGINA \r") << "the final form feed is gone before the utility runs";
      return 0;
    };
    IMP_TXT(t.ctx);
    ASSERT_GE(args.size(), 3u);
    EXPECT_NE(args[0].find("nodosimp"), std::string::npos);
    EXPECT_EQ(args[1], p.ARQ_IMP) << "one argument, blanks and quotes included";
    EXPECT_EQ(std::vector<std::string>(args.begin() + 2, args.end()), c.tail);
  }
}

TEST(IMP_TXT, AnEmptyFileIsNothingToPrintAndAnotherModelNothingToDo) {
  test_support::FolderContext t("zep_it");
  auto& p = t.ctx.printing;
  p.ARQ_IMP = t.folder / "NAO-DOS.TXT";
  spit(p.ARQ_IMP, "");
  int runs = 0;
  t.ctx.system.run_program = [&](const std::vector<std::string>&) { return ++runs, 0; };
  // Another model without reprint returns before touching the file, so nothing runs and no message
  // is shown.
  p.NOMEIMP = "Epson";
  IMP_TXT(t.ctx);
  EXPECT_EQ(runs, 0);
  p.NOMEIMP = "NAO DOS";
  // In text-printer mode the empty file gives the message, and the utility is not run.
  t.then([&] { EXPECT_NE(t.find("Nada para imprimir!!").first, -1); }).then(Key::plain(KeyCode::kEnter));
  IMP_TXT(t.ctx);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(t.steps_left(), 0u);
}

TEST(Dividers, FollowTheTextPrinterMode) {
  test_support::TestContext t;
  // Trailing blanks are trimmed before the model name is compared.
  t.ctx.printing.NOMEIMP = "NAO DOS   ";
  set_divider_lines(t.ctx);
  EXPECT_EQ(t.ctx.printing.LIN_DIV1, std::string(80, '_'));
  EXPECT_EQ(t.ctx.printing.LIN_DIV2, std::string(135, '_'));
  t.ctx.printing.NOMEIMP = "Epson";
  set_divider_lines(t.ctx);
  EXPECT_EQ(t.ctx.printing.LIN_DIV1, std::string(79, '-'));
  EXPECT_EQ(t.ctx.printing.LIN_DIV2, std::string(132, '-'));
}

}  // namespace
}  // namespace zep
