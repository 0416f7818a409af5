// Two workstations on one folder: this test process and table_lock_helper,
// a second process driven line by line through pipes.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/base/clock.h"
#include "runtime/table/net.h"
#include "runtime/table/table.h"

namespace runtime::table {
namespace {

class Helper {
 public:
  Helper() {
    const char* bin = std::getenv("ZEP_BINARY_DIR");
    std::string exe = std::string(bin ? bin : ".") + "/runtime/table/table_lock_helper";
    int to_child[2], from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(to_child[0], 0);
      ::dup2(from_child[1], 1);
      ::close(to_child[1]);
      ::close(from_child[0]);
      ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    in_ = ::fdopen(to_child[1], "w");
    out_ = ::fdopen(from_child[0], "r");
  }
  ~Helper() {
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool running() const { return pid_ > 0 && in_ && out_; }
  // Sends one command and answers the helper's reply line.
  std::string operator()(const std::string& command) {
    std::fprintf(in_, "%s\n", command.c_str());
    std::fflush(in_);
    char line[4096];
    if (!std::fgets(line, sizeof line, out_)) return "<no answer>";
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }

 private:
  pid_t pid_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
};

// The status line and keyboard of this workstation; each step lets the
// clock run and may act on the other workstation.
class ScriptedUi final : public WaitUi {
 public:
  explicit ScriptedUi(FixedClock& clock) : clock_(clock) {}
  void status_centered(std::string_view t) override { log.push_back("centre:" + std::string(t)); }
  void status_from_col1(std::string_view t) override { log.push_back("col1:" + std::string(t)); }
  void clear_status() override { log.push_back("clear"); }
  keys::Key wait_key(int ms) override {
    ++steps;
    clock_.advance(ms / 1000.0);
    if (on_step) on_step(steps);
    return keys::Key::plain(keys::KeyCode::kNone);
  }
  std::vector<std::string> log;
  int steps = 0;
  std::function<void(int)> on_step;

 private:
  FixedClock& clock_;
};

FieldDesc field(const char* name, FieldType type, int len) {
  FieldDesc f;
  f.name = name;
  f.type = type;
  f.length = static_cast<std::uint8_t>(len);
  return f;
}

class SharingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("zep_share_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    table_ = (dir_ / "ZEP909.dbf").string();
    ASSERT_TRUE(engine_.create_table(table_, {field("CPF", FieldType::kChar, 11), field("NOME", FieldType::kChar, 20)}));
    WorkArea& a = engine_.area(1);
    ASSERT_TRUE(a.use(table_, OpenOptions{true, false, ""}));
    ASSERT_TRUE(a.index_on("CPF", (dir_ / "ZEP909.cdx").string()));
    for (int i = 1; i <= 10; ++i) {
      ASSERT_TRUE(a.append_blank());
      ASSERT_TRUE(a.put("CPF", Value("0000000000" + std::to_string(i % 10))));
    }
    ASSERT_TRUE(a.close());
    ASSERT_TRUE(helper_.running());
  }
  void TearDown() override {
    (void)engine_.close_all();
    std::filesystem::remove_all(dir_);
  }
  WorkArea& use_shared() {
    engine_.select(9);
    Status why;
    EXPECT_TRUE(NETUSE(engine_, table_, false, 5, {}, &why)) << why.message();
    return engine_.current();
  }

