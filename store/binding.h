#pragma once
// Rows and variables by declaration: a RowBinding ties fields of one table's
// layout to members of a struct (or of a struct's groups), and loads the
// current record into the members or stores the members into it.
//
//   struct Declaration {                       // common/context/declaration.h
//     std::string CPF = std::string(11, ' ');
//     AmountTable<12, 2> REND_RURAL{};         // "@E 999,999,999.99" texts
//     double I4_01 = 0;
//     int I7_1A = 0;
//   };
//   const RowBinding<Declaration>& main_record() {
//     static const RowBinding<Declaration> binding(Table::kZep109, [] {
//       std::vector<FieldBinding<Declaration>> f = {
//           {"CPF", &Declaration::CPF}, {"I4_01", &Declaration::I4_01}, {"I7_1A", &Declaration::I7_1A}};
//       for (auto& m : monthly_amounts(&Declaration::REND_RURAL, "I3_", {"OR", "OD"}, "@E 999,999,999.99"))
//         f.push_back(std::move(m));
//       return f;
//     }());
//     return binding;
//   }
//   if (Status s = main_record().load(area, ctx.declaration); !s) ...   // record -> members
//   if (Status s = main_record().store(ctx.declaration, area); !s) ...  // members -> record
//
// A row that feeds several groups binds the Context through its groups:
//   {"AQUEIMP", &Context::printing, &Printing::AQUEIMP}
// store/settings.h has load_row / store_row, which add the record lock and
// tell the user; a test calls check() on every binding (each field in its
// layout, bound once).
//
// Member types and the field types they take:
//   std::string     C (code page 860; as stored, padded to the field, or trimmed)
//   int, double     N (an int takes the value rounded to a whole number)
//   bool            L
//   runtime::Date   D
//   one cell of a table of texts, formatted with a picture: N (the monthly
//                   REND_RURAL, 12 months x receipts and expenses, as
//                   "@E 999,999,999.99" texts; see monthly_amounts)
//
// load reads every bound field of the current record first and changes the
// members only when all were read, so a failure leaves them as they were.
// store checks every value against the field the table holds (text length,
// a number's width with the field's decimals, a text amount that does not
// read as a number) before writing anything: a value that does not fit is
// refused with kInvalid naming the field, never cut or written as asterisks.
// The caller holds the record lock (REC_LOCK, ADD_REC) for store and
// commits or unlocks after it.
//
// Failure messages are for the diagnostics list and zepdb (English, naming
// the table, the field and the value); what the user reads is the caller's
// Portuguese text.

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/base/date.h"
#include "runtime/base/status.h"
#include "runtime/base/value.h"
#include "store/tables.h"

namespace runtime::table {
class WorkArea;
}

