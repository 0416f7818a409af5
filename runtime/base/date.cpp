#include "runtime/base/date.h"

#include <cassert>
#include <cstdio>

namespace runtime {
namespace {

// Julian day number of a proleptic Gregorian date (Fliegel & Van Flandern).
std::int64_t to_jdn(int y, int m, int d) {
  std::int64_t a = (14 - m) / 12;
  std::int64_t yy = y + 4800 - a;
  std::int64_t mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

struct Ymd {
  int y, m, d;
};

Ymd from_jdn(std::int64_t jdn) {
  std::int64_t a = jdn + 32044;
  std::int64_t b = (4 * a + 3) / 146097;
  std::int64_t c = a - 146097 * b / 4;
  std::int64_t d = (4 * c + 3) / 1461;
  std::int64_t e = c - 1461 * d / 4;
  std::int64_t m = (5 * e + 2) / 153;
  return {static_cast<int>(100 * b + d - 4800 + m / 10),
          static_cast<int>(m + 3 - 12 * (m / 10)),
          static_cast<int>(e - (153 * m + 2) / 5 + 1)};
}

int days_in_month(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

bool all_blank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '/') return false;
  return true;
}

// Reads an unsigned number from s, blanks around it allowed; -1 when absent.
int read_number(std::string_view s) {
  int value = -1;
  for (char c : s) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return -1;
    value = (value < 0 ? 0 : value * 10) + (c - '0');
    if (value > 99999) return -1;
  }
  return value;
}

}  // namespace

Date Date::from_ymd(int year, int month, int day) {
  auto d = make(year, month, day);
  assert(d);
  return *d;
}

std::optional<Date> Date::make(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return std::nullopt;
  if (day > days_in_month(year, month)) return std::nullopt;
  return from_julian(to_jdn(year, month, day));
}

std::optional<Date> Date::from_dtos(std::string_view text) {
  if (text.empty() || all_blank(text)) return Date();
  if (text.size() != 8) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  int y = read_number(text.substr(0, 4));
  int m = read_number(text.substr(4, 2));
  int d = read_number(text.substr(6, 2));
  return make(y, m, d);
}

int Date::year() const { return empty() ? 0 : from_jdn(jdn_).y; }
int Date::month() const { return empty() ? 0 : from_jdn(jdn_).m; }
int Date::day() const { return empty() ? 0 : from_jdn(jdn_).d; }
int Date::weekday() const { return static_cast<int>((jdn_ + 1) % 7); }

std::string Date::dtos() const {
  if (empty()) return std::string(8, ' ');
  Ymd v = from_jdn(jdn_);
  if (v.y < 0 || v.y > 9999) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", v.y, v.m, v.d);
    return buf;
  }
  // By hand: every key with a date in it passes here.
  std::string s(8, '0');
  for (int i = 3, y = v.y; i >= 0; --i, y /= 10) s[static_cast<std::size_t>(i)] = static_cast<char>('0' + y % 10);
  s[4] = static_cast<char>('0' + v.m / 10);
  s[5] = static_cast<char>('0' + v.m % 10);
  s[6] = static_cast<char>('0' + v.d / 10);
  s[7] = static_cast<char>('0' + v.d % 10);
  return s;
}

std::string Date::to_text(bool two_digit_year) const {
  if (empty()) return two_digit_year ? "  /  /  " : "  /  /    ";
  Ymd v = from_jdn(jdn_);
  char buf[24];
  if (two_digit_year)
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", v.d, v.m, v.y % 100);
  else
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", v.d, v.m, v.y);
  return buf;
}

std::optional<Date> Date::from_text(std::string_view text) {
  if (all_blank(text)) return Date();
  auto s1 = text.find('/');
  if (s1 == std::string_view::npos) return std::nullopt;
  auto s2 = text.find('/', s1 + 1);
  if (s2 == std::string_view::npos) return std::nullopt;
  int d = read_number(text.substr(0, s1));
  int m = read_number(text.substr(s1 + 1, s2 - s1 - 1));
  std::string_view ytext = text.substr(s2 + 1);
  int y = read_number(ytext);
  if (d < 0 || m < 0 || y < 0) return std::nullopt;
  int digits = 0;
  for (char c : ytext)
    if (c != ' ') ++digits;
  if (digits <= 2) y += 1900;
  return make(y, m, d);
}

}  // namespace runtime
