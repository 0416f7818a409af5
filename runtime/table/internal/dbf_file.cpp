#include "runtime/table/internal/dbf_file.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace runtime::table {
namespace {

constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kDescriptorSize = 32;
constexpr std::uint32_t kMaxFields = 255;
// Reading in blocks (set_read_ahead): their size and how many are kept.
constexpr std::uint64_t kBlockBytes = 8192;
constexpr std::size_t kMaxBlocks = 128;

std::uint32_t get_u32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}
std::uint16_t get_u16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
void put_u32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put_u16(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

bool known_type(char t) {
  return t == 'C' || t == 'N' || t == 'F' || t == 'D' || t == 'L' || t == 'M';
}

Status corrupt(const std::string& path, const std::string& what) {
  return Status::corrupt(path + ": damaged table: " + what);
}

}  // namespace

std::uint32_t field_width(const FieldDesc& f) { return f.length; }

Result<std::vector<FieldDesc>> lay_out_fields(std::vector<FieldDesc> fields) {
  if (fields.empty()) return Status::invalid("a table needs at least one field");
  if (fields.size() > kMaxFields) return Status::invalid("too many fields");
  std::set<std::string> seen;
  std::uint32_t offset = 1;
  for (auto& f : fields) {
    std::string name;
    for (char c : f.name) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool name_ok = !name.empty() && name.size() <= 10 &&
                         std::isalpha(static_cast<unsigned char>(name[0])) &&
                         std::all_of(name.begin(), name.end(), [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                         });
    if (!name_ok) return Status::invalid("bad field name \"" + f.name + "\"");
    if (!seen.insert(name).second) return Status::invalid("field " + name + " given twice");
    f.name = name;
    const int len = f.length, dec = f.decimals;
    bool ok = true;
    switch (f.type) {
      case FieldType::kChar: ok = field_width(f) >= 1; break;
      case FieldType::kNumeric:
      case FieldType::kFloat:
        ok = len >= 1 && len <= 20 && (dec == 0 || (dec <= 15 && dec + 2 <= len));
        break;
      case FieldType::kDate: ok = len == 8 && dec == 0; break;
      case FieldType::kLogical: ok = len == 1 && dec == 0; break;
      // A new table is dBASE III: its memo pointers are ten digits (the
      // 4-byte binary ones of Visual FoxPro are only read).
      case FieldType::kMemo: ok = len == 10 && dec == 0; break;
      default: ok = false;
    }
    if (!ok)
      return Status::invalid("field " + name + ": bad type or size " + static_cast<char>(f.type) +
                             ":" + std::to_string(len) + ":" + std::to_string(dec));
    f.offset = offset;
    offset += field_width(f);
    if (offset > 65535) return Status::invalid("record longer than 65535 bytes");
  }
  return fields;
}

std::string format_number(double v, int width, int decimals) {
  if (!std::isfinite(v)) return {};
  const double scale = std::pow(10.0, decimals);
  double r = v * scale;
  // Half away from zero, with room for the binary error of values such as
  // 2.675 (stored as 2.67499999...), which the user typed as a half.
  r = std::round(r + std::copysign(1e-7, r));
  if (r == 0) r = 0;  // no "-0.00" after rounding a tiny negative
  // to_chars prints as printf's "%.*f" does, without its cost on every
  // numeric field written.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, r / scale, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return {};
  const auto n = static_cast<std::size_t>(end - buf);
  if (n > static_cast<std::size_t>(width)) return {};
  std::string s(static_cast<std::size_t>(width) - n, ' ');
  s.append(buf, n);
  return s;
}

Value decode_field(const FieldDesc& f, std::string_view raw) {
  switch (f.type) {
    case FieldType::kChar: return std::string(raw);
    case FieldType::kNumeric:
    case FieldType::kFloat: {
      std::string t(trim(raw));
      if (t.empty()) return 0.0;
      char* end = nullptr;
      double v = std::strtod(t.c_str(), &end);
      if (end == t.c_str() || !std::isfinite(v)) return 0.0;  // "****" overflow marks
      return v;
    }
    case FieldType::kDate: {
      auto d = Date::from_dtos(raw);
      return d ? *d : Date();
    }
    case FieldType::kLogical: {
      char c = raw.empty() ? ' ' : raw[0];
      return c == 'T' || c == 't' || c == 'Y' || c == 'y';
    }
    case FieldType::kMemo: return static_cast<double>(memo_block(f, raw));
  }
  return std::string(raw);
}

