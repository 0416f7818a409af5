/*
 * Tests that a whole-taxpayer change between two temporary folders is all or nothing. A move holds
 * both folders, builds the destination states from the origin's records, puts the removals after
 * them, and commits them; the checks count a CPF's records table by table. The crash tests fork a
 * child that moves taxpayers and stop it at a chosen probe step or kill it at a random moment.
 * They then replay from both folders, in alternating order, and require each taxpayer whole in
 * exactly one folder and no marker left behind.
 */
#include "declaration/taxpayer_moves.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/test_context.h"
#include "declaration/taxpayer_test_support.h"
#include "declaration/storage.h"
#include "runtime/table/table.h"
#include "store/access.h"
#include "store/tables.h"

namespace zep {
namespace {

using runtime::Value;
using runtime::table::WorkArea;
using test_support::TempFolder;
using test_support::TestContext;

// Adding n to 10000000000 keeps 11 digits for small n; for example, n = 1 gives "10000000001".
std::string cpf_of(int n) {
  std::string s = std::to_string(10000000000LL + n);
  return s.substr(0, 11);
}

using test_support::Counts;
using test_support::kNone;
using test_support::whole;

class TaxpayerMovesTest : public ::testing::Test {
 protected:
  // Terminal "03" names the files MUDA03.jnl and MUDA03.ref, and every context folder points at A,
  // so B is reached only through the folder list of a change.
  void SetUp() override {
    t.ctx.folders.NUSU = "03";
    t.ctx.folders.ARQDEF = a.path() + "/";
    t.ctx.folders.LOCTRAB = a.path() + "/";
    t.ctx.folders.LOCARQ = a.path() + "/";
  }
  void TearDown() override { ASSERT_TRUE(t.engine.close_all()); }

  std::string A() const { return a.path() + "/"; }
  std::string B() const { return b.path() + "/"; }

  void add(const std::string& folder, int n, int entries) { test_support::add_taxpayer(t, folder, cpf_of(n), entries); }
  Counts counts(const std::string& folder, const std::string& cpf) { return test_support::taxpayer_counts(t, folder, cpf); }

  // Moves the taxpayers from one folder to the other in one change.
  MoveResult move(const std::string& from, const std::string& to, const std::vector<int>& who,
                  const MoveProbe& probe = {}) {
    HeldFolders held;
    // Folder 0 is the origin and folder 1 the destination; a kHeld or kFailed from hold is
    // returned before any state is built.
    if (MoveResult r = held.hold(t.ctx, {from, to}); !r.ok()) return r;
    std::vector<TaxpayerState> states;
    for (int n : who) {
      runtime::Result<TaxpayerTables> records = read_taxpayer(held, 0, cpf_of(n));
      EXPECT_TRUE(records);
      states.push_back(state_of(1, cpf_of(n), *records));
    }
    // The removals come after every destination state, so the commit writes the new place before
    // it empties the old one.
    for (int n : who) states.push_back(removal(0, cpf_of(n)));
    return commit_states(t.ctx, held, states, probe);
  }

