#include "common/diagnostics.h"

#include <gtest/gtest.h>

#include "common/messages.h"
#include "common/test_context.h"

namespace zep {
namespace {

using test_support::cp;
using test_support::Key;
using test_support::KeyCode;
using test_support::same_cells;
using test_support::Screen;
using test_support::TestContext;

TEST(CallFrames, NestAndUnwind) {
  TestContext t;
  Context& ctx = t.ctx;
  {
    CallFrame outer(ctx, "CPF_PROMPT", 10, "shell/cpf_prompt.cpp");
    {
      CallFrame inner(ctx, "VAL_CPF", 20, "common/cpf.cpp");
      inner.at(25);
      const auto lines = diagnostic_lines(ctx);
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines[0], "Call =>VAL_CPF(25)   cpf.cpp");
      EXPECT_EQ(lines[1], "Call =>CPF_PROMPT(10)   cpf_prompt.cpp");
      EXPECT_EQ(lines[2].rfind("Call =>", 0), std::string::npos);
    }
    EXPECT_EQ(ctx.diagnostics.calls.size(), 1u);
  }
  EXPECT_TRUE(ctx.diagnostics.calls.empty());
}

TEST(CallFrames, UnwindWhenAnExceptionPassesThrough) {
  TestContext t;
  try {
    CallFrame frame(t.ctx, "MENS", 1, "messages.cpp");
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(t.ctx.diagnostics.calls.empty());
}

// The engine's detail of the failures the user was told about in plain
// words: the last five, oldest first.
TEST(DiagnosticLines, KeepTheLastFiveFailures) {
  TestContext t;
  note_failure(t.ctx, runtime::Status::ok());  // nothing to keep
  for (int i = 1; i <= 7; ++i) note_failure(t.ctx, runtime::Status::io_error("/d/CONFIG.dbf: write " + std::to_string(i)));
  std::vector<std::string> failures;
  for (const auto& l : diagnostic_lines(t.ctx))
    if (l.rfind("    Falha => ", 0) == 0) failures.push_back(l.substr(13));
  const std::vector<std::string> expected = {"/d/CONFIG.dbf: write 3", "/d/CONFIG.dbf: write 4", "/d/CONFIG.dbf: write 5",
                                             "/d/CONFIG.dbf: write 6", "/d/CONFIG.dbf: write 7"};
  EXPECT_EQ(failures, expected);
}

// A write nothing can mend is kept with what it was and why; a success leaves
// nothing.
TEST(DiagnosticLines, KeepAnUnmendedWriteWithItsReason) {
  TestContext t;
  note_unmended(t.ctx, runtime::Status::ok(), "register lock");
  EXPECT_TRUE(t.ctx.diagnostics.failures.empty());
  note_unmended(t.ctx, runtime::Status::io_error("/d/ZEP909.dbf: unlock"), "register lock after a failed save");
  ASSERT_EQ(t.ctx.diagnostics.failures.size(), 1u);
  EXPECT_EQ(t.ctx.diagnostics.failures[0], "unmended: register lock after a failed save: /d/ZEP909.dbf: unlock");
}

TEST(DiagnosticLines, NameTheSettings) {
  TestContext t;
  t.ctx.diagnostics.arguments = {"07"};
  const auto lines = diagnostic_lines(t.ctx);
  auto has = [&](const std::string& start) {
    for (const auto& l : lines)
      if (l.rfind(start, 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(has("       OS => "));
  EXPECT_TRUE(has("SETCANCEL => "));
  EXPECT_TRUE(has(" SETBLINK => "));
  EXPECT_TRUE(has("SETCURSOR => "));
  EXPECT_TRUE(has(" SETCOLOR => N/W+,W/N,N/N,N/N,N/W+"));
  EXPECT_TRUE(has("  Version => "));
  EXPECT_TRUE(has("     Args => 07"));
}

// Ctrl+F12 pressed while a message waits: the list names MENS, closes with
// "&Fechar" and gives back the screen exactly; the message then takes its key.
TEST(Listafuncao, CtrlF12ShowsTheActiveRoutinesAndRestoresTheScreen) {
  TestContext t;
  Context& ctx = t.ctx;
  install_diagnostics(ctx);
  t.paint_background();
  const Screen before = t.screen();
  Screen with_message;
  bool shown = false;
  t.then([&] { with_message = t.screen(); })
      .then(Key::ctrl_function(12))
      .then([&] {
        shown = true;
        EXPECT_GE(t.find(" Informações compilação ").first, 0);
        const auto [row, col] = t.find("Call =>MENS(");
        ASSERT_GE(row, 0);
        EXPECT_NE(t.row(row).find("messages.cpp"), std::string::npos);
        EXPECT_GE(t.find("Fechar").first, row);
        EXPECT_LT(t.find("&").first, 0);
      })
      .then(Key::ctrl_function(12))  // inside the list: not a second list
      .then(Key::plain(KeyCode::kEnter))
      .then([&] { EXPECT_TRUE(same_cells(t.screen(), with_message)); })
      .then(Key::character('x'));
  MENS(ctx, 11, "Erro");
  EXPECT_TRUE(shown);
  EXPECT_EQ(t.steps_left(), 0u);
  EXPECT_TRUE(same_cells(t.screen(), before));
}

}  // namespace
}  // namespace zep