namespace zep {

// How a text member takes a C field on loading.
enum class TextLoad {
  kAsStored,  // padded with blanks to the field's width, as the record holds it
  kTrimmed,   // without leading and trailing blanks
};

// A table of texts holding amounts formatted with `picture` (REND_RURAL).
template <std::size_t Rows, std::size_t Columns>
using AmountTable = std::array<std::array<std::string, Columns>, Rows>;

namespace binding_detail {

// Member <-> Value conversions; a Value of another kind fails with kInvalid.
runtime::Value to_value(const std::string& v);
runtime::Value to_value(int v);
runtime::Value to_value(double v);
runtime::Value to_value(bool v);
runtime::Value to_value(const runtime::Date& v);
runtime::Status from_value(const runtime::Value& v, std::string& out, TextLoad text);
runtime::Status from_value(const runtime::Value& v, int& out, TextLoad);
runtime::Status from_value(const runtime::Value& v, double& out, TextLoad);
runtime::Status from_value(const runtime::Value& v, bool& out, TextLoad);
runtime::Status from_value(const runtime::Value& v, runtime::Date& out, TextLoad);
// A formatted amount ("1.234,56") read back as a number: "." separators
// dropped, "," as the decimal point, blank as 0. kInvalid when it is not one.
runtime::Status amount_value(const std::string& text, runtime::Value& out);
std::string amount_text(const runtime::Value& v, const char* picture);

}  // namespace binding_detail

// One field tied to one place in an S.
template <class S>
class FieldBinding {
 public:
  // A member of S: {"I4_01", &Declaration::I4_01}.
  template <class T>
  FieldBinding(std::string field, T S::*member, TextLoad text = TextLoad::kAsStored) : field_(std::move(field)) {
    get_ = [member](const S& s) { return binding_detail::to_value(s.*member); };
    set_ = [member, text](S& s, const runtime::Value& v) { return binding_detail::from_value(v, s.*member, text); };
  }
  // A member of a group of S: {"AQUEIMP", &Context::printing, &Printing::AQUEIMP}.
  template <class G, class T>
  FieldBinding(std::string field, G S::*group, T G::*member, TextLoad text = TextLoad::kAsStored)
      : field_(std::move(field)) {
    get_ = [group, member](const S& s) { return binding_detail::to_value(s.*group.*member); };
    set_ = [group, member, text](S& s, const runtime::Value& v) {
      return binding_detail::from_value(v, s.*group.*member, text);
    };
  }
  // One cell of a table of formatted amounts: (s.*table)[row][column].
  template <std::size_t R, std::size_t C>
  FieldBinding(std::string field, AmountTable<R, C> S::*table, std::size_t row, std::size_t column, const char* picture)
      : field_(std::move(field)) {
    get_ = [table, row, column](const S& s) {
      runtime::Value v;  // stays "" for a text that is not an amount (readable() says so)
      (void)binding_detail::amount_value((s.*table).at(row).at(column), v);
      return v;
    };
    set_ = [table, row, column, picture](S& s, const runtime::Value& v) {
      if (!runtime::is_number(v)) return runtime::Status::invalid("not a number");
      (s.*table).at(row).at(column) = binding_detail::amount_text(v, picture);
      return runtime::Status::ok();
    };
    check_ = [table, row, column](const S& s) {
      runtime::Value v;
      return binding_detail::amount_value((s.*table).at(row).at(column), v);
    };
  }

  // A value kept some other way (the declaration's exact amounts and head
  // counts): `get` gives it as the field takes it, `set` takes the field's
  // value, `check` (may be empty) says whether it can be given at all.
  FieldBinding(std::string field, std::function<runtime::Value(const S&)> get,
               std::function<runtime::Status(S&, const runtime::Value&)> set,
               std::function<runtime::Status(const S&)> check = {})
      : field_(std::move(field)), get_(std::move(get)), set_(std::move(set)), check_(std::move(check)) {}

  const std::string& field() const { return field_; }
  // The member's value as the field would take it.
  runtime::Value get(const S& s) const { return get_(s); }
  // Whether the member holds a value at all (a text amount that reads as a
  // number); OK for the other kinds.
  runtime::Status readable(const S& s) const { return check_ ? check_(s) : runtime::Status::ok(); }
  runtime::Status set(S& s, const runtime::Value& v) const { return set_(s, v); }

 private:
  std::string field_;
  std::function<runtime::Value(const S&)> get_;
  std::function<runtime::Status(S&, const runtime::Value&)> set_;
  std::function<runtime::Status(const S&)> check_;
};

// What loading does with a bound field the table lacks.
enum class Absent { kFails, kLeft };

// The non-template half of RowBinding: reading and writing the record.
class RowAccess {
 public:
  // Whether the area's table has the field.
  static bool has_field(runtime::table::WorkArea& area, const std::string& field);
  // Reads `fields` of the current record, in order; fails naming the table
  // and the field when the table lacks one or a read fails.
  static runtime::Result<std::vector<runtime::Value>> read(runtime::table::WorkArea& area,
                                                           const std::vector<std::string>& fields);
  // Checks every value against the table's field, then writes them all; a
  // value that does not fit fails with kInvalid before anything is written.
  static runtime::Status write(runtime::table::WorkArea& area, const std::vector<std::string>& fields,
                               const std::vector<runtime::Value>& values);
  // Whether `value` fits the layout's field `field`; kInvalid naming both
  // when not.
  static runtime::Status fits(const TableLayout& layout, const std::string& field, const runtime::Value& value);
};

// The bound fields of one table.
template <class S>
class RowBinding {
 public:
  // REQUIRES: every field is one of the layout's (checked by tests through
  // check()).
  RowBinding(Table table, std::initializer_list<FieldBinding<S>> fields) : RowBinding(table, std::vector(fields)) {}
  RowBinding(Table table, std::vector<FieldBinding<S>> fields) : table_(table), fields_(std::move(fields)) {
    for (const auto& f : fields_) names_.push_back(f.field());
  }

