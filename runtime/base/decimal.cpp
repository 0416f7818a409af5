#include "runtime/base/decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace runtime {

// A 256-bit unsigned number, least significant limb first: the width a
// product of two raw values needs before it is scaled back.
struct U256 {
  std::uint64_t limb[4] = {0, 0, 0, 0};
};

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// A 256-bit unsigned number, least significant limb first: the width a
// product of two raw values needs before it is scaled back.

U256 multiply(u128 a, u128 b) {
  const u64 a0 = static_cast<u64>(a), a1 = static_cast<u64>(a >> 64);
  const u64 b0 = static_cast<u64>(b), b1 = static_cast<u64>(b >> 64);
  const u128 p00 = static_cast<u128>(a0) * b0, p01 = static_cast<u128>(a0) * b1;
  const u128 p10 = static_cast<u128>(a1) * b0, p11 = static_cast<u128>(a1) * b1;
  U256 r;
  r.limb[0] = static_cast<u64>(p00);
  u128 mid = (p00 >> 64) + static_cast<u64>(p01) + static_cast<u64>(p10);
  r.limb[1] = static_cast<u64>(mid);
  u128 high = (mid >> 64) + (p01 >> 64) + (p10 >> 64) + static_cast<u64>(p11);
  r.limb[2] = static_cast<u64>(high);
  r.limb[3] = static_cast<u64>((high >> 64) + (p11 >> 64));
  return r;
}

// n / d in place; returns the remainder. Long division by limbs: every step
// divides a number below d * 2^64, which fits in 128 bits.
u64 divide_small(U256& n, u64 d) {
  u128 rem = 0;
  for (int i = 3; i >= 0; --i) {
    const u128 cur = (rem << 64) | n.limb[i];
    n.limb[i] = static_cast<u64>(cur / d);
    rem = cur % d;
  }
  return static_cast<u64>(rem);
}

// n / d in place for a divisor of more than 64 bits (d < 2^127); returns the
// remainder. Bit by bit: quotients are rare (shares, rates, the calculator).
u128 divide_large(U256& n, u128 d) {
  u128 rem = 0;
  U256 q;
  for (int bit = 255; bit >= 0; --bit) {
    rem = (rem << 1) | ((n.limb[bit / 64] >> (bit % 64)) & 1);
    if (rem >= d) {
      rem -= d;
      q.limb[bit / 64] |= static_cast<u64>(1) << (bit % 64);
    }
  }
  n = q;
  return rem;
}

// The quotient as a 128-bit magnitude, or nullopt past 2^127 - 1.
std::optional<u128> to_magnitude(const U256& n) {
  if (n.limb[3] != 0 || n.limb[2] != 0 || (n.limb[1] >> 63) != 0) return std::nullopt;
  return (static_cast<u128>(n.limb[1]) << 64) | n.limb[0];
}

u128 magnitude(__int128 v) { return v < 0 ? -static_cast<u128>(v) : static_cast<u128>(v); }

__int128 power_of_ten(int n) {
  __int128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

int clamp_decimals(int decimals) { return decimals < 0 ? 0 : decimals > Decimal::kDecimals ? Decimal::kDecimals : decimals; }

std::string digits_of(u128 v) {
  if (v == 0) return "0";
  std::string s;
  while (v != 0) {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  }
  return s;
}

}  // namespace

Decimal Decimal::clamp(__int128 raw) {
  if (raw > kLimit) return Decimal(kLimit);
  if (raw < -kLimit) return Decimal(-kLimit);
  return Decimal(raw);
}

// Every product and quotient ends here: the magnitude in 256 bits, whether
// the dropped remainder is at least half (half away from zero), the sign.
Decimal Decimal::from_quotient(bool negative, const U256& quotient, bool round_up) {
  const std::optional<u128> m = to_magnitude(quotient);
  if (!m || *m + (round_up ? 1 : 0) > static_cast<u128>(kLimit)) return Decimal(negative ? -kLimit : kLimit);
  const auto v = static_cast<__int128>(*m + (round_up ? 1 : 0));
  return Decimal(negative ? -v : v);
}

Decimal Decimal::from_units(std::int64_t units, int decimals) {
  return Decimal(static_cast<__int128>(units) * power_of_ten(kDecimals - clamp_decimals(decimals)));
}

