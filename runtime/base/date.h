#pragma once
// Calendar dates as the tables and pictures use them: a day number that can be
// empty. Shown as dd/mm/yyyy (or dd/mm/yy in the two-digit mode); a two-digit
// year typed or read is 1900 plus the year (epoch 1900). DTOS gives yyyymmdd,
// or eight blanks for the empty date.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

class Date {
 public:
  Date() = default;  // the empty date
  // REQUIRES: a valid calendar date, year 1 to 9999.
  static Date from_ymd(int year, int month, int day);
  // Validates; nullopt for 31/02, month 13 and the like.
  static std::optional<Date> make(int year, int month, int day);
  // yyyymmdd as DTOS writes it; eight blanks (or empty) give the empty date;
  // nullopt when the text is not a date.
  static std::optional<Date> from_dtos(std::string_view text);

  bool empty() const { return jdn_ == 0; }
  int year() const;
  int month() const;
  int day() const;
  // 0 = Sunday ... 6 = Saturday. REQUIRES: !empty().
  int weekday() const;
  // Julian day number; 0 for the empty date.
  std::int64_t julian() const { return jdn_; }
  static Date from_julian(std::int64_t jdn) { Date d; d.jdn_ = jdn; return d; }

  std::string dtos() const;  // "yyyymmdd" or eight blanks
  // "dd/mm/yyyy", or "dd/mm/yy" when two_digit_year; blanks with the slashes
  // for the empty date ("  /  /    ").
  std::string to_text(bool two_digit_year = false) const;
  // Reads "dd/mm/yyyy" or "dd/mm/yy" (two-digit years are 19yy). All blanks
  // (slashes aside) give the empty date; nullopt when not a valid date.
  static std::optional<Date> from_text(std::string_view text);

  Date plus_days(std::int64_t n) const { return from_julian(jdn_ + n); }
  friend std::int64_t operator-(Date a, Date b) { return a.jdn_ - b.jdn_; }
  friend auto operator<=>(Date, Date) = default;

 private:
  std::int64_t jdn_ = 0;
};

}  // namespace runtime
