#include "runtime/terminal/console.h"

#include <gtest/gtest.h>

#include "runtime/terminal/headless_backend.h"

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
