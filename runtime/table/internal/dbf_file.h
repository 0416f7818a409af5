#pragma once
// A DBF table file in the dBASE III / FoxPro layout. All integers are
// little-endian.
//
// HEADER (32 bytes)
//   offset size  meaning
//    0      1    version: 0x03 dBASE III, 0x83 dBASE III with a DBT memo,
//                0x30/0x31/0x32 Visual FoxPro (read; memo texts from a .dbt);
//                0xF5 (FoxPro with an FPT memo) is refused
//    1      3    date of the last update: year - 1900, month, day
//    4      4    record count (uint32)
//    8      2    header length: bytes before the first record (uint16)
//   10      2    record length, deletion mark included (uint16)
//   12     16    reserved (transaction and encryption flags, multi-user)
//   28      1    table flags: 0x01 the table has a structural compound index
//   29      1    language driver (code-page mark): 0x24 code page 860
//   30      2    reserved
// FIELD DESCRIPTORS (32 bytes each, from offset 32, until a 0x0D byte)
//    0     11    name, upper case, NUL padded
//   11      1    type: C N F D L M
//   12      4    FoxPro: offset of the field in the record (we recompute it)
//   16      1    length; a C field wider than 255 keeps the high byte in
//                the decimals byte (Clipper's convention: 512 = 0x00, 0x02);
//                in memory FieldDesc::length holds the whole width
//   17      1    decimals
//   18     14    reserved
// After the 0x0D terminator we write one 0x00 byte, as the fixtures' engine
// does; Visual FoxPro adds a 263-byte back-link. The header length says where
// records start, so readers need not know.
// RECORDS (record length bytes each, record n at header length + (n-1) *
// record length): a deletion mark (' ' live, '*' deleted), then the fields in
// order, each at its full length:
//   C  text, blank padded           N/F  number as text, right aligned
//   D  yyyymmdd or 8 blanks         L    T/F (Y/N, '?' or blank read as F)
//   M  memo block number: 10 digits right aligned (dBASE III) or, with
//      length 4, a binary uint32 (Visual FoxPro); 0 or blank means no memo
// The byte 0x1A follows the last record (end-of-file mark).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/base/date.h"
#include "runtime/base/status.h"
#include "runtime/base/value.h"
#include "runtime/table/internal/field.h"
#include "runtime/table/internal/files.h"
#include "runtime/table/internal/lock_scheme.h"

namespace runtime::table {

constexpr std::uint8_t kLanguageDriverCp860 = 0x24;
constexpr std::uint8_t kFlagStructuralCdx = 0x01;
constexpr char kEofMark = 0x1A;

// The width of a field in the record: a C field may exceed 255 bytes, its
// high byte held in decimals (see the layout above).
std::uint32_t field_width(const FieldDesc& f);

// Checks names (1-10 of A-Z 0-9 _, starting with a letter, unique), types and
// sizes, upper-cases names and sets the offsets. Describes the first fault.
Result<std::vector<FieldDesc>> lay_out_fields(std::vector<FieldDesc> fields);

// Field codecs. raw is the field's bytes in the record.
// Memo fields decode to their block number (as a double).
Value decode_field(const FieldDesc& f, std::string_view raw);
// Writes v into out (field_width(f) bytes). A C value is cut or blank padded;
// a number that does not fit the width is refused (kInvalid, naming the
// field); a value of the wrong type is refused.
Status encode_field(const FieldDesc& f, const Value& v, char* out);
// The number as the field stores it (right aligned, rounded half away from
// zero to the decimals); empty when it does not fit.
std::string format_number(double v, int width, int decimals);
std::uint32_t memo_block(const FieldDesc& f, std::string_view raw);
void set_memo_block(const FieldDesc& f, std::uint32_t block, char* out);

class DbfFile {
 public:
  // Opens and checks the header and descriptors; a damaged or truncated file
  // gives kCorrupt naming the file.
  static Result<std::unique_ptr<DbfFile>> open(Files& files, const std::string& path, bool writable);
  // Creates (or empties) path with these fields (see lay_out_fields).
  static Result<std::unique_ptr<DbfFile>> create(Files& files, const std::string& path,
                                                 std::vector<FieldDesc> fields, Date today,
                                                 bool structural_cdx);

  const std::string& path() const { return file_->path(); }
  File& file() { return *file_; }
  const std::vector<FieldDesc>& fields() const { return fields_; }
  // Index of the field, names compared without case; -1 when absent.
  int find_field(std::string_view name) const;
  bool has_memo() const;

