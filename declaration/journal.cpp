/*
 * Writes a save's journal to a file per terminal and finds journals left pending in a folder.
 * encode_journal lays the journal out as a magic line, the key, two named-value lists and each
 * table's fields and records, followed by an FNV-1a checksum of all of that and an "END" line;
 * decode_journal accepts only bytes whose magic, ending and checksum all agree, so a journal cut
 * short while being written reads as damaged. HeldJournal::write takes an exclusive lock before
 * replacing the file's contents. An empty file means no save is pending: remove empties the file
 * rather than deleting it, and pending_journals skips empty files and files locked by a running
 * save, and truncates damaged ones.
 */
#include "declaration/journal.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zep {

using runtime::Result;
using runtime::Status;
using runtime::Value;
using runtime::table::File;
using runtime::table::Files;
using runtime::table::LockKind;
using runtime::table::OpenMode;

namespace {

constexpr std::string_view kMagic = "ZEPJ1\n";
constexpr std::string_view kEnd = "END\n";

// 64-bit FNV-1a with its standard offset basis and prime: each byte is XORed in and then
// multiplied, so the sum depends on every byte and on their order.
std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Appends fields to `out` in the order called; Reader must read them back in the same order, since
// only lengths and one-letter tags mark where a field ends.
class Writer {
 public:
  void u16(std::uint16_t v) { raw(&v, 2); }
  void u32(std::uint32_t v) { raw(&v, 4); }
  void u64(std::uint64_t v) { raw(&v, 8); }
  void bytes(std::string_view s) { out.append(s); }
  void text32(std::string_view s) {
    u32(static_cast<std::uint32_t>(s.size()));
    bytes(s);
  }
  // Field names carry a 16-bit length and text a 32-bit one.
  void name(std::string_view s) {
    u16(static_cast<std::uint16_t>(s.size()));
    bytes(s);
  }
  // Each value is a tag letter followed by its bytes: C a 32-bit length and text, N the double's 8
  // raw bytes, D the date's 8 dtos characters, L one 'T' or 'F'.
  void value(const Value& v) {
    if (const auto* t = std::get_if<std::string>(&v)) {
      out.push_back('C');
      text32(*t);
    } else if (const auto* n = std::get_if<double>(&v)) {
      out.push_back('N');
      raw(n, 8);
    } else if (const auto* d = std::get_if<runtime::Date>(&v)) {
      out.push_back('D');
      bytes(d->dtos());
    } else {
      out.push_back('L');
      out.push_back(std::get<bool>(v) ? 'T' : 'F');
    }
  }
  void named(const std::vector<NamedValue>& values) {
    u32(static_cast<std::uint32_t>(values.size()));
    for (const auto& [n, v] : values) {
      name(n);
      value(v);
    }
  }
  std::string out;

 private:
  void raw(const void* p, std::size_t n) {  // the machine is little-endian, as the tables assume
    out.append(static_cast<const char*>(p), n);
  }
};

// Reads in the Writer's order; the first short read or bad tag clears ok_ and it stays cleared, so
// later reads give empty or zero values and the caller checks ok() once at the end.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool ok() const { return ok_; }
  std::uint16_t u16() { return fixed<std::uint16_t>(); }
  std::uint32_t u32() { return fixed<std::uint32_t>(); }
  std::string_view bytes(std::size_t n) {
    // at_ never passes in_.size(), so the subtraction cannot wrap; asking for more bytes than
    // remain fails instead of reading past the end.
    if (!ok_ || in_.size() - at_ < n) {
      ok_ = false;
      return {};
    }
    std::string_view s = in_.substr(at_, n);
    at_ += n;
    return s;
  }
  std::string name() { return std::string(bytes(u16())); }
  Value value() {
    const std::string_view tag = bytes(1);
    if (!ok_) return Value{};
    switch (tag[0]) {
      case 'C':
        return std::string(bytes(u32()));
      case 'N': {
        double d = 0;
        const std::string_view b = bytes(8);
        if (ok_) std::memcpy(&d, b.data(), 8);
        return d;
      }
      case 'D': {
        const std::string_view b = bytes(8);
        // Eight blanks read back as an empty date; any other text must parse as a dtos date, or
        // the read fails.
        if (b == "        ") return runtime::Date{};
        const auto d = runtime::Date::from_dtos(b);
        if (!d) ok_ = false;
        return d.value_or(runtime::Date{});
      }
      case 'L':
        // Any byte but 'T' reads as false, including a byte that is missing, which also clears
        // ok_.
        return bytes(1) == "T";
      default:
        ok_ = false;
        return Value{};
    }
  }
  std::vector<NamedValue> named() {
    std::vector<NamedValue> out;
    const std::uint32_t n = u32();
    // Stops at the first failure, so a damaged count cannot keep the loop running past the data.
    for (std::uint32_t i = 0; ok_ && i < n; ++i) {
      std::string field = name();
      Value v = value();
      out.emplace_back(std::move(field), std::move(v));
    }
    return out;
  }

