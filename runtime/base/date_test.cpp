#include "runtime/base/clock.h"
#include "runtime/base/date.h"

#include <gtest/gtest.h>

namespace runtime {
namespace {

TEST(Date, TextRoundTrips) {
  struct Case {
    const char* text;
    int y, m, d;
    const char* shown;
  } cases[] = {
      {"01/01/2008", 2008, 1, 1, "01/01/2008"},
      {"29/02/2008", 2008, 2, 29, "29/02/2008"},
      {"31/12/08", 1908, 12, 31, "31/12/1908"},  // epoch 1900
      {" 5/ 3/1999", 1999, 3, 5, "05/03/1999"},
  };
  for (const auto& c : cases) {
    auto d = Date::from_text(c.text);
    ASSERT_TRUE(d) << c.text;
    EXPECT_EQ(d->year(), c.y) << c.text;
    EXPECT_EQ(d->month(), c.m) << c.text;
    EXPECT_EQ(d->day(), c.d) << c.text;
    EXPECT_EQ(d->to_text(), c.shown);
  }
}

TEST(Date, RejectsImpossibleDates) {
  for (const char* t : {"29/02/2009", "31/04/2008", "00/01/2008", "01/13/2008", "ab/01/2008", "1/1"})
    EXPECT_FALSE(Date::from_text(t)) << t;
}

TEST(Date, EmptyDate) {
  auto d = Date::from_text("  /  /    ");
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->empty());
  EXPECT_EQ(d->dtos(), "        ");
  EXPECT_EQ(d->to_text(), "  /  /    ");
  EXPECT_EQ(d->to_text(true), "  /  /  ");
  EXPECT_TRUE(Date() < Date::from_ymd(1900, 1, 1));
}

TEST(Date, DtosAndTwoDigitDisplay) {
  Date d = Date::from_ymd(2008, 12, 31);
  EXPECT_EQ(d.dtos(), "20081231");
  EXPECT_EQ(Date::from_ymd(905, 1, 9).dtos(), "09050109");  // padded, as index keys need
  EXPECT_EQ(d.to_text(true), "31/12/08");
  EXPECT_EQ(Date::from_dtos("20081231"), d);
  EXPECT_FALSE(Date::from_dtos("2008123x"));
  EXPECT_EQ(d.plus_days(1), Date::from_ymd(2009, 1, 1));
  EXPECT_EQ(Date::from_ymd(2009, 3, 1) - Date::from_ymd(2009, 2, 1), 28);
  EXPECT_EQ(Date::from_ymd(2026, 12, 11).weekday(), 5);  // a Friday
}

TEST(FixedClock, SleepingMovesTimePastMidnight) {
  FixedClock clock(Date::from_ymd(2008, 12, 31), 86399.5);
  clock.sleep_ms(1000);
  EXPECT_EQ(clock.today(), Date::from_ymd(2009, 1, 1));
  EXPECT_NEAR(clock.seconds(), 0.5, 1e-9);
}

}  // namespace
}  // namespace runtime