std::optional<Decimal> Decimal::parse(std::string_view text) {
  std::size_t i = 0, end = text.size();
  while (i < end && text[i] == ' ') ++i;
  while (end > i && text[end - 1] == ' ') --end;
  bool negative = false;
  if (i < end && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Blanks between the sign and the digits, as right-aligned fields hold them.
  while (i < end && text[i] == ' ') ++i;
  u128 raw = 0;
  int digit_count = 0, frac_count = 0;
  bool point = false, round_up = false, seen_extra = false;
  for (; i < end; ++i) {
    const char c = text[i];
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    ++digit_count;
    if (point && frac_count == kDecimals) {
      if (!seen_extra) round_up = c >= '5';  // the thirteenth decimal decides
      seen_extra = true;
      continue;
    }
    if (point) ++frac_count;
    if (raw > (static_cast<u128>(kLimit) / 10)) return std::nullopt;  // far too many digits
    raw = raw * 10 + static_cast<unsigned>(c - '0');
  }
  if (digit_count == 0) return std::nullopt;
  for (; frac_count < kDecimals; ++frac_count) {
    if (raw > static_cast<u128>(kLimit) / 10) return std::nullopt;
    raw *= 10;
  }
  if (round_up) ++raw;
  if (raw > static_cast<u128>(kLimit)) return std::nullopt;
  const auto v = static_cast<__int128>(raw);
  return Decimal(negative ? -v : v);
}

Decimal Decimal::from_double(double value) {
  if (!std::isfinite(value)) return Decimal();
  // 15 significant digits: "d.dddddddddddddde+XX".
  char buf[64];
  const std::to_chars_result r =
      std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::scientific, 14);
  *r.ptr = '\0';
  std::string mantissa(1, buf[0]);
  mantissa.append(buf + 2, 14);
  const int point = std::atoi(buf + 17) + 1;  // integer digits in the mantissa
  if (point > 27) return value < 0 ? Decimal(-kLimit) : Decimal(kLimit);
  std::string text;
  if (point <= 0) {
    text = "." + std::string(static_cast<std::size_t>(-point), '0') + mantissa;
  } else if (point >= static_cast<int>(mantissa.size())) {
    text = mantissa + std::string(static_cast<std::size_t>(point) - mantissa.size(), '0');
  } else {
    text = mantissa.substr(0, static_cast<std::size_t>(point)) + "." +
           mantissa.substr(static_cast<std::size_t>(point));
  }
  const std::optional<Decimal> d = parse(text);
  if (!d) return value < 0 ? Decimal(-kLimit) : Decimal(kLimit);
  return value < 0 ? -*d : *d;
}

double Decimal::to_double() const { return std::strtod(to_text(kDecimals).c_str(), nullptr); }

Decimal Decimal::round(int decimals) const {
  const __int128 f = power_of_ten(kDecimals - clamp_decimals(decimals));
  __int128 q = raw_ / f;
  const __int128 r = raw_ % f;
  if (magnitude(r) * 2 >= static_cast<u128>(f)) q += raw_ < 0 ? -1 : 1;
  return Decimal(q * f);
}

Decimal Decimal::truncate(int decimals) const {
  const __int128 f = power_of_ten(kDecimals - clamp_decimals(decimals));
  return Decimal(raw_ / f * f);
}

Decimal::Digits Decimal::digits(int decimals) const {
  decimals = clamp_decimals(decimals);
  const u128 m = magnitude(round(decimals).raw_);
  Digits d;
  d.int_digits = digits_of(m / static_cast<u128>(kScale));
  if (decimals > 0) {
    const u128 frac = m % static_cast<u128>(kScale) / static_cast<u128>(power_of_ten(kDecimals - decimals));
    d.frac_digits = digits_of(frac);
    d.frac_digits.insert(0, static_cast<std::size_t>(decimals) - d.frac_digits.size(), '0');
  }
  d.negative = raw_ < 0 && m != 0;
  return d;
}

std::string Decimal::to_text(int decimals) const {
  const Digits d = digits(decimals);
  std::string s = d.negative ? "-" : "";
  s += d.int_digits;
  if (!d.frac_digits.empty()) s += "." + d.frac_digits;
  return s;
}

bool Decimal::fits(int width, int decimals) const {
  return static_cast<int>(to_text(clamp_decimals(decimals)).size()) <= width;
}

Decimal operator+(Decimal a, Decimal b) {
  __int128 r;
  if (__builtin_add_overflow(a.raw_, b.raw_, &r)) return a.raw_ < 0 ? Decimal(-Decimal::kLimit) : Decimal(Decimal::kLimit);
  return Decimal::clamp(r);
}

Decimal operator-(Decimal a, Decimal b) { return a + (-b); }

Decimal operator*(Decimal a, Decimal b) {
  const bool negative = (a.raw_ < 0) != (b.raw_ < 0);
  U256 p = multiply(magnitude(a.raw_), magnitude(b.raw_));
  const u64 scale = static_cast<u64>(Decimal::kScale);
  const u64 rem = divide_small(p, scale);
  return Decimal::from_quotient(negative, p, rem >= scale - rem);
}

Decimal operator/(Decimal a, Decimal b) {
  if (b.raw_ == 0) return Decimal();
  const bool negative = (a.raw_ < 0) != (b.raw_ < 0);
  U256 n = multiply(magnitude(a.raw_), static_cast<u128>(Decimal::kScale));
  const u128 d = magnitude(b.raw_);
  u128 rem;
  if ((d >> 64) == 0) {
    rem = divide_small(n, static_cast<u64>(d));
  } else {
    rem = divide_large(n, d);
  }
  return Decimal::from_quotient(negative, n, rem >= d - rem);
}

}  // namespace runtime
