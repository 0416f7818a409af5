/*
 * Exercises transfer_taxpayers, copy_declaration_part and the TRANOME dialog against real table
 * folders. The fixture fills folder A with three taxpayers of different sizes, and a second
 * temporary folder serves as the destination. Each test compares the per-table record counts
 * (Counts) of a CPF in both folders after the call. The dialog test drives TRANOME with a scripted
 * key queue.
 */
#include "maintenance/transfer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/cpf.h"
#include "common/test_context.h"
#include "declaration/taxpayer_test_support.h"
#include "runtime/table/table.h"

namespace zep {
namespace {

using runtime::Value;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using test_support::Counts;
using test_support::FolderContext;
using test_support::kNone;
using test_support::TempFolder;
using test_support::whole;

const Key kEnter = Key::plain(KeyCode::kEnter);
const Key kEsc = Key::plain(KeyCode::kEsc);

// The two check digits are computed from the nine given digits with "00" in the check positions,
// then appended, so each CPF built here carries its own check digits.
std::string valid_cpf(std::string nine) {
  const CheckDigits d = cpf_check_digits(nine + "00");
  return nine + std::to_string(d.first) + std::to_string(d.second);
}

class TransferTest : public ::testing::Test {
 protected:
  // Terminal "03" and the rotating folder point at folder A. Taxpayer i is built with i + 1, so
  // cpf[0], cpf[1] and cpf[2] count whole(1), whole(2) and whole(3) and stay distinguishable after
  // a move.
  void SetUp() override {
    t.ctx.folders.NUSU = "03";
    t.ctx.folders.ROTATIVID = t.folder.path();
    for (int i = 0; i < 3; ++i) test_support::add_taxpayer(t, A(), cpf[i], i + 1, "NAME " + std::to_string(i));
  }
  std::string A() const { return t.folder.path() + "/"; }
  std::string B() const { return other.path() + "/"; }
  Counts counts(const std::string& folder, const std::string& c) { return test_support::taxpayer_counts(t, folder, c); }
  // Scans the register ZEP909 of `folder` shared and read-only in work area 120, and answers the
  // IMPRE field of the last row whose CPF matches, or "" when no row does.
  std::string mark_of(const std::string& folder, const std::string& c) {
    runtime::table::WorkArea& reg = t.engine.area(120);
    EXPECT_TRUE(reg.use(folder + "ZEP909.dbf", {.exclusive = false, .read_only = true, .alias = {}}));
    std::string mark;
    EXPECT_TRUE(each_record(reg, [&] {
      if (std::get<std::string>(*reg.get("CPF")) == c) mark = std::get<std::string>(*reg.get("IMPRE"));
      return runtime::Status::ok();
    }));
    EXPECT_TRUE(reg.close());
    return mark;
  }

