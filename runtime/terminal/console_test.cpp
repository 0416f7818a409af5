#include "runtime/terminal/console.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/terminal/headless_backend.h"
#include "runtime/terminal/stop_request.h"

namespace runtime::terminal {
namespace {

using keys::Key;
using keys::KeyCode;

struct ConsoleTest : ::testing::Test {
  FixedClock clock{Date::from_ymd(2009, 4, 30), 36000};
  HeadlessBackend backend{&clock};
  Console console{backend, clock};
};

TEST_F(ConsoleTest, ReadingAKeyShowsTheScreenFirst) {
  console.screen().write(2, 3, "ola", 30);
  backend.add(Key::plain(KeyCode::kEnter));
  EXPECT_EQ(console.read_key(), Key::plain(KeyCode::kEnter));
  EXPECT_EQ(backend.shown().text_at(2, 3, 3), "ola");
  EXPECT_EQ(console.last_key(), Key::plain(KeyCode::kEnter));
}

// SIGTERM and SIGHUP never cut the program short: while a StopDeferred lives
// keys are read as usual; the first key read after it ends the program.
// (In a child process: the request cannot be taken back.)
TEST_F(ConsoleTest, AStopSignalEndsTheProgramAtTheNextKeyReadOutsideADeferral) {
  for (const int sig : {SIGTERM, SIGHUP}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      catch_stop_signals();
      backend.type("ab");
      {
        StopDeferred saving;
        ::raise(sig);
        if (stop_signal() != sig) ::_exit(2);
        if (console.read_key() != Key::character('a')) ::_exit(3);
      }
      try {
        (void)console.read_key();
      } catch (const StopRequested& stop) {
        ::_exit(stop.signal == sig ? 0 : 4);
      }
      ::_exit(5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << sig << " ended the process";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "signal " << sig;
  }
}

TEST_F(ConsoleTest, PushedKeysComeFirst) {
  backend.type("b");
  console.push_key(Key::character('a'));
  EXPECT_EQ(console.read_key(), Key::character('a'));
  EXPECT_EQ(console.read_key(), Key::character('b'));
}

TEST_F(ConsoleTest, BoundKeyRunsItsActionAndIsNotReturned) {
  int runs = 0;
  Key ctrl_f12 = Key::ctrl_function(12);
  console.bind(ctrl_f12, [&] {
    ++runs;
    // Inside the action the same key is an ordinary key.
    EXPECT_EQ(console.read_key(), ctrl_f12);
  });
  backend.add({ctrl_f12, ctrl_f12, Key::plain(KeyCode::kEsc)});
  EXPECT_EQ(console.read_key(), Key::plain(KeyCode::kEsc));
  EXPECT_EQ(runs, 1);
  console.bind(ctrl_f12, nullptr);
  backend.add(ctrl_f12);
  EXPECT_EQ(console.read_key(), ctrl_f12);
}

TEST_F(ConsoleTest, PollTimesOutOnTheClock) {
  double before = clock.seconds();
  EXPECT_FALSE(console.poll_key(500));
  EXPECT_NEAR(clock.seconds() - before, 0.5, 1e-9);
}

TEST_F(ConsoleTest, ReadingPastTheScriptFailsInsteadOfHanging) {
  EXPECT_THROW(console.read_key(), ScriptExhausted);
}

TEST_F(ConsoleTest, ToneRingsAndWaits) {
  double before = clock.seconds();
  console.tone(300, 18.2);
  EXPECT_EQ(backend.bells(), 1);
  EXPECT_NEAR(clock.seconds() - before, 1.0, 1e-3);
}

}  // namespace
}  // namespace runtime::terminal
