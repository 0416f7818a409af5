#pragma once
// Time as the program sees it. Everything that asks for the time or waits goes
// through a Clock, so tests fix the day and let waits pass instantly.

#include "runtime/base/date.h"

namespace runtime {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since midnight, with fractions (the SECONDS() of the program).
  virtual double seconds() const = 0;
  virtual Date today() const = 0;
  // Waits; a fake clock only moves its time on.
  virtual void sleep_ms(int ms) = 0;
};

// The machine's local time.
class SystemClock final : public Clock {
 public:
  double seconds() const override;
  Date today() const override;
  void sleep_ms(int ms) override;
};

// A clock for tests: starts at a given day and second, moves only when told or
// when something sleeps on it.
class FixedClock final : public Clock {
 public:
  FixedClock(Date today, double seconds) : today_(today), seconds_(seconds) {}
  double seconds() const override { return seconds_; }
  Date today() const override { return today_; }
  void sleep_ms(int ms) override { advance(ms / 1000.0); }
  // Moves on; passing midnight turns the day.
  void advance(double secs);
  void set(Date today, double seconds) { today_ = today; seconds_ = seconds; }

 private:
  Date today_;
  double seconds_;
};

}  // namespace runtime
