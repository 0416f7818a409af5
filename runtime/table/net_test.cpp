#include "runtime/table/net.h"

#include <gtest/gtest.h>

#include <functional>

#include "runtime/base/clock.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/internal/mem_files.h"

namespace runtime::table {
namespace {

using codepage::cp860;

// Records the status line; each step lets the fixed clock run, may press a
// key at a given step and may act on the other area.
class FakeUi final : public WaitUi {
 public:
  explicit FakeUi(FixedClock& clock) : clock_(clock) {}
  void status_centered(std::string_view t) override { log.push_back("centre:" + std::string(t)); }
  void status_from_col1(std::string_view t) override { log.push_back("col1:" + std::string(t)); }
  void clear_status() override { log.push_back("clear"); }
  keys::Key wait_key(int ms) override {
    ++steps;
    if (steps == key_at) return key;  // the key ends the step early
    clock_.advance(ms / 1000.0);
    if (on_step) on_step(steps);
    return keys::Key::plain(keys::KeyCode::kNone);
  }
  std::vector<std::string> log;
  int steps = 0;
  int key_at = -1;
  keys::Key key = keys::Key::plain(keys::KeyCode::kEsc);
  std::function<void(int)> on_step;
  void reset() {
    log.clear();
    steps = 0;
    key_at = -1;
    key = keys::Key::plain(keys::KeyCode::kEsc);
    on_step = nullptr;
  }

 private:
  FixedClock& clock_;
};

FieldDesc field(const char* name, int len) {
  FieldDesc f;
  f.name = name;
  f.length = static_cast<std::uint8_t>(len);
  return f;
}

// The other workstation is a second area on the same in-memory files: its
// handle's locks exclude ours as another process's would.
class NetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine_.create_table("ZEP109.dbf", {field("CPF", 11)}));
    ASSERT_TRUE(other().use("ZEP109.dbf", OpenOptions{false, false, ""}));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(other().append_blank());
    ASSERT_TRUE(other().unlock());
    engine_.select(1);
    ASSERT_TRUE(NETUSE(engine_, "ZEP109", false, 5));
    ASSERT_TRUE(engine_.current().go_to(2));
  }
  WorkArea& other() { return engine_.area(2); }
  void other_holds(std::uint32_t recno) {
    ASSERT_TRUE(other().go_to(recno));
    ASSERT_TRUE(*other().lock_record());
  }
  void release_at(int step) {
    ui_.on_step = [this, step](int s) {
      if (s == step) {
        ASSERT_TRUE(other().unlock());
      }
    };
  }

  MemFiles files_;
  FixedClock clock_{Date::from_ymd(2009, 3, 2), 36000};
  Engine engine_{files_, clock_};
  FakeUi ui_{clock_};
  const std::string failure_ = "col1:" + cp860("ATENÇAO! Registro não ficou disponível. Dado não será gravado.");
};

TEST_F(NetTest, NetuseKeepsATableAlreadyOpenUnderTheSameAlias) {
  const int opens = files_.opens;
  EXPECT_TRUE(NETUSE(engine_, "ZEP109", false, 5));
  EXPECT_EQ(files_.opens, opens);
  EXPECT_EQ(engine_.current().recno(), 2u);  // position kept
  EXPECT_FALSE(NETUSE(engine_, "ZEP109", false, -1, "DESTINO"));
  EXPECT_TRUE(NETUSE(engine_, "ZEP109", false, 5, "DESTINO"));
  EXPECT_EQ(engine_.current().alias(), "DESTINO");
  Status why;
  EXPECT_FALSE(NETUSE(engine_, "NONE", false, 5, {}, &why));
  EXPECT_EQ(why.code(), StatusCode::kNotFound);
}