 private:
  template <class T>
  T fixed() {
    T v{};
    const std::string_view b = bytes(sizeof(T));
    if (ok_) std::memcpy(&v, b.data(), sizeof(T));
    return v;
  }
  std::string_view in_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// The whole file's bytes.
Result<std::string> read_all(File& file) {
  // Sizes the buffer from the file's size, then trims it to what read_at returned, so a short read
  // yields fewer bytes, which decode_journal rejects.
  Result<std::uint64_t> size = file.size();
  if (!size) return size.status();
  std::string bytes(static_cast<std::size_t>(*size), '\0');
  Result<std::size_t> got = file.read_at(0, bytes.data(), bytes.size());
  if (!got) return got.status();
  bytes.resize(*got);
  return bytes;
}

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

std::string encode_journal(const SaveJournal& journal) {
  Writer w;
  w.bytes(kMagic);
  w.text32(journal.key);
  w.named(journal.register_values);
  w.named(journal.register_new_row);
  for (const JournalTable& t : journal.tables) {
    // Each table writes its field count and record count, then the names, then every record's
    // values field by field; the number of tables itself is not written.
    w.u32(static_cast<std::uint32_t>(t.fields.size()));
    w.u32(static_cast<std::uint32_t>(t.records.size()));
    for (const std::string& f : t.fields) w.name(f);
    for (const auto& record : t.records)
      for (const Value& v : record) w.value(v);
  }
  // The checksum covers everything from the magic on and, like the other numbers, is written in
  // native byte order.
  w.u64(fnv1a(w.out));
  w.bytes(kEnd);
  return std::move(w.out);
}

Result<SaveJournal> decode_journal(std::string_view bytes) {
  const Status torn = Status::corrupt("save journal: incomplete or damaged");
  // The smallest journal is the magic, 8 checksum bytes and "END\n"; anything shorter, with the
  // wrong start or without the ending is reported as damaged without being parsed.
  if (bytes.size() < kMagic.size() + 8 + kEnd.size() || bytes.substr(0, kMagic.size()) != kMagic ||
      !ends_with(bytes, kEnd))
    return torn;
  // body is the offset where the checksum starts: for 30 bytes in total, 30 - 4 - 8 = 18.
  const std::size_t body = bytes.size() - kEnd.size() - 8;
  std::uint64_t sum = 0;
  std::memcpy(&sum, bytes.data() + body, 8);
  if (sum != fnv1a(bytes.substr(0, body))) return torn;

  // The Reader sees only the bytes between the magic and the checksum.
  Reader r(bytes.substr(kMagic.size(), body - kMagic.size()));
  SaveJournal j;
  j.key = std::string(r.bytes(r.u32()));
  j.register_values = r.named();
  j.register_new_row = r.named();
  // The number of tables comes from a fresh SaveJournal, not from the bytes, so encode and decode
  // must agree on it; each table's records are read with that table's own field count.
  for (JournalTable& t : j.tables) {
    const std::uint32_t fields = r.u32(), records = r.u32();
    for (std::uint32_t i = 0; r.ok() && i < fields; ++i) t.fields.push_back(r.name());
    for (std::uint32_t i = 0; r.ok() && i < records; ++i) {
      std::vector<Value> record;
      record.reserve(fields);
      for (std::uint32_t f = 0; r.ok() && f < fields; ++f) record.push_back(r.value());
      t.records.push_back(std::move(record));
    }
  }
  if (!r.ok()) return torn;
  return j;
}

// folder is joined with no separator, so it must end in "/" or be empty: "/w/" and "07" give
// "/w/SALVA07.jnl".
std::string journal_path(std::string_view folder, std::string_view terminal) {
  return std::string(folder) + "SALVA" + std::string(terminal) + ".jnl";
}

// Syncing the folder itself makes a newly created file's name durable; an empty folder means the
// current one.
Status sync_folder(Files& files, const std::string& folder) {
  Result<std::unique_ptr<File>> dir = files.open(folder.empty() ? "." : folder, OpenMode{.write = false});
  if (!dir) return dir.status();
  return (*dir)->sync();
}

Result<HeldJournal> HeldJournal::write(Files& files, const std::string& folder, const std::string& path,
                                       const SaveJournal& journal) {
  // Checked before the open, because the open creates the file.
  const bool fresh = !files.exists(path);
  // Opened without truncating, so a journal another program holds is not wiped before the lock is
  // tried.
  Result<std::unique_ptr<File>> file = files.open(path, OpenMode{.write = true, .create = true, .truncate = false});
  if (!file) return file.status();
  Result<bool> locked = (*file)->try_lock_open(LockKind::kExclusive);
  if (!locked) return locked.status();
  if (!*locked) return Status::locked(path + ": another program writes this terminal's save journal");
  const std::string bytes = encode_journal(journal);
  // The contents are replaced only once the lock is held.
  Status st = (*file)->truncate(0);
  if (st) st = (*file)->write_at(0, bytes.data(), bytes.size());
  if (st) st = (*file)->sync();
  if (st && fresh) st = sync_folder(files, folder);  // the file's name, the first time
  // On failure the file is emptied again, which pending_journals takes as no save pending.
  if (!st) {
    (void)(*file)->truncate(0);
    return st;
  }
  // The HeldJournal keeps the open file on which the lock was taken.
  return HeldJournal(files, folder, path, std::move(*file));
}

Status HeldJournal::remove() {
  // Already removed or never held: there is nothing to do, so a second call is harmless.
  if (!file_) return Status::ok();
  // The file is emptied rather than deleted, because an empty journal is how pending_journals
  // recognizes that no save is pending.
  Status st = file_->truncate(0);
  if (st) st = file_->sync();
  // The file is released even when emptying or syncing failed, and that status is returned.
  file_.reset();
  return st;
}

Result<std::vector<PendingJournal>> pending_journals(Files& files, const std::string& folder) {
  std::vector<PendingJournal> out;
  std::error_code ec;
  std::vector<std::string> names;
  // Names are gathered first and opened afterwards; only names starting with "SALVA" and ending in
  // ".jnl" count.
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("SALVA", 0) == 0 && ends_with(name, ".jnl")) names.push_back(name);
  }
  if (ec) return Status::io_error(folder + ": cannot list the folder: " + ec.message());
  for (const std::string& name : names) {
    // Paths are folder + name, so folder must end with "/", as in journal_path.
    const std::string path = folder + name;
    Result<std::unique_ptr<File>> file = files.open(path, OpenMode{});
    if (!file) {
      // A journal that vanished between listing and opening is skipped.
      if (file.status().code() == runtime::StatusCode::kNotFound) continue;
      return file.status();
    }
    Result<bool> locked = (*file)->try_lock_open(LockKind::kExclusive);
    if (!locked) return locked.status();
    if (!*locked) continue;  // its save is running
    Result<std::string> bytes = read_all(**file);
    if (!bytes) return bytes.status();
    if (bytes->empty()) continue;  // no save pending
    Result<SaveJournal> journal = decode_journal(*bytes);
    if (!journal) {  // cut short while written: its save touched nothing
      if (Status st = (*file)->truncate(0); !st) return st;
      if (Status st = (*file)->sync(); !st) return st;
      continue;
    }
    // Each pending journal is returned with the file it was locked through still open.
    out.push_back({HeldJournal(files, folder, path, std::move(*file)), std::move(*journal)});
  }
  return out;
}

}  // namespace zep