  std::uint32_t record_count() const { return count_; }
  std::uint32_t header_length() const { return header_length_; }
  std::uint32_t record_length() const { return record_length_; }
  std::uint8_t version() const { return version_; }
  std::uint8_t language_driver() const { return language_; }
  bool structural_cdx() const { return (flags_ & kFlagStructuralCdx) != 0; }
  LockGeometry lock_geometry() const { return {structural_cdx(), header_length_, record_length_}; }
  // Size estimate of the table: record length x records + header + 1.
  std::uint64_t size_estimate() const {
    return std::uint64_t{record_length_} * count_ + header_length_ + 1;
  }
  std::string blank_record() const { return std::string(record_length_, ' '); }

  // Re-reads the record count another process may have raised (not while
  // records are held back: the table is this process's alone then).
  Status reload_count();
  // Whole records the file holds, counted or not. More than record_count()
  // while another process appends (the record goes to disk before the
  // count), or after an appender died in between; the other engines show
  // every whole record.
  Result<std::uint32_t> records_on_disk();
  // Counts the records the file holds up to n (REQUIRES: n >= record_count(),
  // exclusive use): whole records a dead appender left uncounted.
  Status adopt_records(std::uint32_t n, Date today);
  // Reads n whole records from first (1-based) into buf (n * record length).
  // REQUIRES: first + n - 1 <= record_count().
  Status read_records(std::uint32_t first, std::uint32_t n, char* buf);
  Status read_record(std::uint32_t recno, char* buf) { return read_records(recno, 1, buf); }
  // REQUIRES: 1 <= recno <= record_count(); rec is record_length() bytes.
  Status write_record(std::uint32_t recno, const char* rec);
  // Writes rec as record count + 1, the end mark after it, then the new
  // count and date in the header (in that order: a reader never counts a
  // record that is not on disk). REQUIRES: the append lock or exclusive use.
  Status append_record(const char* rec, Date today);
  // Writes many records after the last at once (bulk load, pack).
  Status append_records(const char* recs, std::uint32_t n, Date today);

  // Held appends (the caller has the table to itself: exclusive use, or the
  // file lock with the append lock): while on, appended records stay in
  // memory, counted by record_count() and read and rewritten there, until
  // write_held() writes them in one go, end mark and count after them, as
  // append_records does. The header on disk counts only what is on disk,
  // so a process that dies meanwhile leaves the table as it was before the
  // held records (or the last write_held).
  void hold_appends(bool on) { holding_ = on; }
  std::uint32_t held_records() const { return static_cast<std::uint32_t>(held_.size() / record_length_); }
  std::size_t held_bytes() const { return held_.size(); }
  Status write_held(Date today);
  // After a refused append at `at`: the file ends where the counted records
  // do; answers `failed`.
  Status cut_back(std::uint64_t at, Status failed);
  // Forgets the held records (record_count() goes back to what is on disk).
  void drop_held() {
    count_ = stored();
    held_.clear();
  }
  // Reading in blocks, for as long as no other process can change the
  // records (exclusive use or the file lock; off forgets what was read): a
  // record is read with the block of the file around it, and the blocks
  // read (a megabyte at most) serve the records near it, as an order
  // visiting one declaration's records reads them.
  void set_read_ahead(bool on) {
    if (!on) blocks_.clear();
    read_ahead_ = on;
  }
  // Cuts the table to n records (pack, zap) and rewrites the header.
  Status truncate_to(std::uint32_t n, Date today);
  Status set_structural_cdx(bool on, Date today);
  // Rewrites version, date, count and lengths (bytes 0-11).
  Status write_header(Date today);
  // Rewrites the date of the last update alone (bytes 1-3), which is safe
  // while other processes append.
  Status write_date(Date today);
  // Rewrites the table flags and the language driver (bytes 28-29).
  Status write_flags();

 private:
  DbfFile() = default;
  std::unique_ptr<File> file_;
  std::vector<FieldDesc> fields_;
  std::uint8_t version_ = 0x03;
  std::uint8_t flags_ = 0;
  std::uint8_t language_ = 0;
  std::uint32_t count_ = 0;
  std::uint32_t header_length_ = 0;
  std::uint32_t record_length_ = 0;

  // The records counted on disk (count_ less the held ones).
  std::uint32_t stored() const { return count_ - held_records(); }
  bool holding_ = false;
  std::string held_;  // records stored() + 1 .. count_
  bool read_ahead_ = false;
  std::unordered_map<std::uint64_t, std::string> blocks_;  // by offset / kBlockBytes
  // Copies bytes at offset out of the blocks, reading those missing; false
  // when the file ends before.
  Result<bool> read_blocks(std::uint64_t offset, char* buf, std::size_t n);
  // Keeps the blocks in step with bytes written at offset.
  void write_blocks(std::uint64_t offset, const char* bytes, std::size_t n);
};

}  // namespace runtime::table
