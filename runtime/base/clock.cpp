#include "runtime/base/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace runtime {

double SystemClock::seconds() const {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  auto frac = std::chrono::duration<double>(now.time_since_epoch()).count();
  frac -= static_cast<double>(static_cast<long long>(frac));
  return tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + frac;
}

Date SystemClock::today() const {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return Date::from_ymd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

void SystemClock::sleep_ms(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void FixedClock::advance(double secs) {
  seconds_ += secs;
  while (seconds_ >= 86400.0) {
    seconds_ -= 86400.0;
    today_ = today_.plus_days(1);
  }
}

}  // namespace runtime