TEST_F(NetTest, RecLockWaitsInHalfSecondSteps) {
  struct Case {
    const char* what;
    int release_step;  // -1: never
    double seconds;
    bool result;
    int steps;
    double elapsed;
  } cases[] = {
      {"free at once", 0, 5, true, 0, 0},
      {"held three seconds", 6, 5, true, 6, 3},
      {"held ten seconds", 20, 5, false, 10, 5},
      {"seconds 0 tries once", -1, 0, false, 0, 0},
      {"default two seconds", -1, 2, false, 4, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui_.reset();
    ASSERT_TRUE(engine_.current().unlock());
    if (c.release_step != 0) other_holds(2);
    release_at(c.release_step);
    const double start = clock_.seconds();
    EXPECT_EQ(REC_LOCK(engine_, ui_, c.seconds), c.result);
    EXPECT_EQ(ui_.steps, c.steps);
    EXPECT_DOUBLE_EQ(clock_.seconds() - start, c.elapsed);
    if (c.release_step == 0) {
      EXPECT_TRUE(ui_.log.empty());
    } else {
      EXPECT_EQ(ui_.log.front(), "centre:" + cp860("Aguardando registro ficar disponível no arquivo ZEP109"));
      EXPECT_EQ(ui_.log.back(), c.result ? "clear" : failure_);
    }
    ASSERT_TRUE(other().unlock());
  }
}

TEST_F(NetTest, EscEndsTheWaitAtTheNextStep) {
  other_holds(2);
  ui_.key_at = 3;
  EXPECT_FALSE(REC_LOCK(engine_, ui_, 5));
  EXPECT_EQ(ui_.steps, 3);
  EXPECT_EQ(ui_.log.back(), failure_);
  // Another key only ends its step.
  ui_.reset();
  ui_.key_at = 3;
  ui_.key = keys::Key::character('x');
  EXPECT_FALSE(REC_LOCK(engine_, ui_, 5));
  EXPECT_EQ(ui_.steps, 10);
}

TEST_F(NetTest, FilLockZeroWaitsForEverAndIgnoresEsc) {
  other_holds(3);
  ui_.key_at = 2;
  release_at(40);
  EXPECT_TRUE(FIL_LOCK(engine_, ui_, 0.0));
  EXPECT_EQ(ui_.steps, 40);
  EXPECT_EQ(ui_.log.front(), "centre:" + cp860("Aguardando arquivo ficar disponível"));
  EXPECT_EQ(ui_.log.back(), "clear");
  EXPECT_TRUE(engine_.current().holds_file_lock());
}

TEST_F(NetTest, FilLockWithSecondsGivesUp) {
  other_holds(3);
  EXPECT_FALSE(FIL_LOCK(engine_, ui_));
  EXPECT_EQ(ui_.steps, 4);
  EXPECT_EQ(ui_.log.back(), failure_);
  ui_.reset();
  ui_.key_at = 2;
  EXPECT_FALSE(FIL_LOCK(engine_, ui_, 5.0));
  EXPECT_EQ(ui_.steps, 2);
}

TEST_F(NetTest, AddRecWaitsForTheAppendLock) {
  ASSERT_TRUE(*other().lock_file());  // covers the new record's lock
  release_at(4);
  EXPECT_TRUE(ADD_REC(engine_, ui_, 5));
  EXPECT_EQ(ui_.steps, 4);
  EXPECT_EQ(ui_.log.front(), "centre:" + cp860("Aguardando registro ficar disponível"));
  EXPECT_EQ(engine_.current().recno(), 4u);
  EXPECT_TRUE(engine_.current().holds_record_lock(4));

  ui_.reset();
  ASSERT_TRUE(engine_.current().unlock());
  ASSERT_TRUE(*other().lock_file());
  EXPECT_FALSE(ADD_REC(engine_, ui_, 1));
  EXPECT_EQ(ui_.steps, 2);
  EXPECT_EQ(ui_.log.back(), failure_);
  EXPECT_EQ(*engine_.current().reccount(), 4u);

  ui_.reset();
  ui_.key_at = 1;
  release_at(25);
  EXPECT_TRUE(ADD_REC(engine_, ui_, 0));  // for ever, Esc or not
  EXPECT_EQ(ui_.steps, 25);
}

TEST_F(NetTest, AddRecDoesNotWaitOnAFullDisk) {
  files_.disk_limit = static_cast<long>(files_.bytes("ZEP109.dbf").size());
  Status why;
  EXPECT_FALSE(ADD_REC(engine_, ui_, 5, &why));
  EXPECT_EQ(why.code(), StatusCode::kIoError);
  EXPECT_EQ(ui_.steps, 0);
  EXPECT_EQ(ui_.log.back(), failure_);
}

TEST(NetDrive, AFolderThatIsNotThereIsNoNetworkDrive) { EXPECT_FALSE(TA_NA_REDE("/no/such/folder")); }

}  // namespace
}  // namespace runtime::table
