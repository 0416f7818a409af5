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
//   zepdb append TABLE.dbf N TAG
//   zepdb update TABLE.dbf RECNO FIELD N
//   zepdb hold TABLE.dbf shared|exclusive|flock|rlock SECONDS [RECNO]
//
// append, update and hold work as a workstation does, through the shared-use
// routines (NETUSE, ADD_REC, record and file locks), and answer as the other
// engine's test tool (../shared/tools/xbase/xb) does: append prints each
// record number once the record is committed; update adds 1 to a numeric
// field N times, each under the record lock (retried every millisecond), and
// prints "updated N"; hold opens (and locks) as told, prints "open shared ->
// OPENED", "flock -> LOCKED", "rlock 5 -> LOCKED", holds for SECONDS and
// closes. A refused open or lock prints "... -> REFUSED" and exits with 3.

#include <iosfwd>
#include <string>
#include <vector>

#include "runtime/base/clock.h"
#include "runtime/table/internal/files.h"

namespace tools::zepdb {

// Runs one command (args without the program name); answers the exit code:
// 0 done, 1 check found a fault or the command failed, 2 bad usage, 3 an
// open or lock refused.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err, runtime::table::Files& files, runtime::Clock& clock);

}  // namespace tools::zepdb