Status encode_field(const FieldDesc& f, const Value& v, char* out) {
  const std::uint32_t width = field_width(f);
  auto wrong = [&](const char* want) {
    return Status::invalid("field " + f.name + " takes " + want);
  };
  switch (f.type) {
    case FieldType::kChar: {
      if (!is_text(v)) return wrong("text");
      const auto& s = std::get<std::string>(v);
      std::size_t n = std::min<std::size_t>(s.size(), width);
      std::memcpy(out, s.data(), n);
      std::memset(out + n, ' ', width - n);
      return Status::ok();
    }
    case FieldType::kNumeric:
    case FieldType::kFloat: {
      if (!is_number(v)) return wrong("a number");
      std::string s = format_number(std::get<double>(v), static_cast<int>(width), f.decimals);
      if (s.empty())
        return Status::invalid("field " + f.name + ": " + std::to_string(std::get<double>(v)) +
                               " does not fit " + std::to_string(width) + "," +
                               std::to_string(f.decimals));
      std::memcpy(out, s.data(), width);
      return Status::ok();
    }
    case FieldType::kDate: {
      if (!is_date(v)) return wrong("a date");
      std::string s = std::get<Date>(v).dtos();
      if (s.size() != 8) s = std::string(8, ' ');
      std::memcpy(out, s.data(), 8);
      return Status::ok();
    }
    case FieldType::kLogical:
      if (!is_logical(v)) return wrong("a logical");
      out[0] = std::get<bool>(v) ? 'T' : 'F';
      return Status::ok();
    case FieldType::kMemo:
      if (!is_number(v)) return wrong("a memo block number");
      set_memo_block(f, static_cast<std::uint32_t>(std::get<double>(v)), out);
      return Status::ok();
  }
  return wrong("a known type");
}

std::uint32_t memo_block(const FieldDesc& f, std::string_view raw) {
  if (f.length == 4 && raw.size() >= 4)
    return get_u32(reinterpret_cast<const unsigned char*>(raw.data()));
  std::uint64_t v = 0;
  for (char c : raw) {
    if (c >= '0' && c <= '9') v = v * 10 + static_cast<unsigned>(c - '0');
    else if (c != ' ' && c != '\0') return 0;
    if (v > 0xFFFFFFFFu) return 0;
  }
  return static_cast<std::uint32_t>(v);
}

