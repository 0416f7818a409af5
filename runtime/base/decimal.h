#pragma once
// Exact amounts: a signed decimal number with twelve fraction digits, held as
// a scaled integer in 128 bits (value = raw / 10^12).
//
// Sums and differences are exact; a product or quotient is rounded half away
// from zero at the twelfth decimal, so a chain of the declaration's
// operations (shares, dollar rates, the 20 % option) stays exact to the cent
// and sums of thousands of entries carry no binary-fraction error. Amounts
// are kept this way while computing and rounded to the cent only when shown
// (runtime/picture formats a Decimal), printed or stored.
//
// Rules:
//  (1) rounding (round, to_text, and the pictures) is half away from zero:
//      2.675 gives 2.68, -2.675 gives -2.68;
//  (2) a division by zero gives 0;
//  (3) a result beyond +-kLimit (about 1.7e26) stays at +-kLimit (saturated);
//      no amount of a declaration comes near it, and a caller that must know
//      (the calculator) asks saturated().

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

struct U256;

class Decimal {
 public:
  static constexpr int kDecimals = 12;

  constexpr Decimal() = default;  // zero
  static constexpr Decimal from_int(std::int64_t n) { return Decimal(static_cast<__int128>(n) * kScale); }
  // units * 10^-decimals: from_units(12345, 2) is 123.45. REQUIRES: 0 <= decimals <= 12.
  static Decimal from_units(std::int64_t units, int decimals);
  // A plain number as tables and pictures hold it once separators are gone:
  // blanks around, an optional sign, digits, an optional point and more
  // digits ("-1234.5", " 12 ", ".5"). More than twelve decimals are rounded.
  // nullopt for anything else (empty text, asterisks, letters, two points).
  static std::optional<Decimal> parse(std::string_view text);
  // A double judged on its 15-significant-digit decimal form, as the
  // pictures judge it (0.1 gives exactly 0.1). Not finite gives 0.
  static Decimal from_double(double value);
  double to_double() const;

  // Rounded half away from zero, or cut toward zero, to `decimals` (0 to 12).
  Decimal round(int decimals) const;
  Decimal truncate(int decimals) const;

  // The digits of the value rounded to `decimals`: integer digits without
  // leading zeros ("0" for none), exactly `decimals` fraction digits, and the
  // sign, which is false when the rounded value is zero.
  struct Digits {
    bool negative = false;
    std::string int_digits{};
    std::string frac_digits{};
  };
  Digits digits(int decimals) const;
  // "-1234.50": the value rounded to `decimals`, as a table field stores it.
  std::string to_text(int decimals) const;
  // Whether the value rounded to `decimals` can be written into a numeric
  // field N width,decimals: sign, integer digits, point and decimals within
  // the width (N 12,2 holds 999999999.99 and -99999999.99 at most).
  bool fits(int width, int decimals) const;

  bool is_zero() const { return raw_ == 0; }
  bool is_negative() const { return raw_ < 0; }
  bool saturated() const { return raw_ == kLimit || raw_ == -kLimit; }
  Decimal abs() const { return raw_ < 0 ? Decimal(-raw_) : *this; }

  friend Decimal operator+(Decimal a, Decimal b);
  friend Decimal operator-(Decimal a, Decimal b);
  friend Decimal operator*(Decimal a, Decimal b);
  friend Decimal operator/(Decimal a, Decimal b);  // b zero: 0
  Decimal operator-() const { return Decimal(-raw_); }
  Decimal& operator+=(Decimal b) { return *this = *this + b; }
  Decimal& operator-=(Decimal b) { return *this = *this - b; }
  Decimal& operator*=(Decimal b) { return *this = *this * b; }
  Decimal& operator/=(Decimal b) { return *this = *this / b; }
  friend constexpr bool operator==(Decimal, Decimal) = default;
  friend constexpr std::strong_ordering operator<=>(Decimal a, Decimal b) { return a.raw_ <=> b.raw_; }

 private:
  static constexpr __int128 kScale = 1'000'000'000'000;  // 10^12
  // The largest magnitude kept: 2^127 - 1 rounded down to whole units.
  static constexpr __int128 kLimit =
      (static_cast<__int128>((static_cast<unsigned __int128>(1) << 127) - 1) / kScale) * kScale;

  constexpr explicit Decimal(__int128 raw) : raw_(raw) {}
  static Decimal clamp(__int128 raw);
  static Decimal from_quotient(bool negative, const U256& quotient, bool round_up);

  __int128 raw_ = 0;
};

}  // namespace runtime
