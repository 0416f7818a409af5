#pragma once
// The shared-use verbs of zepdb (see zepdb.h): append, update and hold.
// Each answers the exit code: 0 done, 1 failed, 2 bad arguments, 3 an open or
// lock refused (printed as "WHAT -> REFUSED").

#include <iosfwd>
#include <string>

#include "runtime/base/clock.h"
#include "runtime/table/internal/files.h"

namespace tools::zepdb {

struct SharingIo {
  std::ostream& out;
  std::ostream& err;
  runtime::table::Files& files;
  runtime::Clock& clock;
};

int append(const SharingIo& io, const std::string& table, const std::string& count, const std::string& tag);
int update(const SharingIo& io, const std::string& table, const std::string& recno, const std::string& field,
           const std::string& count);
// recno is used (and required) in mode "rlock" only.
int hold(const SharingIo& io, const std::string& table, const std::string& mode, const std::string& seconds,
         const std::string& recno);

}  // namespace tools::zepdb