void set_memo_block(const FieldDesc& f, std::uint32_t block, char* out) {
  if (f.length == 4) {
    put_u32(reinterpret_cast<unsigned char*>(out), block);
    return;
  }
  if (block == 0) {
    std::memset(out, ' ', f.length);
    return;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%10u", block);
  std::memcpy(out, buf, 10);
}

// ---------------------------------------------------------------------------

Result<std::unique_ptr<DbfFile>> DbfFile::open(Files& files, const std::string& path, bool writable) {
  auto opened = files.open(path, OpenMode{writable, false, false});
  if (!opened) return opened.status();
  std::unique_ptr<DbfFile> t(new DbfFile());
  t->file_ = std::move(*opened);
  // The header first, then the size: another process may append in between,
  // and a file longer than its header says is what appending looks like (the
  // record goes to disk before the count).
  unsigned char h[kHeaderSize];
  auto got = t->file_->read_at(0, h, kHeaderSize);
  if (!got) return got.status();
  if (*got < kHeaderSize) return corrupt(path, "shorter than its header");
  t->version_ = h[0];
  const std::uint8_t level = h[0] & 0x07;
  if (level != 3 && h[0] != 0x30 && h[0] != 0x31 && h[0] != 0x32)
    return corrupt(path, "not a dBASE table (version byte " + std::to_string(h[0]) + ")");
  t->count_ = get_u32(h + 4);
  t->header_length_ = get_u16(h + 8);
  t->record_length_ = get_u16(h + 10);
  t->flags_ = h[28];
  t->language_ = h[29];
  if (t->header_length_ < kHeaderSize + kDescriptorSize + 1)
    return corrupt(path, "header length " + std::to_string(t->header_length_) + " too small");
  auto size = t->file_->size();
  if (!size) return size.status();
  if (t->header_length_ > *size) return corrupt(path, "truncated inside the header");
  std::vector<unsigned char> desc(t->header_length_ - kHeaderSize);
  got = t->file_->read_at(kHeaderSize, desc.data(), desc.size());
  if (!got) return got.status();
  if (*got < desc.size()) return corrupt(path, "truncated inside the header");
  std::uint32_t offset = 1;
  std::size_t pos = 0;
  for (;; pos += kDescriptorSize) {
    if (pos < desc.size() && desc[pos] == 0x0D) break;
    if (pos + kDescriptorSize > desc.size()) return corrupt(path, "field list has no end mark");
    const unsigned char* d = desc.data() + pos;
    FieldDesc f;
    std::size_t n = 0;
    while (n < 11 && d[n] != 0) ++n;
    f.name.assign(reinterpret_cast<const char*>(d), n);
    const char type = static_cast<char>(d[11]);
    if (f.name.empty() || !known_type(type))
      return corrupt(path, "field " + std::to_string(t->fields_.size() + 1) + " (\"" + f.name +
                               "\") has unknown type or no name");
    f.type = static_cast<FieldType>(type);
    f.length = d[16];
    f.decimals = d[17];
    if (f.type == FieldType::kChar) {  // the decimals byte is the high byte
      f.length = static_cast<std::uint16_t>(d[16] + 256 * d[17]);
      f.decimals = 0;
    }
    const std::uint32_t width = field_width(f);
    if (width == 0) return corrupt(path, "field " + f.name + " has length 0");
    f.offset = offset;
    offset += width;
    t->fields_.push_back(std::move(f));
  }
  if (t->fields_.empty()) return corrupt(path, "no fields");
  if (offset != t->record_length_)
    return corrupt(path, "record length " + std::to_string(t->record_length_) +
                             " does not match its fields (" + std::to_string(offset) + ")");
  const std::uint64_t need = t->header_length_ + std::uint64_t{t->count_} * t->record_length_;
  if (need > *size)
    return corrupt(path, "truncated: the header counts " + std::to_string(t->count_) +
                             " records, the file holds " +
                             std::to_string((*size - t->header_length_) / t->record_length_));
  return t;
}

Result<std::unique_ptr<DbfFile>> DbfFile::create(Files& files, const std::string& path,
                                                 std::vector<FieldDesc> fields, Date today,
                                                 bool structural_cdx) {
  auto laid = lay_out_fields(std::move(fields));
  if (!laid) return Status::invalid(path + ": " + laid.status().message());
  std::unique_ptr<DbfFile> t(new DbfFile());
  t->fields_ = std::move(*laid);
  const FieldDesc& last = t->fields_.back();
  t->record_length_ = last.offset + field_width(last);
  t->header_length_ = static_cast<std::uint32_t>(kHeaderSize + kDescriptorSize * t->fields_.size() + 2);
  t->version_ = t->has_memo() ? 0x83 : 0x03;
  t->flags_ = structural_cdx ? kFlagStructuralCdx : 0;
  t->language_ = kLanguageDriverCp860;
  auto opened = files.open(path, OpenMode{true, true, true});
  if (!opened) return opened.status();
  t->file_ = std::move(*opened);
  std::vector<unsigned char> h(t->header_length_ + 1, 0);
  for (std::size_t i = 0; i < t->fields_.size(); ++i) {
    const FieldDesc& f = t->fields_[i];
    unsigned char* d = h.data() + kHeaderSize + i * kDescriptorSize;
    std::memcpy(d, f.name.data(), f.name.size());
    d[11] = static_cast<unsigned char>(f.type);
    put_u32(d + 12, f.offset);
    d[16] = static_cast<unsigned char>(f.length & 0xFF);
    d[17] = f.type == FieldType::kChar ? static_cast<unsigned char>(f.length >> 8) : f.decimals;
  }
  h[t->header_length_ - 2] = 0x0D;
  h[t->header_length_] = static_cast<unsigned char>(kEofMark);
  if (Status s = t->file_->write_at(0, h.data(), h.size()); !s) return s;
  if (Status s = t->write_header(today); !s) return s;
  if (Status s = t->write_flags(); !s) return s;
  return t;
}

int DbfFile::find_field(std::string_view name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const std::string& f = fields_[i].name;
    if (f.size() == name.size() &&
        std::equal(f.begin(), f.end(), name.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        }))
      return static_cast<int>(i);
  }
  return -1;
}

bool DbfFile::has_memo() const {
  return std::any_of(fields_.begin(), fields_.end(), [](const FieldDesc& f) { return f.type == FieldType::kMemo; });
}

