#pragma once
// FoxPro compound index files (.cdx) holding one order, as this program keeps
// them: the tag named after the file (ZEP909B.cdx holds tag ZEP909B).
//
// FILE LAYOUT. All pages are 512 bytes at offsets that are multiples of 512.
// Numbers are little-endian unless marked BE.
//
//   0x000  index header of the tag directory (1024 bytes, layout below)
//   0x400  the tag directory: a compact B-tree whose keys are tag names (10
//          bytes, blank-padded) and whose "record numbers" are the offsets of
//          the tags' index headers
//   ....   per tag: an index header (1024 bytes) and its B-tree's nodes
//
// Index header (1024 bytes):
//   OFFSET SIZE  MEANING
//     0     4    offset of the root node
//     4     4    free node list (0 or -1: none; this engine never uses it)
//     8     4    change counter. In the file's first header (offset 0) it is
//                big-endian and counts every change of any tag in the file:
//                the one the other engines keep and look at. In a tag's header
//                it is little-endian; this engine keeps it in step with the
//                first, for its own earlier versions.
//    12     2    key length in bytes (1 to 240)
//    14     1    options: 0x20 compact, 0x40 compound, 0x80 directory,
//                0x01 unique, 0x08 has a FOR condition
//    15     1    signature, 1
//    16     2    header length, 1024        18   2   page length, 512
//   502     2    0 ascending, 1 descending
//   504     2    total length of the expressions
//   506     2    length of the FOR expression (with its NUL)
//   510     2    length of the key expression (with its NUL)
//   512   512    key expression text, NUL, then FOR expression text, NUL
//
// Node header (both kinds):
//     0     2    attributes: bit 0 root, bit 1 leaf
//     2     2    number of keys
//     4     4    left sibling on the same level (-1: none)
//     8     4    right sibling on the same level (-1: none)
//
// Interior node, from byte 12, per key: the whole key, then the record number
// (4 BE) and the child node offset (4 BE). The key and record number are those
// of the last (greatest) entry of the child's subtree.
//
// Leaf node:
//    12     2    free bytes between the entry array and the key bytes
//    14     4    record number mask          18  1  duplicate count mask
//    19     1    trailing count mask         20  1  bits of the record number
//    21     1    bits of the duplicate count 22  1  bits of the trailing count
//    23     1    bytes per entry (N)
//    24   N*k    entries, N bytes little-endian each: record number in the
//                low bits, then the duplicate count, then the trailing count
//   ...          key bytes, packed from the end of the node backwards: entry i
//                stores only the bytes after the `dup` it shares with entry
//                i-1 and before its `trail` trailing fillers (blanks for
//                character keys, zero bytes for numbers and dates)
//
// Entries are ordered by key bytes (unsigned), equal keys by record number.
// Deleted records keep their keys. Keys are in the stored form of key_expr.h.
//
// SHARED USE. Invariants:
//  (1) The tree is changed only while this process holds the exclusive lock on
//      byte 0x7FFFFFFE of the index file (try_lock_for_update); an index opened
//      shared refuses insert and remove otherwise.
//  (2) Every change writes the changed nodes first and the root offset and the
//      change counters (bytes 0-11 of the tag's header, then bytes 8-11 of the
//      file's) last; the counter grows by one per insert or remove. A new root
//      is written at once; the counter of changes made under the update lock
//      is written before the unlock, and that of an exclusive index at
//      flush(), sync() or destruction.
//  (3) A shared index reads the file's counter and the tag's root at the start
//      of every operation, and after taking the update lock; when either
//      differs from what it saw last, it drops every cached node, finds its
//      tag again in the tag directory (the file may have been rebuilt; a
//      rebuild with another key is an error) and reads the file size again.
//      Nodes read before that are never used again. On a local file system
//      the header is looked at through File::peek, without a system call.
//      Every read of a shared index not under the update lock happens under
//      a shared lock on the update byte, as the other engines read: their
//      writers change nodes before the counter.
//  (4) A cursor's truth is its (key, record number); the node and slot it also
//      keeps are a hint valid only while no change happened. After a change
//      the cursor is found again by its key and record number.
//  (5) A shared reader that meets a damaged node first drops its cache and
//      reads once more (another process may have been half-way through a
//      change) before it reports the file as damaged.
//  (6) New nodes are appended at the end of the file; nodes emptied by
//      removals or replaced by the halves of a split are left unused until
//      the next rebuild.
//  (7) CdxBuilder rewrites the whole file (the caller holds the update lock
//      when others may have it open) and continues the change counter of the
//      file it replaces, so that their next operation sees the change.
//  (8) A crash (the process killed mid-change) leaves at worst the key being
//      inserted missing, never an old entry lost or doubled, every node
//      pointer inside the file. A node split writes both halves to new nodes,
//      then the parent (a root split: the new root, then the header's root
//      offset), and only then turns the neighbours' links from the old node
//      (left as it was, unused from then on) to the halves. A removal takes
//      the key out before the record changes (the work area's order), so a
//      key left behind still matches its record. An exclusive open of the
//      table finds a half-done change and rebuilds the index (Order::sound).
//
// DAMAGE. Every node is checked when read (pointers inside the file and on a
// page boundary, counts, key compression, ascending entries); the walks check
// that the leaf chain ascends and that descents end within 32 levels, so a
// damaged file gives a kCorrupt Status that names it, never a loop.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/status.h"
#include "runtime/base/value.h"
#include "runtime/table/internal/field.h"
#include "runtime/table/internal/files.h"
#include "runtime/table/key_expr.h"

