#pragma once
// A typed value as fields and variables hold them: code-page-860 text, a
// number, a date or a logical.

#include <string>
#include <variant>

#include "runtime/base/date.h"

namespace runtime {

using Value = std::variant<std::string, double, Date, bool>;

inline bool is_text(const Value& v) { return std::holds_alternative<std::string>(v); }
inline bool is_number(const Value& v) { return std::holds_alternative<double>(v); }
inline bool is_date(const Value& v) { return std::holds_alternative<Date>(v); }
inline bool is_logical(const Value& v) { return std::holds_alternative<bool>(v); }

}  // namespace runtime
