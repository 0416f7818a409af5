// libFuzzer target: an index key expression of arbitrary text is compiled
// against a register-like record and, when it compiles, evaluated over
// arbitrary record bytes and asked for seek keys. Errors are the expected
// answer to nonsense; a crash, a hang or a write outside the key is a bug.
//
// Input: the expression, a newline, then the record's bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/table/key_expr.h"

using runtime::Date;
using runtime::Value;
using runtime::table::FieldDesc;
using runtime::table::FieldType;
using runtime::table::KeyExpr;

namespace {

std::vector<FieldDesc> register_fields() {
  std::vector<FieldDesc> fields = {
      {"CPF", FieldType::kChar, 11, 0, 0},      {"NOME", FieldType::kChar, 40, 0, 0},
      {"ATV_EXTER", FieldType::kChar, 1, 0, 0}, {"VALOR", FieldType::kNumeric, 14, 2, 0},
      {"DATA", FieldType::kDate, 8, 0, 0},      {"QTD", FieldType::kFloat, 5, 0, 0},
      {"ATIVO", FieldType::kLogical, 1, 0, 0},  {"LONGO", FieldType::kChar, 300, 0, 0},
  };
  std::uint32_t offset = 1;
  for (FieldDesc& f : fields) {
    f.offset = offset;
    offset += f.length;
  }
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<FieldDesc> fields = register_fields();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const std::string_view expression = input.substr(0, newline);
  const std::string_view record = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
  auto key = KeyExpr::compile(expression, fields);
  if (!key) return 0;
  // The key must fill exactly its length, whatever the record holds.
  std::string out(key->length() + 1, '\x7F');
  key->evaluate(record, out.data());
  if (out.back() != '\x7F') __builtin_trap();
  if (key->evaluate(record) != out.substr(0, key->length())) __builtin_trap();
  (void)key->seek_key(Value(std::string(record.substr(0, 20))));
  (void)key->seek_key(Value(static_cast<double>(size) - 7.5));
  (void)key->seek_key(Value(Date::from_ymd(2008, 2, 29)));
  KeyExpr copy = *key;
  (void)copy.evaluate(record);
  return 0;
}