namespace runtime::table {

// The index file's byte locked while the index is changed (exclusive) or
// read (shared).
constexpr std::uint64_t kCdxUpdateLockOffset = 0x7FFFFFFE;
// Where the file's change counter lives (big-endian, in the first header).
constexpr std::uint64_t kCdxCounterOffset = 8;

// The tag name this program gives an index file: its base name in upper case,
// at most 10 characters ("/d/ZEP909B.cdx" -> "ZEP909B").
std::string cdx_tag_name(std::string_view path);

// The names of every tag an index file holds, upper case, in the order of
// its tag directory. Damaged files: kCorrupt naming the file.
Result<std::vector<std::string>> cdx_tag_names(File& file);

enum class SeekMode {
  kExact,  // not found: the cursor goes to the end
  kSoft,   // not found: the cursor stays on the next greater key, or the end
};

// A position in an index order. Values; several may walk one index.
class CdxCursor {
 public:
  bool eof() const { return state_ == State::kEof; }  // past the last key
  bool bof() const { return state_ == State::kBof; }  // before the first key
  bool on_key() const { return state_ == State::kOn; }
  std::uint32_t recno() const { return state_ == State::kOn ? recno_ : 0; }
  std::string_view key() const { return key_; }  // meaningful when on_key()

 private:
  friend class CdxIndex;
  enum class State { kNone, kOn, kEof, kBof };
  State state_ = State::kNone;
  std::string key_;
  std::uint32_t recno_ = 0;
  std::uint32_t page_ = 0;
  std::size_t slot_ = 0;
  std::uint64_t generation_ = 0;
};

class CdxIndex {
 public:
  // Opens an index file and compiles its stored key expression against the
  // table's fields. Damaged files: kCorrupt naming the file. The tag is the
  // one named after the file, or the only one there is.
  static Result<std::unique_ptr<CdxIndex>> open(std::unique_ptr<File> file, std::span<const FieldDesc> fields);
  // As open, without fields: the caller says what kind of key the file holds.
  static Result<std::unique_ptr<CdxIndex>> open_raw(std::unique_ptr<File> file, KeyType type);

  ~CdxIndex();
  CdxIndex(const CdxIndex&) = delete;
  CdxIndex& operator=(const CdxIndex&) = delete;

  const std::string& path() const;
  const std::string& tag_name() const;
  const std::string& expression() const;  // as stored in the file
  KeyType key_type() const;
  std::size_t key_length() const;
  const KeyExpr* key_expr() const;  // null when opened with open_raw

  // Shared: other processes may change the file (invariants above).
  void set_shared(bool shared);
  // Quiet: no other process can change the file for now (the caller holds
  // its table's file lock, which keeps every writer out), so a shared index
  // is read without the read lock of invariant (3). It still looks at the
  // change counter before every operation.
  void set_quiet(bool quiet);
  // Re-reads the tag header and drops cached nodes when the file changed.
  Status refresh();

  // Invariant (1). try_lock never waits; the caller retries as it sees fit.
  Result<bool> try_lock_for_update();
  Status unlock_after_update();

  Status top(CdxCursor& cursor);
  Status bottom(CdxCursor& cursor);
  // First key >= `key`, comparing only key.size() bytes (a shorter text seeks
  // the keys that begin with it); true when that key begins with `key`.
  Result<bool> seek(CdxCursor& cursor, std::string_view key, SeekMode mode);
  // The same for a value, turned into a key by the key expression.
  Result<bool> seek_value(CdxCursor& cursor, const Value& value, SeekMode mode);
  // The entry (key, recno) or the first after it; true when it is there.
  Result<bool> find(CdxCursor& cursor, std::string_view key, std::uint32_t recno);
  // In key order. From the last key next() reaches eof, from the first key
  // prev() reaches bof; next() at bof goes to the top, prev() at eof to the
  // bottom.
  Status next(CdxCursor& cursor);
  Status prev(CdxCursor& cursor);

  // REQUIRES: key.size() == key_length(), recno >= 1. Adding an entry that is
  // there already, or removing one that is not, changes nothing; remove
  // answers kNotFound then.
  Status insert(std::string_view key, std::uint32_t recno);
  Status remove(std::string_view key, std::uint32_t recno);
  // The record's key, by the key expression (REQUIRES: key_expr()).
  std::string key_of(std::string_view record) const;

  // Walks the whole tree: ascending entries, interior keys matching their
  // children, sibling links, leaves on one level. Calls `visit` per entry in
  // order when given.
  Status check(const std::function<void(std::string_view key, std::uint32_t recno)>& visit = {});

  // Writes the change counter when changes left it behind (an exclusive
  // index writes it here, at unlock, or when the index is destroyed).
  Status flush();
  // flush(), then makes the file durable.
  Status sync();

  struct Rep;  // the insides, in cdx_rep.h; not for use outside the index

 private:
  explicit CdxIndex(std::unique_ptr<Rep> rep);
  std::unique_ptr<Rep> rep_;
};

// Builds an index file from scratch: keys are gathered, sorted, written in
// order into leaves filled to about nine tenths and topped with interior
// levels. The file is overwritten and cut to the new size (invariant 7).
class CdxBuilder {
 public:
  explicit CdxBuilder(const KeyExpr& expr);
  CdxBuilder(KeyType type, std::size_t key_length, std::string expression);
  ~CdxBuilder();

  void reserve(std::size_t records);
  // REQUIRES: built from a KeyExpr.
  void add_record(std::string_view record, std::uint32_t recno);
  // REQUIRES: key.size() == key length, recno >= 1.
  void add(std::string_view key, std::uint32_t recno);
  Status write(File& file, std::string_view tag_name);

 private:
  struct Rep;
  std::unique_ptr<Rep> rep_;
};

}  // namespace runtime::table
