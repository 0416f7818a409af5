#pragma once
// Insides of CdxIndex shared by cdx_index.cpp (opening, reading, cursors) and
// cdx_update.cpp (insert, remove, check). Not for use outside the index.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/table/internal/cdx_index.h"
#include "runtime/table/internal/cdx_node.h"

namespace runtime::table {

// Bytes of the index headers (the tag directory's and each tag's).
constexpr std::size_t kCdxHeaderSize = 1024;
// Descents deeper than this mean a loop among interior nodes.
constexpr int kCdxMaxDepth = 32;

struct CdxIndex::Rep {
  // One interior node on the way from the root to a leaf and the slot taken.
  struct Step {
    std::uint32_t page;
    std::size_t slot;
  };

  std::unique_ptr<File> file;
  std::string path;
  std::string tag;
  std::string expression;
  std::optional<KeyExpr> expr;
  KeyType type = KeyType::kCharacter;
  std::size_t key_length = 0;
  char filler = ' ';  // what trailing counts stand for
  std::uint32_t tag_offset = 0;

  // The tag's root and free list, the file's change counter and the file
  // size as last seen (invariant 3).
  std::uint32_t root = 0;
  std::uint32_t free_list = 0;
  std::uint32_t counter = 0;
  std::uint64_t file_size = 0;
  std::uint64_t file_end = 0;  // where the next new node goes
  std::uint32_t root_on_disk = 0;
  bool header_dirty = false;  // counter (and root) not yet written

  bool shared = false;
  bool locked = false;
  // The table is this process's alone for now (its file lock is held): no
  // other process changes the index, so reads need no read lock.
  bool quiet = false;
  std::uint64_t generation = 1;  // grows whenever cached nodes may be stale
  std::unordered_map<std::uint32_t, std::unique_ptr<cdx::Node>> cache;

  Status corrupt(const std::string& what) const;
  Status node_corrupt(std::uint32_t offset, const std::string& what) const;

  // Drops the cache when it grew too big and, for a shared index not under
  // the update lock, looks for changes by others. Called first by every
  // public operation; pointers from load() stay valid until the next call.
  Status begin();
  Status locate(bool first_time);
  Status refresh(bool force);
  Status read_marks(std::uint32_t& file_counter, char* tag_header, bool peek);
  Result<const cdx::Node*> load(std::uint32_t offset);

  // Reading (cdx_index.cpp).
  void set_on(CdxCursor& c, const cdx::Node& leaf, std::size_t slot) const;
  void set_end(CdxCursor& c, bool at_eof) const;
  Result<const cdx::Node*> walk(const cdx::Node& from, bool right);
  Status settle(CdxCursor& c, const cdx::Node* leaf, std::size_t slot);
  Status edge(CdxCursor& c, bool last);
  Status seek_prefix(CdxCursor& c, std::string_view prefix);
  Status seek_entry(CdxCursor& c, std::string_view key, std::uint32_t recno);
  Status step(CdxCursor& c, bool forward);

  // Writing (cdx_update.cpp).
  // Writes n (already encoded into `encoded` when given) and caches it.
  Status write_node(cdx::Node n, const char* encoded = nullptr);
  std::uint32_t allocate();
  Status store(cdx::Node n, std::vector<Step>& path);
  Status split(cdx::Node n, std::vector<Step>& path);
  Status fix_parent(std::uint32_t offset, std::string last, std::uint32_t last_recno, std::vector<Step>& path);
  Status unlink(cdx::Node n, std::vector<Step>& path);
  Status finish_change();
  Status write_header();
  Status descend_for_change(std::string_view key, std::uint32_t recno, std::vector<Step>& path, cdx::Node& leaf);
};

// Invariant (3): the shared lock on the update byte for as long as a shared
// index not under our own update lock is read; writers hold that byte only
// while they change a few nodes, so it is waited for, a few seconds at most.
class CdxReadLock {
 public:
  explicit CdxReadLock(CdxIndex::Rep& rep);
  ~CdxReadLock();
  CdxReadLock(const CdxReadLock&) = delete;
  CdxReadLock& operator=(const CdxReadLock&) = delete;
  const Status& status() const { return status_; }

 private:
  CdxIndex::Rep& rep_;
  bool held_ = false;
  Status status_;
};

}  // namespace runtime::table