  Table table() const { return table_; }
  const TableLayout& layout() const { return layout_of(table_); }
  const std::vector<FieldBinding<S>>& fields() const { return fields_; }

  // The current record into the members; nothing changes on failure.
  // Absent::kLeft leaves the members of fields the table lacks (a table of
  // an older layout) as they are; kFails fails naming the field.
  runtime::Status load(runtime::table::WorkArea& area, S& s, Absent absent = Absent::kFails) const {
    std::vector<std::size_t> bound;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < fields_.size(); ++i)
      if (absent == Absent::kFails || RowAccess::has_field(area, names_[i])) {
        bound.push_back(i);
        names.push_back(names_[i]);
      }
    auto values = RowAccess::read(area, names);
    if (!values) return values.status();
    for (std::size_t k = 0; k < bound.size(); ++k)
      if (runtime::Status st = fields_[bound[k]].set(s, (*values)[k]); !st) return invalid(bound[k], st);
    return runtime::Status::ok();
  }
  // The bound field by name (as bound), nullptr when none.
  const FieldBinding<S>* find(std::string_view field) const {
    for (const auto& f : fields_)
      if (f.field() == field) return &f;
    return nullptr;
  }
  // The members into the current record; nothing is written unless every
  // value fits.
  runtime::Status store(const S& s, runtime::table::WorkArea& area) const {
    std::vector<runtime::Value> values;
    values.reserve(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (runtime::Status st = fields_[i].readable(s); !st) return invalid(i, st);
      values.push_back(fields_[i].get(s));
    }
    return RowAccess::write(area, names_, values);
  }
  // Whether every member's value fits its field of the layout.
  runtime::Status fits(const S& s) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (runtime::Status st = fields_[i].readable(s); !st) return invalid(i, st);
      if (runtime::Status st = RowAccess::fits(layout(), names_[i], fields_[i].get(s)); !st) return st;
    }
    return runtime::Status::ok();
  }
  // The first bound field whose member does not fit its field of the
  // layout; "" when all fit.
  std::string misfit(const S& s) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (!fields_[i].readable(s) || !RowAccess::fits(layout(), names_[i], fields_[i].get(s))) return names_[i];
    }
    return {};
  }
  // Every bound field is a field of the layout and is bound once.
  runtime::Status check() const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      const FieldSpec* field = find_field(layout(), names_[i]);
      if (field == nullptr) return runtime::Status::invalid(std::string(layout().base) + ": no field " + names_[i]);
      for (std::size_t j = 0; j < i; ++j)
        if (find_field(layout(), names_[j]) == field)
          return runtime::Status::invalid(std::string(layout().base) + ": " + names_[i] + " bound twice");
    }
    return runtime::Status::ok();
  }

 private:
  runtime::Status invalid(std::size_t i, const runtime::Status& why) const {
    return runtime::Status::invalid(std::string(layout().base) + "." + names_[i] + ": " + why.message());
  }

  Table table_;
  std::vector<FieldBinding<S>> fields_;
  std::vector<std::string> names_;
};

// The 24 bindings of a monthly table of amounts: fields prefix + "01" +
// suffixes[0], prefix + "01" + suffixes[1], ... prefix + "12" + suffixes[1]
// ("I3_", {"OR", "OD"} gives I3_01OR, I3_01OD, ..., I3_12OD), row = month.
template <class S>
std::vector<FieldBinding<S>> monthly_amounts(AmountTable<12, 2> S::*table, std::string_view prefix,
                                             const std::array<std::string_view, 2>& suffixes, const char* picture) {
  std::vector<FieldBinding<S>> out;
  for (std::size_t month = 0; month < 12; ++month) {
    const std::string mm = std::string(month < 9 ? "0" : "") + std::to_string(month + 1);
    for (std::size_t column = 0; column < 2; ++column)
      out.emplace_back(std::string(prefix) + mm + std::string(suffixes[column]), table, month, column, picture);
  }
  return out;
}

}  // namespace zep
