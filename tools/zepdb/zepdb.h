#pragma once
// zepdb: the command-line tool over the table engine for the people who look
// after the data. The text formats are those of the test fixtures: one line
// per record, fields separated by '|', code page 860 bytes throughout.
//
//   zepdb dump TABLE.dbf [--order INDEX.cdx]
//   zepdb seek TABLE.dbf INDEX.cdx [--soft]      (values on standard input)
//   zepdb create TABLE.dbf NAME:TYPE:LENGTH[:DECIMALS] ...
//   zepdb load TABLE.dbf RECORDS.txt
//   zepdb index TABLE.dbf "KEY EXPRESSION" INDEX.cdx
//   zepdb check TABLE.dbf [INDEX.cdx ...]
//   zepdb pack TABLE.dbf [INDEX.cdx ...]

#include <iosfwd>
#include <string>
#include <vector>

#include "runtime/base/clock.h"
#include "runtime/table/internal/files.h"

namespace tools::zepdb {

// Runs one command (args without the program name); answers the exit code:
// 0 done, 1 check found a fault or the command failed, 2 bad usage.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err, runtime::table::Files& files, runtime::Clock& clock);

}  // namespace tools::zepdb
