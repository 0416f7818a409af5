/*
 * Tests change_cpf, the CPF-change window and the deletion command against a fixture folder
 * holding three taxpayers on workstation "03". Each test starts from the same state: cpf[i] owns
 * the records that whole(i + 1) describes. Scripted keys and checks are queued with t.then and
 * t.type before MUDA_CPF or EXCLUIR runs. The command consumes them in order while it reads the
 * keyboard. The crash test forks a child for each stop point. The parent then runs
 * replay_taxpayer_moves, as the next program to start would.
 */
#include "maintenance/taxpayer_changes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "common/cpf.h"
#include "common/test_context.h"
#include "declaration/taxpayer_test_support.h"
#include "runtime/table/table.h"

namespace zep {
namespace {

using runtime::keys::Key;
using runtime::keys::KeyCode;
using test_support::Counts;
using test_support::FolderContext;
using test_support::kNone;
using test_support::whole;

const Key kEnter = Key::plain(KeyCode::kEnter);
const Key kEsc = Key::plain(KeyCode::kEsc);

// A CPF with its right check digits, from nine digits.
std::string valid_cpf(std::string nine) {
  // cpf_check_digits is handed eleven digits, with two zeros in the check positions. The digits it
  // returns are then appended to the nine given.
  const CheckDigits d = cpf_check_digits(nine + "00");
  return nine + std::to_string(d.first) + std::to_string(d.second);
}

class TaxpayerChangesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.ctx.folders.NUSU = "03";
    t.ctx.folders.ROTATIVID = t.folder.path();
    // Taxpayer i is built with size argument i + 1, so the tests expect counts(cpf[i]) == whole(i
    // + 1). `fresh` is never added and starts with no records.
    for (int i = 0; i < 3; ++i) test_support::add_taxpayer(t, dir(), cpf[i], i + 1, "NAME " + std::to_string(i));
  }
  std::string dir() const { return t.folder.path() + "/"; }
  Counts counts(const std::string& c) { return test_support::taxpayer_counts(t, dir(), c); }

  FolderContext t{"changes"};
  const std::string cpf[3] = {valid_cpf("111111112"), valid_cpf("222222223"), valid_cpf("333333334")};
  const std::string fresh = valid_cpf("444444445");
};

TEST_F(TaxpayerChangesTest, ACpfChangeIsRefusedWhenAnyTableHoldsTheNewCpfOrTheOriginalIsNotRegistered) {
  // An orphan cash-book entry of `fresh`, without a register row.
  {
    const std::string kept = t.ctx.folders.LOCARQ;
    ASSERT_TRUE(open_layout(t.ctx, layout_of(Table::kZep509), true));
    runtime::table::WorkArea& cash = t.engine.area(5);
    ASSERT_TRUE(cash.append_blank());
    ASSERT_TRUE(cash.put("CPF", runtime::Value{valid_cpf("555555556")}));
    ASSERT_TRUE(t.engine.close_all());
  }
  struct Case {
    std::string old_cpf, new_cpf;
    CpfChangeOutcome outcome;
  };
  // The last case gives the same CPF twice: kDone, and nothing changes. After every case the loop
  // checks that all three taxpayers are still whole.
  const Case cases[] = {
      {cpf[0], cpf[1], CpfChangeOutcome::kNewExists},
      {cpf[0], valid_cpf("555555556"), CpfChangeOutcome::kNewExists},
      {fresh, valid_cpf("666666667"), CpfChangeOutcome::kOldMissing},
      {cpf[0], cpf[0], CpfChangeOutcome::kDone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old_cpf + " -> " + c.new_cpf);
    EXPECT_EQ(change_cpf(t.ctx, dir(), c.old_cpf, c.new_cpf).outcome, c.outcome);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(counts(cpf[i]), whole(i + 1));
  }
}

TEST_F(TaxpayerChangesTest, ACpfChangeStoppedAtAnyStepLeavesTheTaxpayerWholeUnderOneCpf) {
  // Round `stop` makes the probe kill the child with code 10 at its stop-th step. _exit leaves the
  // child without running the parent's destructors. A child that reaches the end exits 0, so the
  // loop ends once `stop` passes the number of steps.
  for (int stop = 0;; ++stop) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int step = 0;
      const CpfChangeResult r = change_cpf(t.ctx, dir(), cpf[1], fresh, [&](MoveStep, std::size_t) {
        if (step++ == stop) ::_exit(10);
      });
      ::_exit(r.outcome == CpfChangeOutcome::kDone ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    // Any other code means change_cpf refused or failed outright, which never happens for a free
    // new CPF.
    ASSERT_TRUE(code == 0 || code == 10);
    // The replay must finish or undo the cut change, so the taxpayer ends wholly under cpf[1] or
    // wholly under `fresh`.
    ASSERT_TRUE(replay_taxpayer_moves(t.ctx, dir()).ok());
    const Counts before = counts(cpf[1]), after = counts(fresh);
    EXPECT_TRUE((before == whole(2) && after == kNone) || (before == kNone && after == whole(2))) << "stop " << stop;
    if (code == 0) break;
    // When the replay finished the change, it is reverted so that the next round again renames
    // cpf[1].
    if (before == kNone) {
      ASSERT_EQ(change_cpf(t.ctx, dir(), fresh, cpf[1]).outcome, CpfChangeOutcome::kDone);
    }
  }
}

TEST_F(TaxpayerChangesTest, TheCpfChangeWindowRenumbersEveryTableAndRefusesATakenCpf) {
  bool refused = false, window = false;
  // The first pair, cpf[0] to cpf[1], is refused because cpf[1] is taken. Enter dismisses the
  // message, cpf[0] to `fresh` then succeeds, and Esc leaves the window.
  t.then([&] { window = t.row(10).find("CPF  Original") != std::string::npos && t.row(13).find("Novo  CPF") != std::string::npos; });
  t.type(cpf[0]).type(cpf[1]).then([&] { refused = t.find("CPF novo já existente. Não é possível a troca").first >= 0; });
  t.then(kEnter).type(cpf[0]).type(fresh).then(kEsc);
  MUDA_CPF(t.ctx);
  EXPECT_TRUE(window);
  EXPECT_TRUE(refused);
  EXPECT_EQ(counts(cpf[0]), kNone);
  EXPECT_EQ(counts(fresh), whole(1));
  EXPECT_EQ(counts(cpf[1]), whole(2));
}

TEST_F(TaxpayerChangesTest, DeletionClearsEveryMarkThenDeletesTheTaxpayersMarkedInTheList) {
  bool asked = false;
  // The third taxpayer's old mark goes; the list marks the first two.
  t.then(Key::character('S')).then(Key::character('S')).then(kEsc);  // a typed mark moves down
  // Two taxpayers are marked in the list, so the confirmation counts 2. The final 'S' confirms.
  t.then([&] { asked = t.find("Confirma a Exclusão de 2 contribuintes (S/N)?").first >= 0; }).then(Key::character('S'));
  EXCLUIR(t.ctx);
  EXPECT_TRUE(asked);
  EXPECT_EQ(counts(cpf[0]), kNone);
  EXPECT_EQ(counts(cpf[1]), kNone);
  EXPECT_EQ(counts(cpf[2]), whole(3));
  runtime::table::WorkArea& reg = t.engine.area(9);
  ASSERT_TRUE(reg.used());
  // Only the third taxpayer's row is left after the pack.
  EXPECT_EQ(*reg.reccount(), 1U) << "the register is packed";
  // The current declaration's CPF is left as eleven blanks.
  EXPECT_EQ(t.ctx.declaration.CPF, std::string(11, ' '));
}

}  // namespace
}  // namespace zep
