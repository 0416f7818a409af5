// zepdb append, update and hold: the program's own shared-use path (NETUSE,
// ADD_REC, record and file locks) on the command line, with the arguments,
// output and exit codes of the other engine's test tool, so that one script
// can put either engine on either side of a table.

#include "tools/zepdb/sharing.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "runtime/table/net.h"
#include "runtime/table/table.h"

namespace tools::zepdb {
namespace {

using runtime::Clock;
using runtime::Date;
using runtime::Status;
using runtime::Value;
using namespace runtime::table;

constexpr int kRefused = 3;

// zepdb has no keyboard and no status line: a wait step is one millisecond
// (the other engine's tool retries as often), and the waits' texts go
// nowhere.
class QuietWait final : public WaitUi {
 public:
  explicit QuietWait(Clock& clock) : clock_(clock) {}
  void status_centered(std::string_view) override {}
  void status_from_col1(std::string_view) override {}
  void clear_status() override {}
  runtime::keys::Key wait_key(int) override {
    clock_.sleep_ms(1);
    return runtime::keys::Key();
  }

 private:
  Clock& clock_;
};

// ADD_REC's wait in half-second steps; with one-millisecond steps this is
// about two seconds of retries, enough for appenders that hold the append
// lock for a moment and short for a table another process keeps locked.
constexpr double kAppendWait = 1000;

bool parse_count(const std::string& text, long& n) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc() && end == text.data() + text.size() && n >= 0;
}

// What the n-th record of an appender tagged `tag` holds, field by field:
// text "TAG-0000001" (cut to the width), the number n (its last digits when
// it does not fit), the date 2008-01-01 plus n days, logicals true.
Value value_for(const FieldDesc& f, const std::string& tag, long n) {
  switch (f.type) {
    case FieldType::kChar:
    case FieldType::kMemo: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "-%07ld", n);
      return Value(tag + buf);
    }
    case FieldType::kNumeric:
    case FieldType::kFloat: {
      const int digits = std::max(1, static_cast<int>(f.length) - (f.decimals > 0 ? f.decimals + 1 : 0));
      const double limit = std::pow(10.0, std::min(digits, 15));
      return Value(std::fmod(static_cast<double>(n), limit));
    }
    case FieldType::kDate: return Value(Date::from_julian(Date::from_ymd(2008, 1, 1).julian() + n));
    case FieldType::kLogical: return Value(true);
  }
  return Value();
}

int refused(std::ostream& out, const std::string& what) {
  out << what << " -> REFUSED\n";
  return kRefused;
}

bool open_table(Engine& engine, const std::string& table, bool exclusive, std::ostream& err, Status& why) {
  engine.select(1);
  engine.set_notice([&err](const std::string& text) { err << "zepdb: " << text << "\n"; });
  if (NETUSE(engine, table, exclusive, 0, {}, &why)) return true;
  if (why.code() != runtime::StatusCode::kLocked) err << "zepdb: " << why.message() << "\n";
  return false;
}

}  // namespace

int append(const SharingIo& io, const std::string& table, const std::string& count, const std::string& tag) {
  long n = 0;
  if (!parse_count(count, n)) return 2;
  Engine engine(io.files, io.clock);
  Status why;
  if (!open_table(engine, table, false, io.err, why))
    return why.code() == runtime::StatusCode::kLocked ? refused(io.out, "open shared") : 1;
  WorkArea& area = engine.current();
  QuietWait wait(io.clock);
  for (long i = 1; i <= n; ++i) {
    if (!ADD_REC(engine, wait, kAppendWait, &why)) {
      if (why.code() == runtime::StatusCode::kLocked) return refused(io.out, "append");
      io.err << "zepdb: " << why.message() << "\n";
      return 1;
    }
    for (const FieldDesc& f : area.fields()) {
      if (Status s = area.put(f.name, value_for(f, tag, i)); !s) {
        io.err << "zepdb: " << s.message() << "\n";
        return 1;
      }
    }
    const std::uint32_t recno = area.recno();
    Status s = area.commit();
    if (s) s = area.unlock();
    if (!s) {
      io.err << "zepdb: " << s.message() << "\n";
      return 1;
    }
    io.out << recno << "\n" << std::flush;  // committed: a test may kill us now
  }
  return area.close() ? 0 : 1;
}

int update(const SharingIo& io, const std::string& table, const std::string& recno_text, const std::string& field,
           const std::string& count) {
  long n = 0, recno = 0;
  if (!parse_count(count, n) || !parse_count(recno_text, recno) || recno < 1) return 2;
  Engine engine(io.files, io.clock);
  Status why;
  if (!open_table(engine, table, false, io.err, why))
    return why.code() == runtime::StatusCode::kLocked ? refused(io.out, "open shared") : 1;
  WorkArea& area = engine.current();
  auto fail = [&](const Status& s) {
    io.err << "zepdb: " << s.message() << "\n";
    return 1;
  };
  const int index = area.field_index(field);
  if (index < 0) return fail(Status::invalid(table + ": no field " + field));
  if (Status s = area.go_to(static_cast<std::uint32_t>(recno)); !s) return fail(s);
  if (area.eof()) return fail(Status::invalid(table + ": no record " + recno_text));
  for (long i = 0; i < n; ++i) {
    for (;;) {  // the record lock, retried every millisecond
      auto got = area.lock_record();  // reads the record afresh once locked
      if (!got) return fail(got.status());
      if (*got) break;
      io.clock.sleep_ms(1);
    }
    auto v = area.get(index);
    if (!v) return fail(v.status());
    const double* number = std::get_if<double>(&*v);
    if (number == nullptr) return fail(Status::invalid(table + ": field " + field + " is not a number"));
    Status s = area.put(index, Value(*number + 1));
    if (s) s = area.commit();
    if (s) s = area.unlock();
    if (!s) return fail(s);
  }
  io.out << "updated " << n << "\n";
  return area.close() ? 0 : 1;
}

int hold(const SharingIo& io, const std::string& table, const std::string& mode, const std::string& seconds_text,
         const std::string& recno_text) {
  long seconds = 0, recno = 0;
  if (!parse_count(seconds_text, seconds)) return 2;
  const bool exclusive = mode == "exclusive";
  if (mode != "shared" && !exclusive && mode != "flock" && mode != "rlock") return 2;
  if (mode == "rlock" && (!parse_count(recno_text, recno) || recno < 1)) return 2;
  Engine engine(io.files, io.clock);
  Status why;
  const std::string open_text = std::string("open ") + (exclusive ? "exclusive" : "shared");
  if (!open_table(engine, table, exclusive, io.err, why))
    return why.code() == runtime::StatusCode::kLocked ? refused(io.out, open_text) : 1;
  WorkArea& area = engine.current();
  std::string what = open_text;
  runtime::Result<bool> got = true;
  if (mode == "flock") {
    what = "flock";
    got = area.lock_file();
  } else if (mode == "rlock") {
    what = "rlock " + recno_text;
    if (Status s = area.go_to(static_cast<std::uint32_t>(recno)); !s) got = s;
    else if (area.eof()) got = Status::invalid(table + ": no record " + recno_text);
    else got = area.lock_record();
  }
  if (!got) {
    io.err << "zepdb: " << got.status().message() << "\n";
    return 1;
  }
  if (!*got) return refused(io.out, what);
  io.out << what << (what.starts_with("open") ? " -> OPENED\n" : " -> LOCKED\n") << std::flush;
  io.clock.sleep_ms(static_cast<int>(seconds * 1000));
  return area.close() ? 0 : 1;
}

}  // namespace tools::zepdb
