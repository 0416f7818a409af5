#include "tools/zepdb/zepdb.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>

#include "runtime/table/internal/area.h"
#include "runtime/table/internal/dbf_file.h"
#include "runtime/table/internal/dbt_memo.h"
#include "runtime/table/internal/order.h"
#include "runtime/table/table.h"
#include "tools/zepdb/sharing.h"

namespace tools::zepdb {
namespace {

using runtime::Date;
using runtime::Result;
using runtime::Status;
using runtime::Value;
using namespace runtime::table;

constexpr const char* kUsage =
    "usage: zepdb dump TABLE.dbf [--order INDEX.cdx]\n"
    "       zepdb seek TABLE.dbf INDEX.cdx [--soft]\n"
    "       zepdb create TABLE.dbf NAME:TYPE:LENGTH[:DECIMALS] ...\n"
    "       zepdb load TABLE.dbf RECORDS.txt\n"
    "       zepdb index TABLE.dbf \"KEY EXPRESSION\" INDEX.cdx\n"
    "       zepdb check TABLE.dbf [INDEX.cdx ...]\n"
    "       zepdb pack TABLE.dbf [INDEX.cdx ...]\n"
    "       zepdb append TABLE.dbf N TAG\n"
    "       zepdb update TABLE.dbf RECNO FIELD N\n"
    "       zepdb hold TABLE.dbf shared|exclusive|flock|rlock SECONDS [RECNO]\n";

struct Io {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  Files& files;
  runtime::Clock& clock;
};

int fail(Io& io, const Status& s) {
  io.err << "zepdb: " << s.message() << "\n";
  return 1;
}

std::string trim(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string show_number(const FieldDesc& f, double v, std::string_view raw) {
  std::string s = format_number(v, 40, f.decimals);
  if (s.empty()) return trim(std::string(raw));
  return trim(s);
}

// One field as the records files show it.
Result<std::string> show_field(WorkArea& area, int i) {
  const FieldDesc& f = area.fields()[static_cast<std::size_t>(i)];
  auto v = area.get(i);
  if (!v) return v.status();
  switch (f.type) {
    case FieldType::kChar:
    case FieldType::kMemo: return std::get<std::string>(*v);
    case FieldType::kNumeric:
    case FieldType::kFloat: return show_number(f, std::get<double>(*v), "");
    case FieldType::kDate: return std::get<Date>(*v).dtos();
    case FieldType::kLogical: return std::string(std::get<bool>(*v) ? "T" : "F");
  }
  return std::string();
}

int dump_records(Io& io, const std::string& table) {
  Engine engine(io.files, io.clock);
  engine.set_hide_deleted(false);
  WorkArea& a = engine.area(1);
  if (Status s = a.use(table, OpenOptions{false, true, ""}); !s) return fail(io, s);
  std::string line;
  for (Status s = a.go_top(); !a.eof(); s = a.skip(1)) {
    if (!s) return fail(io, s);
    auto del = a.deleted();
    if (!del) return fail(io, del.status());
    line = std::to_string(a.recno()) + (*del ? "|*" : "| ");
    for (int i = 0; i < static_cast<int>(a.fields().size()); ++i) {
      auto f = show_field(a, i);
      if (!f) return fail(io, f.status());
      line += '|';
      line += *f;
    }
    line += '\n';
    io.out << line;
  }
  return 0;
}

// Opens the table for reading as a workstation in shared use does, so that
// work holding it exclusively (a pack, a reorganisation) is never read half
// done.
Result<std::unique_ptr<DbfFile>> open_shared(Io& io, const std::string& table) {
  auto dbf = DbfFile::open(io.files, table, false);
  if (!dbf) return dbf.status();
  auto got = lock_open_mode((*dbf)->file(), LockKind::kShared);
  if (!got) return got.status();
  if (!*got) return Status::locked(table + ": held exclusively by another workstation");
  return dbf;
}

int dump_order(Io& io, const std::string& table, const std::string& index) {
  auto dbf = open_shared(io, table);
  if (!dbf) return fail(io, dbf.status());
  auto order = Order::open(io.files, index, **dbf, true);
  if (!order) return fail(io, order.status());
  auto entries = (*order)->entries();
  if (!entries) return fail(io, entries.status());
  io.out << "# key: " << (*order)->expression() << "\n";
  std::string rec((*dbf)->record_length(), ' ');
  for (const auto& [key, recno] : *entries) {
    char mark = '?';
    if (recno >= 1 && recno <= (*dbf)->record_count()) {
      if (Status s = (*dbf)->read_record(recno, rec.data()); !s) return fail(io, s);
      mark = rec[0];
    }
    io.out << recno << '|' << mark << '|' << (*order)->show_key(key) << '\n';
  }
  return 0;
}

Result<bool> seek_text(WorkArea& a, const std::string& text, bool soft) {
  auto r = a.seek(Value(text), soft);
  if (r || r.status().code() != runtime::StatusCode::kInvalid) return r;
  char* end = nullptr;
  double d = std::strtod(text.c_str(), &end);
  if (end != text.c_str() && *end == '\0') {
    r = a.seek(Value(d), soft);
    if (r || r.status().code() != runtime::StatusCode::kInvalid) return r;
  }
  if (auto date = Date::from_dtos(text)) return a.seek(Value(*date), soft);
  return r;
}

int seek(Io& io, const std::string& table, const std::string& index, bool soft) {
  Engine engine(io.files, io.clock);
  engine.set_hide_deleted(false);  // the maintainers see every record
  WorkArea& a = engine.area(1);
  if (Status s = a.use(table, OpenOptions{false, true, ""}); !s) return fail(io, s);
  auto n = a.open_index(index);
  if (!n) return fail(io, n.status());
  if (Status s = a.set_order(*n); !s) return fail(io, s);
  std::string line;
  while (std::getline(io.in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto found = seek_text(a, line, soft);
    if (!found) return fail(io, found.status());
    io.out << line << '|' << (*found ? "found" : "notfound") << '|';
    if (a.eof()) io.out << "eof\n";
    else io.out << a.recno() << '\n';
  }
  return 0;
}

int create(Io& io, const std::string& table, const std::vector<std::string>& field_texts) {
  std::vector<FieldDesc> fields;
  for (const auto& field_text : field_texts) {
    std::vector<std::string> parts;
    std::stringstream ss(field_text);
    for (std::string p; std::getline(ss, p, ':');) parts.push_back(p);
    if (parts.size() < 3 || parts.size() > 4 || parts[1].size() != 1) {
      io.err << "zepdb: bad field \"" << field_text << "\" (NAME:TYPE:LENGTH[:DECIMALS])\n";
      return 2;
    }
    FieldDesc f;
    f.name = parts[0];
    f.type = static_cast<FieldType>(std::toupper(static_cast<unsigned char>(parts[1][0])));
    const long len = std::strtol(parts[2].c_str(), nullptr, 10);
    const long dec = parts.size() == 4 ? std::strtol(parts[3].c_str(), nullptr, 10) : 0;
    if (len < 1 || len > 65000 || dec < 0 || dec > 255 || (len > 255 && f.type != FieldType::kChar)) {
      io.err << "zepdb: bad size in \"" << field_text << "\"\n";
      return 2;
    }
    f.length = static_cast<std::uint16_t>(len);
    f.decimals = static_cast<std::uint8_t>(dec);
    fields.push_back(f);
  }
  Engine engine(io.files, io.clock);
  if (Status s = engine.create_table(table, fields, false); !s) return fail(io, s);
  return 0;
}

bool is_record_start(std::string_view text, std::size_t pos) {
  std::size_t i = pos;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return i > pos && i + 2 < text.size() && text[i] == '|' && (text[i + 1] == ' ' || text[i + 1] == '*') &&
         text[i + 2] == '|';
}

int load(Io& io, const std::string& table, const std::string& records) {
  auto rf = io.files.open(records, OpenMode{false, false, false});
  if (!rf) return fail(io, rf.status());
  auto size = (*rf)->size();
  if (!size) return fail(io, size.status());
  std::string text(*size, '\0');
  auto got = (*rf)->read_at(0, text.data(), text.size());
  if (!got) return fail(io, got.status());
  Engine engine(io.files, io.clock);
  WorkArea& a = engine.area(1);
  if (Status s = a.use(table, OpenOptions{true, false, ""}); !s) return fail(io, s);
  const auto& fields = a.fields();
  std::size_t pos = 0;
  int line_no = 1;
  auto bad = [&](const std::string& what) {
    io.err << "zepdb: " << records << ": record " << line_no << ": " << what << "\n";
    return 1;
  };
  while (pos < text.size()) {
    if (!is_record_start(text, pos)) return bad("does not start with \"number|mark|\"");
    pos = text.find('|', pos) + 1;
    const bool deleted = text[pos] == '*';
    pos += 2;
    if (Status s = a.append_blank(); !s) return fail(io, s);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const FieldDesc& f = fields[i];
      const bool last = i + 1 == fields.size();
      std::size_t end;
      if (f.type == FieldType::kChar) {
        end = pos + field_width(f);
      } else if (f.type == FieldType::kMemo && last) {
        end = pos;
        while (true) {
          end = text.find('\n', end);
          if (end == std::string::npos || end + 1 >= text.size() || is_record_start(text, end + 1)) break;
          ++end;
        }
        if (end == std::string::npos) end = text.size();
      } else {
        end = text.find(last ? '\n' : '|', pos);
        if (end == std::string::npos) end = text.size();
      }
      if (end > text.size()) return bad("field " + f.name + " is cut short");
      std::string raw = text.substr(pos, end - pos);
      Value v;
      switch (f.type) {
        case FieldType::kChar:
        case FieldType::kMemo: v = raw; break;
        case FieldType::kNumeric:
        case FieldType::kFloat: {
          std::string t = trim(raw);
          char* stop = nullptr;
          double d = std::strtod(t.c_str(), &stop);
          if (!t.empty() && *stop != '\0') return bad("field " + f.name + ": not a number: " + raw);
          v = d;
          break;
        }
        case FieldType::kDate: {
          auto d = Date::from_dtos(raw);
          if (!d) return bad("field " + f.name + ": not a date: " + raw);
          v = *d;
          break;
        }
        case FieldType::kLogical: v = raw == "T"; break;
      }
      if (Status s = a.put(static_cast<int>(i), v); !s) return fail(io, s);
      pos = end;
      const char sep = last ? '\n' : '|';
      if (pos < text.size() && text[pos] != sep) return bad("field " + f.name + " is followed by no separator");
      ++pos;
    }
    if (deleted)
      if (Status s = a.delete_record(); !s) return fail(io, s);
    ++line_no;
  }
  if (Status s = a.close(); !s) return fail(io, s);
  return 0;
}

int index(Io& io, const std::string& table, const std::string& expr, const std::string& cdx) {
  Engine engine(io.files, io.clock);
  WorkArea& a = engine.area(1);
  if (Status s = a.use(table, OpenOptions{true, false, ""}); !s) return fail(io, s);
  auto n = a.index_on(expr, cdx);
  if (!n) return fail(io, n.status());
  if (Status s = a.close(); !s) return fail(io, s);
  return 0;
}

// What a field may hold as the engine reads it: a number between blanks, a
// logical letter, a memo block number (digits among blanks). Dates are
// checked with Date::from_dtos.
bool holds_its_type(const FieldDesc& f, std::string_view raw) {
  constexpr std::string_view kBlanks(" \0", 2);
  const auto first = raw.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return true;  // blank: empty value
  switch (f.type) {
    case FieldType::kNumeric:
    case FieldType::kFloat: {
      std::string_view t = raw.substr(first, raw.find_last_not_of(kBlanks) + 1 - first);
      if (t.front() == '-') t.remove_prefix(1);
      bool digit = false, point = false;
      for (char c : t) {
        if (c >= '0' && c <= '9') digit = true;
        else if (c == '.' && !point) point = true;
        else return false;
      }
      return digit;
    }
    case FieldType::kLogical: return std::string_view("TtFfYyNn?").find(raw[0]) != std::string_view::npos;
    case FieldType::kMemo:
      return f.length == 4 || raw.find_first_not_of(std::string_view("0123456789 \0", 12)) == std::string_view::npos;
    default: return true;
  }
}

int check(Io& io, const std::string& table, const std::vector<std::string>& indexes) {
  auto dbf = open_shared(io, table);
  if (!dbf) return fail(io, dbf.status());
  DbfFile& d = **dbf;
  int problems = 0;
  auto report = [&](const std::string& what) {
    if (++problems <= 20) io.out << what << "\n";
  };
  // The count and the file's length are read under the append lock, so that
  // a record another process is appending does not count as left over.
  const LockRange al = append_lock(d.lock_geometry());
  auto appending = lock_briefly(d.file(), al, io.clock, LockKind::kShared);
  if (!appending) return fail(io, appending.status());
  if (Status s = d.reload_count(); !s) return fail(io, s);
  auto on_disk = d.records_on_disk();
  if (*appending) (void)d.file().unlock(al.offset, al.length);
  if (!on_disk) return fail(io, on_disk.status());
  const std::uint32_t count = d.record_count();
  if (*on_disk > count)
    report(table + ": the file holds " + std::to_string(*on_disk) + " whole records, the header counts " +
           std::to_string(count) + " (other programs show them all)");
  std::string rec(d.record_length(), ' ');
  std::vector<std::string> records;
  records.reserve(count);
  for (std::uint32_t n = 1; n <= count; ++n) {
    if (Status s = d.read_record(n, rec.data()); !s) return fail(io, s);
    if (rec[0] != ' ' && rec[0] != '*')
      report(table + ": record " + std::to_string(n) + ": bad deletion mark");
    for (const FieldDesc& f : d.fields()) {
      std::string_view raw = std::string_view(rec).substr(f.offset, field_width(f));
      if (f.type == FieldType::kDate && !Date::from_dtos(raw))
        report(table + ": record " + std::to_string(n) + ": field " + f.name + " is not a date");
      else if (!holds_its_type(f, raw))
        report(table + ": record " + std::to_string(n) + ": field " + f.name + " holds \"" + std::string(raw) +
               "\", not a value of type " + static_cast<char>(f.type));
    }
    records.push_back(rec);
  }
  for (const auto& cdx : indexes) {
    auto order = Order::open(io.files, cdx, d, true);
    if (!order) {
      report(order.status().message());
      continue;
    }
    auto entries = (*order)->entries();
    if (!entries) {
      report(entries.status().message());
      continue;
    }
    if (entries->size() != count)
      report(cdx + ": " + std::to_string(entries->size()) + " keys for " + std::to_string(count) + " records");
    std::vector<bool> seen(count + 1, false);
    for (std::size_t i = 0; i < entries->size(); ++i) {
      const auto& [key, recno] = (*entries)[i];
      if (recno < 1 || recno > count) {
        report(cdx + ": key for record " + std::to_string(recno) + ", which does not exist");
        continue;
      }
      if (seen[recno]) report(cdx + ": record " + std::to_string(recno) + " has two keys");
      seen[recno] = true;
      if ((*order)->key_of(records[recno - 1]) != key)
        report(cdx + ": record " + std::to_string(recno) + " has a wrong key");
      if (i > 0) {
        const auto& [pk, pr] = (*entries)[i - 1];
        if (pk > key || (pk == key && pr > recno))
          report(cdx + ": keys out of order at record " + std::to_string(recno));
      }
    }
  }
  if (problems > 20) io.out << "... " << problems - 20 << " more\n";
  if (problems == 0) io.out << table << ": ok\n";
  return problems == 0 ? 0 : 1;
}

int pack(Io& io, const std::string& table, const std::vector<std::string>& indexes) {
  Engine engine(io.files, io.clock);
  WorkArea& a = engine.area(1);
  if (Status s = a.use(table, OpenOptions{true, false, ""}); !s) return fail(io, s);
  for (const auto& cdx : indexes) {
    auto n = a.open_index(cdx);
    if (!n) return fail(io, n.status());
  }
  if (Status s = a.pack(); !s) return fail(io, s);
  if (Status s = a.close(); !s) return fail(io, s);
  return 0;
}

}  // namespace

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
        Files& files, runtime::Clock& clock) {
  Io io{in, out, err, files, clock};
  auto usage = [&] {
    err << kUsage;
    return 2;
  };
  if (args.size() < 2) return usage();
  const std::string& cmd = args[0];
  const std::string& table = args[1];
  std::vector<std::string> rest(args.begin() + 2, args.end());
  if (cmd == "dump") {
    if (rest.empty()) return dump_records(io, table);
    if (rest.size() == 2 && rest[0] == "--order") return dump_order(io, table, rest[1]);
    return usage();
  }
  if (cmd == "seek") {
    if (rest.size() == 1) return seek(io, table, rest[0], false);
    if (rest.size() == 2 && rest[1] == "--soft") return seek(io, table, rest[0], true);
    return usage();
  }
  if (cmd == "create" && !rest.empty()) return create(io, table, rest);
  if (cmd == "load" && rest.size() == 1) return load(io, table, rest[0]);
  if (cmd == "index" && rest.size() == 2) return index(io, table, rest[0], rest[1]);
  if (cmd == "check") return check(io, table, rest);
  if (cmd == "pack") return pack(io, table, rest);
  const SharingIo sharing{out, err, files, clock};
  int code = -1;
  if (cmd == "append" && rest.size() == 2) code = append(sharing, table, rest[0], rest[1]);
  if (cmd == "update" && rest.size() == 3) code = update(sharing, table, rest[0], rest[1], rest[2]);
  if (cmd == "hold" && (rest.size() == 2 || rest.size() == 3))
    code = hold(sharing, table, rest[0], rest[1], rest.size() == 3 ? rest[2] : "");
  return code < 0 || code == 2 ? usage() : code;
}

}  // namespace tools::zepdb