Status DbfFile::reload_count() {
  if (!held_.empty()) return Status::ok();
  unsigned char b[4];
  if (!file_->peek(4, b, 4)) {
    auto got = file_->read_at(4, b, 4);
    if (!got) return got.status();
    if (*got < 4) return corrupt(path(), "truncated inside the header");
  }
  const std::uint32_t n = get_u32(b);
  if (n != count_) {
    auto size = file_->size();
    if (!size) return size.status();
    if (header_length_ + std::uint64_t{n} * record_length_ > *size)
      return corrupt(path(), "the header counts " + std::to_string(n) + " records beyond the file's end");
    count_ = n;
  }
  return Status::ok();
}

Result<std::uint32_t> DbfFile::records_on_disk() {
  auto size = file_->size();
  if (!size) return size.status();
  if (*size <= header_length_ || record_length_ == 0) return 0u;
  const std::uint64_t whole = (*size - header_length_) / record_length_;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(whole, 0xFFFFFFFFu));
}

Status DbfFile::adopt_records(std::uint32_t n, Date today) {
  assert(n >= count_);
  count_ = n;
  return write_header(today);
}

Status DbfFile::read_records(std::uint32_t first, std::uint32_t n, char* buf) {
  assert(first >= 1 && first + n - 1 <= count_);
  const std::uint32_t on_disk = stored();
  if (first + n - 1 > on_disk) {  // held records come from memory
    const std::uint32_t from = std::max(first, on_disk + 1);
    const std::size_t skip = std::size_t{from - first} * record_length_;
    std::memcpy(buf + skip, held_.data() + std::size_t{from - on_disk - 1} * record_length_,
                std::size_t{first + n - from} * record_length_);
    if (from == first) return Status::ok();
    n = from - first;
  }
  if (read_ahead_ && n == 1) {
    auto whole = read_blocks(header_length_ + std::uint64_t{first - 1} * record_length_, buf, record_length_);
    if (!whole) return whole.status();
    if (!*whole) return corrupt(path(), "truncated: record " + std::to_string(first) + " is cut short");
    return Status::ok();
  }
  const std::size_t bytes = std::size_t{n} * record_length_;
  auto got = file_->read_at(header_length_ + std::uint64_t{first - 1} * record_length_, buf, bytes);
  if (!got) return got.status();
  if (*got < bytes)
    return corrupt(path(), "truncated: record " + std::to_string(first + *got / record_length_) + " is cut short");
  return Status::ok();
}

Status DbfFile::write_record(std::uint32_t recno, const char* rec) {
  assert(recno >= 1 && recno <= count_);
  const std::uint32_t on_disk = stored();
  if (recno > on_disk) {
    std::memcpy(held_.data() + std::size_t{recno - on_disk - 1} * record_length_, rec, record_length_);
    return Status::ok();
  }
  const std::uint64_t at = header_length_ + std::uint64_t{recno - 1} * record_length_;
  write_blocks(at, rec, record_length_);
  return file_->write_at(at, rec, record_length_);
}

Status DbfFile::append_record(const char* rec, Date today) { return append_records(rec, 1, today); }

Status DbfFile::append_records(const char* recs, std::uint32_t n, Date today) {
  if (n == 0) return Status::ok();
  if (holding_) {
    held_.append(recs, std::size_t{n} * record_length_);
    count_ += n;
    return Status::ok();
  }
  if (Status s = write_held(today); !s) return s;
  blocks_.clear();  // the last block grows
  const std::uint64_t at = header_length_ + std::uint64_t{count_} * record_length_;
  const std::size_t bytes = std::size_t{n} * record_length_;
  // One write for the records and the end mark.
  if (n == 1) {
    char buf[4096];
    if (record_length_ < sizeof buf) {
      std::memcpy(buf, recs, record_length_);
      buf[record_length_] = kEofMark;
      if (Status s = file_->write_at(at, buf, record_length_ + 1); !s) return cut_back(at, s);
      count_ += 1;
      return write_header(today);
    }
  }
  if (Status s = file_->write_at(at, recs, bytes); !s) return cut_back(at, s);
  if (Status s = file_->write_at(at + bytes, &kEofMark, 1); !s) return cut_back(at, s);
  count_ += n;
  return write_header(today);
}