  TempFolder a{"movesA"};
  TempFolder b{"movesB"};
  TestContext t;
};

// CPF 1 moves, while CPF 2 beside it in A and CPF 3 already in B must stay untouched.
TEST_F(TaxpayerMovesTest, AMoveWritesEveryTableOfTheDestinationAndEmptiesTheOrigin) {
  add(A(), 1, 3);
  add(A(), 2, 1);
  add(B(), 3, 2);
  ASSERT_TRUE(move(A(), B(), {1}).ok());
  EXPECT_EQ(counts(A(), cpf_of(1)), kNone);
  EXPECT_EQ(counts(B(), cpf_of(1)), whole(3));
  EXPECT_EQ(counts(A(), cpf_of(2)), whole(1));
  EXPECT_EQ(counts(B(), cpf_of(3)), whole(2));
  // After a commit the journal stays in the first folder, emptied to zero bytes rather than
  // deleted.
  EXPECT_EQ(std::filesystem::file_size(a / "MUDA03.jnl"), 0U);
  EXPECT_FALSE(std::filesystem::exists(b / "MUDA03.ref"));
}

TEST_F(TaxpayerMovesTest, ATableHeldElsewhereStopsTheChangeWithNothingWritten) {
  add(A(), 1, 1);
  runtime::table::Engine other{runtime::table::posix_files(), t.clock};
  add(B(), 2, 1);
  // A shared open from a second engine is enough to make the exclusive hold of ZEP509 fail.
  ASSERT_TRUE(other.area(1).use(b / "ZEP509.dbf", {.exclusive = false, .read_only = false, .alias = {}}));
  const MoveResult r = move(A(), B(), {1});
  EXPECT_EQ(r.outcome, MoveOutcome::kHeld);
  EXPECT_NE(r.table.find("ZEP509"), std::string::npos);
  // The other engine lets go before the counts, which open the tables themselves.
  ASSERT_TRUE(other.close_all());
  EXPECT_EQ(counts(A(), cpf_of(1)), whole(1));
  EXPECT_EQ(counts(B(), cpf_of(1)), kNone);
}

// The process stops at every step of a move; the next program to start in
// either folder finds each taxpayer whole in exactly one of them.
TEST_F(TaxpayerMovesTest, AMoveStoppedAtAnyStepIsFinishedFromEitherFolder) {
  add(A(), 1, 2);
  add(A(), 2, 3);
  // stop counts probe calls: the child dies at call number stop, and once stop passes the last
  // call the move ends with code 0 and the loop finishes.
  for (int stop = 0;; ++stop) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int step = 0;
      const MoveResult r = move(A(), B(), {1, 2}, [&](MoveStep, std::size_t) {
        // _exit skips every destructor, so the tables and the journal's lock go only with the
        // process, as in a crash.
        if (step++ == stop) ::_exit(10);
      });
      ::_exit(r.ok() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    ASSERT_TRUE(code == 0 || code == 10) << "stop " << stop;
    // Half the time the destination's start finds the change first.
    const std::string first = stop % 2 ? B() : A(), second = stop % 2 ? A() : B();
    ASSERT_TRUE(replay_taxpayer_moves(t.ctx, first).ok());
    ASSERT_TRUE(replay_taxpayer_moves(t.ctx, second).ok());
    for (int n : {1, 2}) {
      const Counts in_a = counts(A(), cpf_of(n)), in_b = counts(B(), cpf_of(n));
      const Counts all = whole(n == 1 ? 2 : 3);
      EXPECT_TRUE((in_a == all && in_b == kNone) || (in_a == kNone && in_b == all)) << "stop " << stop << " cpf " << n;
    }
    // Whatever step was reached, both replays together must remove the marker in B.
    EXPECT_FALSE(std::filesystem::exists(b / "MUDA03.ref")) << "stop " << stop;
    if (code == 0) break;
    // Back to the start for the next stop.
    if (counts(A(), cpf_of(1)) == kNone) {
      ASSERT_TRUE(move(B(), A(), {1, 2}).ok());
    }
  }
}

// Moves back and forth in another process, killed at random moments.
TEST_F(TaxpayerMovesTest, KilledAtRandomMomentsEveryTaxpayerIsWholeInOnePlace) {
  // Taxpayers 1 to 4 get 5, 10, 15 and 20 entries; the fixed seed makes the kill times repeat from
  // run to run.
  for (int n = 1; n <= 4; ++n) add(A(), n, n * 5);
  std::mt19937 random(23);
  for (int run = 0; run < 12; ++run) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child never returns: even passes move A to B, odd passes B to A, and a failed move
      // exits with 1.
      for (int i = 0;; ++i) {
        const bool there = i % 2 == 0;
        if (!move(there ? A() : B(), there ? B() : A(), {1, 2, 3, 4}).ok()) ::_exit(1);
      }
    }
    ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(1000, 60000)(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // An exit instead of a signal means some move failed inside the child.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the mover stopped by itself";
    ASSERT_TRUE(replay_taxpayer_moves(t.ctx, run % 2 ? A() : B()).ok());
    ASSERT_TRUE(replay_taxpayer_moves(t.ctx, run % 2 ? B() : A()).ok());
    bool in_a = false;
    for (int n = 1; n <= 4; ++n) {
      const Counts ca = counts(A(), cpf_of(n)), cb = counts(B(), cpf_of(n));
      EXPECT_TRUE((ca == whole(n * 5) && cb == kNone) || (ca == kNone && cb == whole(n * 5))) << "run " << run;
      // All four moved in one change, so each must sit on the same side as CPF 1.
      if (n == 1) in_a = ca != kNone;
      EXPECT_EQ(ca != kNone, in_a) << "one change moves all four";
    }
    // Bringing them back to A lets the next child's first move, from A to B, find them.
    if (!in_a) {
      ASSERT_TRUE(move(B(), A(), {1, 2, 3, 4}).ok());
    }
  }
}

}  // namespace
}  // namespace zep
