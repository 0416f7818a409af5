#pragma once
// Index key expressions: compiled once against a table's fields, then
// evaluated record after record into the key's stored form, the bytes an index
// compares byte by byte.
//
// The expressions this program uses:
//   FIELD                 a character field as stored, a numeric field, a date field
//   expr + expr           joins texts
//   UPPER(expr)           changes a-z only (accented letters stay as they are)
//   DTOS(date field)      yyyymmdd, eight blanks for an empty date
//   STR(n [, w [, d]])    n right-aligned in w columns (10 if not given) with d
//                         decimals (0), rounded half away from zero; w
//                         asterisks when the number does not fit
// Names of fields and functions may be written in any case and with blanks
// around the parts ("Upper( NOME )").
//
// Stored forms:
//   character  the text, exactly `length()` bytes
//   numeric    8 bytes: the IEEE double big-endian, sign bit set for zero and
//              positive numbers, every bit inverted for negative ones, so that
//              byte order is numeric order; -0 is stored as 0
//   date       the Julian day number (0 for the empty date) in numeric form

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "runtime/base/status.h"
#include "runtime/base/value.h"
#include "runtime/table/internal/field.h"

namespace runtime::table {

enum class KeyType { kCharacter, kNumeric, kDate };

// The stored form of a number or a Julian day number (8 bytes).
std::string encode_number_key(double value);
void encode_number_key(double value, char* out);
// The number a stored numeric key holds. REQUIRES: key.size() == 8.
double decode_number_key(std::string_view key);

class KeyExpr {
 public:
  // Compiles `expression` against `fields`. Errors (kInvalid) name the
  // expression: unknown field, a function that is not known, bad syntax,
  // a text joined to a number. A text key longer than 240 bytes is cut to
  // its first 240.
  static Result<KeyExpr> compile(std::string_view expression, std::span<const FieldDesc> fields);

  KeyExpr(const KeyExpr&);
  KeyExpr& operator=(const KeyExpr&);
  KeyExpr(KeyExpr&&) noexcept;
  KeyExpr& operator=(KeyExpr&&) noexcept;
  ~KeyExpr();

  const std::string& expression() const;
  KeyType type() const;
  std::size_t length() const;  // of the stored key, in bytes (8 for numbers and dates)

  // The key of a record: `record` holds the record's bytes as stored in the
  // table, the deletion mark first. Bytes beyond a short record count as blanks.
  // REQUIRES: out has room for length() bytes.
  void evaluate(std::string_view record, char* out) const;
  std::string evaluate(std::string_view record) const;

  // The key to seek for a value: a text for a character key (kept as given,
  // cut at length(); a shorter text seeks the keys that begin with it), a
  // number for a numeric key, a date for a date key. Other pairings: kInvalid.
  Result<std::string> seek_key(const Value& value) const;

 private:
  // The expression's whole value (full_length bytes) into out.
  void evaluate_whole(std::string_view record, char* out) const;
  struct Rep;
  explicit KeyExpr(std::unique_ptr<Rep> rep);
  std::unique_ptr<Rep> rep_;
};

}  // namespace runtime::table