Status DbfFile::cut_back(std::uint64_t at, Status failed) {
  // A write a full disk refused may have placed some whole records past the
  // count; left there, an exclusive open would count them in. The file ends
  // again where the counted records do (freeing what the write took).
  blocks_.clear();
  const bool mended = file_->truncate(at).is_ok() && file_->write_at(at, &kEofMark, 1).is_ok();
  (void)mended;  // the write's own failure is what the caller reports
  return failed;
}

Status DbfFile::write_held(Date today) {
  if (held_.empty()) return Status::ok();
  // The records and the end mark in one write, then the count (a reader
  // never counts a record that is not on disk).
  const std::uint64_t at = header_length_ + std::uint64_t{stored()} * record_length_;
  held_.push_back(kEofMark);
  Status s = file_->write_at(at, held_.data(), held_.size());
  held_.pop_back();
  if (!s) return cut_back(at, s);
  held_.clear();
  blocks_.clear();  // the last block grows
  return write_header(today);
}

Result<bool> DbfFile::read_blocks(std::uint64_t offset, char* buf, std::size_t n) {
  for (std::size_t done = 0; done < n;) {
    const std::uint64_t at = offset + done;
    const std::uint64_t b = at / kBlockBytes;
    auto it = blocks_.find(b);
    if (it == blocks_.end()) {
      if (blocks_.size() >= kMaxBlocks) blocks_.clear();
      std::string block(kBlockBytes, '\0');
      auto got = file_->read_at(b * kBlockBytes, block.data(), block.size());
      if (!got) return got.status();
      block.resize(*got);
      it = blocks_.emplace(b, std::move(block)).first;
    }
    const std::size_t from = static_cast<std::size_t>(at - b * kBlockBytes);
    if (from >= it->second.size()) return false;
    const std::size_t take = std::min(n - done, it->second.size() - from);
    std::memcpy(buf + done, it->second.data() + from, take);
    done += take;
  }
  return true;
}

void DbfFile::write_blocks(std::uint64_t offset, const char* bytes, std::size_t n) {
  for (std::size_t done = 0; done < n && !blocks_.empty();) {
    const std::uint64_t at = offset + done;
    const std::uint64_t b = at / kBlockBytes;
    const std::size_t from = static_cast<std::size_t>(at - b * kBlockBytes);
    const std::size_t take = std::min<std::size_t>(n - done, kBlockBytes - from);
    if (auto it = blocks_.find(b); it != blocks_.end() && from < it->second.size())
      std::memcpy(it->second.data() + from, bytes + done, std::min(take, it->second.size() - from));
    done += take;
  }
}

Status DbfFile::truncate_to(std::uint32_t n, Date today) {
  assert(n <= count_);
  if (Status s = write_held(today); !s) return s;
  blocks_.clear();
  const std::uint64_t end = header_length_ + std::uint64_t{n} * record_length_;
  count_ = n;
  if (Status s = write_header(today); !s) return s;
  if (Status s = file_->write_at(end, &kEofMark, 1); !s) return s;
  return file_->truncate(end + 1);
}

Status DbfFile::set_structural_cdx(bool on, Date today) {
  flags_ = on ? (flags_ | kFlagStructuralCdx) : (flags_ & ~kFlagStructuralCdx);
  if (Status s = write_flags(); !s) return s;
  return write_header(today);
}

Status DbfFile::write_header(Date today) {
  unsigned char h[12];
  h[0] = version_;
  if (!today.empty()) {
    h[1] = static_cast<unsigned char>(std::clamp(today.year() - 1900, 0, 255));
    h[2] = static_cast<unsigned char>(today.month());
    h[3] = static_cast<unsigned char>(today.day());
  } else {
    h[1] = h[2] = h[3] = 0;
  }
  put_u32(h + 4, stored());
  put_u16(h + 8, header_length_);
  put_u16(h + 10, record_length_);
  return file_->write_at(0, h, sizeof h);
}

Status DbfFile::write_date(Date today) {
  if (today.empty()) return Status::ok();
  unsigned char d[3] = {static_cast<unsigned char>(std::clamp(today.year() - 1900, 0, 255)),
                        static_cast<unsigned char>(today.month()), static_cast<unsigned char>(today.day())};
  return file_->write_at(1, d, 3);
}

Status DbfFile::write_flags() {
  unsigned char tail[2] = {flags_, language_};
  return file_->write_at(28, tail, 2);
}

}  // namespace runtime::table
