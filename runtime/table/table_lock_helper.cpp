// A second workstation for the sharing tests: reads one command per line on
// standard input, runs it on its own engine and answers one line.
//   use PATH shared|exclusive   -> ok | locked | error MESSAGE
//   index PATH                  -> ok N (opens an index file as order N)
//   goto N | lock | flock | unlock | append | count | close
//   put FIELD TEXT              -> ok | error MESSAGE (text fields)
//   seek TEXT                   -> found N | notfound
//   quit
// Answers to lock, flock and append: ok (with the record number) or busy.

#include <iostream>
#include <sstream>
#include <string>

#include "runtime/base/clock.h"
#include "runtime/table/table.h"

using namespace runtime;
using namespace runtime::table;

namespace {

std::string answer(const Status& s) {
  if (s) return "ok";
  if (s.code() == StatusCode::kLocked) return "locked";
  return "error " + s.message();
}

std::string answer(const Result<bool>& r, WorkArea& a) {
  if (!r) return "error " + r.status().message();
  return *r ? "ok " + std::to_string(a.recno()) : "busy";
}

}  // namespace

int main() {
  SystemClock clock;
  Engine engine(posix_files(), clock);
  WorkArea& a = engine.area(1);
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string cmd, arg;
    in >> cmd;
    std::string out;
    if (cmd == "use") {
      std::string path, mode;
      in >> path >> mode;
      out = answer(a.use(path, OpenOptions{mode == "exclusive", false, ""}));
    } else if (cmd == "index") {
      in >> arg;
      auto n = a.open_index(arg);
      out = n ? "ok " + std::to_string(*n) : "error " + n.status().message();
      if (n) (void)a.set_order(*n);
    } else if (cmd == "goto") {
      std::uint32_t n = 0;
      in >> n;
      out = answer(a.go_to(n));
    } else if (cmd == "lock") {
      out = answer(a.lock_record(), a);
    } else if (cmd == "flock") {
      out = answer(a.lock_file(), a);
    } else if (cmd == "unlock") {
      out = answer(a.unlock());
    } else if (cmd == "append") {
      Status s = a.append_blank();
      out = s ? "ok " + std::to_string(a.recno()) : s.code() == StatusCode::kLocked ? "busy" : answer(s);
    } else if (cmd == "count") {
      auto n = a.reccount();
      out = n ? std::to_string(*n) : "error " + n.status().message();
    } else if (cmd == "put") {
      std::string field;
      in >> field;
      std::getline(in, arg);
      if (!arg.empty() && arg[0] == ' ') arg.erase(0, 1);
      out = answer(a.put(field, Value(arg)));
    } else if (cmd == "seek") {
      std::getline(in, arg);
      if (!arg.empty() && arg[0] == ' ') arg.erase(0, 1);
      auto f = a.seek(Value(arg));
      out = !f ? "error " + f.status().message() : *f ? "found " + std::to_string(a.recno()) : "notfound";
    } else if (cmd == "close") {
      out = answer(a.close());
    } else if (cmd == "quit") {
      break;
    } else {
      out = "error unknown command";
    }
    std::cout << out << std::endl;
  }
  return a.close() ? 0 : 1;
}