  std::filesystem::path dir_;
  std::string table_;
  FixedClock clock_{Date::from_ymd(2009, 3, 2), 36000};
  Engine engine_{posix_files(), clock_};
  ScriptedUi ui_{clock_};
  Helper helper_;
};

TEST_F(SharingTest, ARecordLockIsWaitedForThenObtained) {
  ASSERT_EQ(helper_("use " + table_ + " shared"), "ok");
  ASSERT_EQ(helper_("goto 4"), "ok");
  ASSERT_EQ(helper_("lock"), "ok 4");
  WorkArea& a = use_shared();
  ASSERT_TRUE(a.go_to(4));
  ui_.on_step = [&](int step) {
    if (step == 6) {
      EXPECT_EQ(helper_("unlock"), "ok");  // three seconds in
    }
  };
  EXPECT_TRUE(REC_LOCK(engine_, ui_, 5));
  EXPECT_EQ(ui_.steps, 6);
  ASSERT_EQ(ui_.log.size(), 2u);
  EXPECT_EQ(ui_.log.back(), "clear");
  EXPECT_EQ(helper_("lock"), "busy");  // now ours
}

TEST_F(SharingTest, ARecordLockHeldTooLongIsRefused) {
  ASSERT_EQ(helper_("use " + table_ + " shared"), "ok");
  ASSERT_EQ(helper_("goto 4"), "ok");
  ASSERT_EQ(helper_("lock"), "ok 4");
  WorkArea& a = use_shared();
  ASSERT_TRUE(a.go_to(4));
  const double start = clock_.seconds();
  EXPECT_FALSE(REC_LOCK(engine_, ui_, 5));
  EXPECT_DOUBLE_EQ(clock_.seconds() - start, 5.0);
  EXPECT_EQ(ui_.log.back().substr(0, 5), "col1:");
  EXPECT_EQ(a.put("NOME", Value(std::string("X"))).code(), StatusCode::kLocked);  // nothing written
  ASSERT_TRUE(a.go_to(5));
  EXPECT_TRUE(REC_LOCK(engine_, ui_, 5));  // another record is free
}

TEST_F(SharingTest, ExclusiveOpeningExcludesSharedAndTheReverse) {
  ASSERT_EQ(helper_("use " + table_ + " exclusive"), "ok");
  engine_.select(9);
  Status why;
  EXPECT_FALSE(NETUSE(engine_, table_, false, 5, {}, &why));
  EXPECT_EQ(why.code(), StatusCode::kLocked);
  EXPECT_EQ(ui_.steps, 0);  // no retry
  ASSERT_EQ(helper_("close"), "ok");
  use_shared();
  EXPECT_EQ(helper_("use " + table_ + " exclusive"), "locked");
  EXPECT_EQ(helper_("use " + table_ + " shared"), "ok");
}

TEST_F(SharingTest, AnAppendByOneIsSeenByTheOther) {
  WorkArea& a = use_shared();
  ASSERT_TRUE(a.set_order(1));
  ASSERT_EQ(helper_("use " + table_ + " shared"), "ok");
  ASSERT_EQ(helper_("index " + (dir_ / "ZEP909.cdx").string()), "ok 1");
  ASSERT_EQ(helper_("append"), "ok 11");
  ASSERT_EQ(helper_("put CPF 55555555555"), "ok");
  ASSERT_EQ(helper_("unlock"), "ok");
  EXPECT_EQ(*a.reccount(), 11u);
  EXPECT_TRUE(*a.seek(Value(std::string("55555555555"))));  // the index followed
  EXPECT_EQ(a.recno(), 11u);
  ASSERT_TRUE(ADD_REC(engine_, ui_, 5));
  EXPECT_EQ(a.recno(), 12u);
  ASSERT_TRUE(a.put("CPF", Value(std::string("44444444444"))));
  ASSERT_TRUE(a.unlock());
  EXPECT_EQ(helper_("seek 44444444444"), "found 12");
  EXPECT_EQ(helper_("seek 55555555555"), "found 11");
  // A key replaced by the other workstation moves in our order too.
  ASSERT_EQ(helper_("goto 3"), "ok");
  ASSERT_EQ(helper_("lock"), "ok 3");
  ASSERT_EQ(helper_("put CPF 77777777777"), "ok");
  ASSERT_EQ(helper_("unlock"), "ok");
  EXPECT_TRUE(*a.seek(Value(std::string("77777777777"))));
  EXPECT_EQ(a.recno(), 3u);
  EXPECT_FALSE(*a.seek(Value(std::string("00000000003"))));
  ASSERT_TRUE(a.go_bottom());
  EXPECT_EQ(a.recno(), 3u);
}

TEST_F(SharingTest, AFileLockWaitsWhileAnyRecordIsLocked) {
  ASSERT_EQ(helper_("use " + table_ + " shared"), "ok");
  ASSERT_EQ(helper_("goto 7"), "ok");
  ASSERT_EQ(helper_("lock"), "ok 7");
  use_shared();
  ui_.on_step = [&](int step) {
    if (step == 30) {
      EXPECT_EQ(helper_("unlock"), "ok");  // fifteen seconds
    }
  };
  EXPECT_TRUE(FIL_LOCK(engine_, ui_, 0.0));
  EXPECT_EQ(ui_.steps, 30);
  EXPECT_EQ(helper_("lock"), "busy");
  EXPECT_EQ(helper_("append"), "busy");
}

}  // namespace
}  // namespace runtime::table
