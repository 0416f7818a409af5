/*
 * Converts between struct members and engine Values, and checks a value against a field's type and
 * size before a row is written. The binding_detail functions are what FieldBinding's lambdas call:
 * to_value widens an int to a double, from_value refuses a Value of another kind, and amount_value
 * and amount_text turn a formatted amount text into a number and back. misfit gives the reason a
 * value does not fit a field, and misfit_status wraps that reason in a kInvalid message naming the
 * table, the value, the field and its type. RowAccess::write runs this check on every field before
 * its first put, and RowAccess::fits runs it against a layout with no table open.
 */
#include "store/binding.h"

#include <cmath>

#include "common/utilities.h"
#include "runtime/picture/picture.h"
#include "runtime/table/table.h"

namespace zep {

using runtime::Date;
using runtime::Result;
using runtime::Status;
using runtime::Value;
using runtime::table::FieldDesc;
using runtime::table::FieldType;
using runtime::table::WorkArea;

namespace binding_detail {

namespace {

// Only the wanted kind is named here; RowBinding's invalid() puts the table and field in front of
// it.
Status wrong_kind(const char* wanted) { return Status::invalid(std::string("the field does not hold ") + wanted); }

}  // namespace

Value to_value(const std::string& v) { return v; }
// Every number goes into a Value as a double, the only number kind the from_value overloads read.
Value to_value(int v) { return static_cast<double>(v); }
Value to_value(double v) { return v; }
Value to_value(bool v) { return v; }
Value to_value(const Date& v) { return v; }

Status from_value(const Value& v, std::string& out, TextLoad text) {
  const auto* s = std::get_if<std::string>(&v);
  if (s == nullptr) return wrong_kind("text");
  // kAsStored keeps the record's padding, so "Caprinos" in a C 22 field comes back with 14
  // trailing blanks.
  out = text == TextLoad::kTrimmed ? trim(*s) : *s;
  return Status::ok();
}

Status from_value(const Value& v, int& out, TextLoad) {
  const auto* d = std::get_if<double>(&v);
  if (d == nullptr) return wrong_kind("a number");
  // NaN, infinities and anything beyond ±2e9 are refused before the cast, because 2e9 is below
  // INT_MAX and the conversion cannot overflow; lround sends halves away from zero, so 2.5 gives
  // 3.
  if (!std::isfinite(*d) || std::fabs(*d) > 2e9) return Status::invalid("number out of range");
  out = static_cast<int>(std::lround(*d));
  return Status::ok();
}

Status from_value(const Value& v, double& out, TextLoad) {
  const auto* d = std::get_if<double>(&v);
  if (d == nullptr) return wrong_kind("a number");
  out = *d;
  return Status::ok();
}

Status from_value(const Value& v, bool& out, TextLoad) {
  const auto* b = std::get_if<bool>(&v);
  if (b == nullptr) return wrong_kind("a logical");
  out = *b;
  return Status::ok();
}

Status from_value(const Value& v, Date& out, TextLoad) {
  const auto* d = std::get_if<Date>(&v);
  if (d == nullptr) return wrong_kind("a date");
  out = *d;
  return Status::ok();
}

// Example: "  1.234,56" is trimmed, its "." dropped and its "," turned into a point, giving
// "1234.56" and then 1234.56. A "." is always taken as a thousands separator, so "12.5" reads as
// 125.
Status amount_value(const std::string& text, Value& out) {
  std::string plain;
  for (char c : trim(text)) {
    if (c == '.') continue;
    plain += c == ',' ? '.' : c;
  }
  // A blank cell, such as a fresh AmountTable's "", reads as 0; loading it back shows it as
  // "0,00".
  if (plain.empty()) {
    out = 0.0;
    return Status::ok();
  }
  // Only one leading minus and one point are allowed, and any other character fails ("12a,00"
  // fails at 'a'); the digit count rejects "-" or "," on their own.
  std::size_t i = plain[0] == '-' ? 1 : 0;
  std::size_t digits = 0;
  bool point = false;
  for (; i < plain.size(); ++i) {
    if (plain[i] == '.' && !point) {
      point = true;
    } else if (plain[i] >= '0' && plain[i] <= '9') {
      ++digits;
    } else {
      return Status::invalid("\"" + text + "\" is not an amount");
    }
  }
  if (digits == 0) return Status::invalid("\"" + text + "\" is not an amount");
  out = std::stod(plain);
  return Status::ok();
}

// With "@E 999,999,999.99", the value 1234.56 comes out as "      1.234,56", 14 characters wide.
std::string amount_text(const Value& v, const char* picture) { return runtime::picture::format(v, picture); }

}  // namespace binding_detail

namespace {

// ('N', 12, 2) gives "N 12,2", and ('C', 22, 0) gives "C 22".
std::string type_text(char type, int length, int decimals) {
  std::string out(1, type);
  out += " " + std::to_string(length);
  if (decimals > 0) out += "," + std::to_string(decimals);
  return out;
}

// Texts are shown quoted and logicals as .T. or .F.; numbers use %.6g, so 1234567 shows as
// "1.23457e+06".
std::string shown(const Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return "\"" + *s + "\"";
  if (const auto* d = std::get_if<double>(&v)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", *d);
    return buf;
  }
  if (const auto* b = std::get_if<bool>(&v)) return *b ? ".T." : ".F.";
  return std::get<Date>(v).dtos();
}

// Whether the value fits a field of this type and size; the reason when not.
std::string misfit(char type, int length, int decimals, const Value& v) {
  switch (type) {
    case 'C':
    case 'M': {
      const auto* s = std::get_if<std::string>(&v);
      if (s == nullptr) return "not a text";
      // The length of a C field is counted in bytes, which is one byte per character in code page
      // 860; an M field has no length check.
      if (type == 'C' && static_cast<int>(s->size()) > length) return "longer than the field";
      return {};
    }
    case 'N':
    case 'F': {
      const auto* d = std::get_if<double>(&v);
      if (d == nullptr) return "not a number";
      const auto digits = runtime::picture::decimal_text(*d, decimals);
      if (digits.int_digits.empty()) return "not a finite number";
      // The width is sign + integer digits + point + decimals: -1e9 in N 12,2 needs 1 + 10 + 1 + 2
      // = 14, and 14 > 12 is refused; 999999999.99 needs 12 and fits.
      const int width =
          (digits.negative ? 1 : 0) + static_cast<int>(digits.int_digits.size()) + (decimals > 0 ? 1 + decimals : 0);
      if (width > length) return "wider than the field";
      return {};
    }
    case 'D':
      return std::holds_alternative<Date>(v) ? std::string() : "not a date";
    case 'L':
      return std::holds_alternative<bool>(v) ? std::string() : "not a logical";
    default:
      return "a field of another type";
  }
}

// Example: "ZEP109: 1.23457e+06 does not fit I7_1A (N 6): wider than the field".
Status misfit_status(std::string_view table, std::string_view field, char type, int length, int decimals,
                     const Value& v) {
  const std::string why = misfit(type, length, decimals, v);
  if (why.empty()) return Status::ok();
  return Status::invalid(std::string(table) + ": " + shown(v) + " does not fit " + std::string(field) + " (" +
                         type_text(type, length, decimals) + "): " + why);
}

}  // namespace

bool RowAccess::has_field(WorkArea& area, const std::string& field) { return area.field_index(field) >= 0; }

// Stops at the first failed read and returns only its status, so a caller never gets part of a
// row; RowBinding::load relies on this to leave its members unchanged.
Result<std::vector<Value>> RowAccess::read(WorkArea& area, const std::vector<std::string>& fields) {
  std::vector<Value> out;
  out.reserve(fields.size());
  for (const std::string& name : fields) {
    auto v = area.get(name);
    if (!v) return Status(v.status());
    out.push_back(std::move(*v));
  }
  return out;
}

// Two passes: the first resolves every name and checks every value, and only then does the second
// put them. This way a misfit in the last field leaves the record untouched. `values` must hold
// one value per field, in the same order.
Status RowAccess::write(WorkArea& area, const std::vector<std::string>& fields, const std::vector<Value>& values) {
  std::vector<int> index(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    index[i] = area.field_index(fields[i]);
    if (index[i] < 0) return Status::invalid(area.alias() + ": no field " + fields[i]);
    const FieldDesc& f = area.fields()[static_cast<std::size_t>(index[i])];
    // The check uses the field as the open table defines it, not as the layout does.
    if (Status s = misfit_status(area.alias(), f.name, static_cast<char>(f.type), f.length, f.decimals, values[i]); !s)
      return s;
  }
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (Status s = area.put(index[i], values[i]); !s) return s;
  return Status::ok();
}

// Needs no open table: RowBinding::fits and misfit use it to check members against the layout's
// declared sizes.
Status RowAccess::fits(const TableLayout& layout, const std::string& field, const Value& value) {
  const FieldSpec* f = find_field(layout, field);
  if (f == nullptr) return Status::invalid(std::string(layout.base) + ": no field " + field);
  return misfit_status(layout.base, f->name, f->type, f->length, f->decimals, value);
}

}  // namespace zep