  FolderContext t{"transferA"};
  TempFolder other{"transferB"};
  const std::string cpf[3] = {valid_cpf("111111112"), valid_cpf("222222223"), valid_cpf("333333334")};
};

// One report collects all three calls, so kept holds only cpf[2] from the second call. cpf[2] is
// seeded into B as whole(7): without overwrite the move leaves it in both folders and marks A's
// row "N". With overwrite B ends with A's whole(3), replaced rather than added.
TEST_F(TransferTest, CopyKeepsTheOriginMoveEmptiesItAndACpfInBothIsReplacedOrKept) {
  test_support::add_taxpayer(t, B(), cpf[2], 7, "OLD");
  TransferReport report;
  ASSERT_TRUE(transfer_taxpayers(t.ctx, A(), B(), {cpf[0]}, false, false, &report).ok());
  EXPECT_EQ(counts(A(), cpf[0]), whole(1));
  EXPECT_EQ(counts(B(), cpf[0]), whole(1));
  ASSERT_TRUE(transfer_taxpayers(t.ctx, A(), B(), {cpf[1], cpf[2]}, true, false, &report).ok());
  EXPECT_EQ(counts(A(), cpf[1]), kNone);
  EXPECT_EQ(counts(B(), cpf[1]), whole(2));
  EXPECT_EQ(counts(A(), cpf[2]), whole(3)) << "Nao: both folders unchanged for that CPF";
  EXPECT_EQ(counts(B(), cpf[2]), whole(7));
  EXPECT_EQ(mark_of(A(), cpf[2]), "N");
  EXPECT_EQ(report.kept, std::vector<std::string>{cpf[2]});
  ASSERT_TRUE(transfer_taxpayers(t.ctx, A(), B(), {cpf[2]}, true, true, &report).ok());
  EXPECT_EQ(counts(A(), cpf[2]), kNone);
  EXPECT_EQ(counts(B(), cpf[2]), whole(3)) << "Sim: replaced, not doubled";
  EXPECT_EQ(report.done.back(), cpf[2]);
}

// Each case gets a fresh folder with cpf[0] built from 1 and cpf[1] from 2, so no case feeds the
// next. The trace value is part * 10 + overwrite, e.g. 31 for kCashBook with Sim; the source keeps
// whole(1) every time.
TEST_F(TransferTest, APartialCopyReplacesOrKeepsTheTargetsRecordsTableByTable) {
  struct Case {
    CopyPart part;
    bool overwrite;
    Counts target_after;  // cpf[1] had whole(2); cpf[0] gives whole(1)
  };
  const Case cases[] = {
      {CopyPart::kCashBook, false, whole(2)},
      {CopyPart::kCashBook, true, {2, 0, 0, 0, 2, 1, 1}},
      {CopyPart::kWhole, true, {2, 0, 0, 0, 2, 1, 1}},  // the notes stay the target's
      {CopyPart::kProperties, true, whole(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.part) * 10 + c.overwrite);
    TempFolder f{"partial"};
    const std::string dir = f.path() + "/";
    test_support::add_taxpayer(t, dir, cpf[0], 1);
    test_support::add_taxpayer(t, dir, cpf[1], 2);
    EXPECT_EQ(copy_declaration_part(t.ctx, dir, cpf[0], cpf[1], c.part, c.overwrite).outcome, CopyOutcome::kDone);
    EXPECT_EQ(counts(dir, cpf[1]), c.target_after);
    EXPECT_EQ(counts(dir, cpf[0]), whole(1));
  }
  // A target without a register row gives kTargetMissing; copying a CPF onto itself reports kDone
  // and leaves whole(1), not doubled.
  EXPECT_EQ(copy_declaration_part(t.ctx, A(), cpf[0], valid_cpf("999999990"), CopyPart::kWhole, true).outcome,
            CopyOutcome::kTargetMissing);
  EXPECT_EQ(copy_declaration_part(t.ctx, A(), cpf[0], cpf[0], CopyPart::kWhole, true).outcome, CopyOutcome::kDone);
  EXPECT_EQ(counts(A(), cpf[0]), whole(1));
}

// Index 4 of Counts is checked: a source built from 40 holds 41 such records, and the target must
// end with all of them.
TEST_F(TransferTest, ACashBookCopiedWithSimReplacesTheTargetsEntriesWithEveryEntryOfTheSource) {
  TempFolder f{"partial"};
  const std::string dir = f.path() + "/";
  test_support::add_taxpayer(t, dir, cpf[0], 40);
  test_support::add_taxpayer(t, dir, cpf[1], 0);
  ASSERT_EQ(copy_declaration_part(t.ctx, dir, cpf[0], cpf[1], CopyPart::kCashBook, true).outcome, CopyOutcome::kDone);
  EXPECT_EQ(counts(dir, cpf[1])[4], 41) << "40 entries in Brazil and 1 abroad";
}

TEST_F(TransferTest, TheTransferCommandMovesEveryTaxpayerOfTheFolderAndSwitchesToIt) {
  bool asked = false;
  // Keys are queued in the order the dialogs read them; the callback records whether "Muda para a
  // nova Pasta?" is on screen before 'S' answers it.
  t.then(kEnter).type(B()).then(kEnter);                // origin as offered; destination
  t.then(Key::character('T'));                          // Total
  t.then(Key::character('M'));                          // Mover
  t.then(kEnter);                                       // Sim: overwrite
  t.then([&] { asked = t.find("Muda para a nova Pasta?").first >= 0; }).then(Key::character('S'));
  ASSERT_TRUE(TRANOME(t.ctx, 1));
  EXPECT_TRUE(asked);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(counts(A(), cpf[i]), kNone);
    EXPECT_EQ(counts(B(), cpf[i]), whole(i + 1));
  }
  // Answering 'S' switched the working folder to B, and the current declaration is cpf[2], the
  // last of the three.
  EXPECT_EQ(t.ctx.folders.LOCARQ, B());
  EXPECT_EQ(t.ctx.declaration.CPF, cpf[2]);
}

}  // namespace
}  // namespace zep
