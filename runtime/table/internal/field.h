#pragma once
// A field of a DBF record as the table engine and the key expressions see it.

#include <cstdint>
#include <string>

namespace runtime::table {

enum class FieldType : char {
  kChar = 'C',
  kNumeric = 'N',
  kFloat = 'F',  // read as N
  kDate = 'D',
  kLogical = 'L',
  kMemo = 'M',
};

struct FieldDesc {
  std::string name;      // upper case, at most 10 characters
  FieldType type = FieldType::kChar;
  std::uint16_t length = 0;   // the field's full width in bytes (a C field may
                               // be wider than 255; see dbf_file.h for how the
                               // descriptor stores that)
  std::uint8_t decimals = 0;  // N and F only
  std::uint32_t offset = 0;  // of the field's first byte in the record, which
                             // starts with the one-byte deletion mark
};

}  // namespace runtime::table
