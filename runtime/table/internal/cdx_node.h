#pragma once
// One 512-byte node of a CDX B-tree, decoded into plain arrays, and the
// encoding back to bytes. The byte layout is described in cdx_index.h.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace runtime::table::cdx {

constexpr std::size_t kPageSize = 512;
constexpr std::uint32_t kNoPage = 0xFFFFFFFF;  // "no sibling" in the links
constexpr std::uint16_t kRootBit = 1;
constexpr std::uint16_t kLeafBit = 2;
constexpr std::size_t kMaxKeyLength = 240;

inline std::uint32_t get_le32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}
inline std::uint16_t get_le16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint16_t>(u[0] | (u[1] << 8));
}
inline std::uint32_t get_be32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return (static_cast<std::uint32_t>(u[0]) << 24) | (u[1] << 16) | (u[2] << 8) | u[3];
}
inline void put_le32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (8 * i));
}
inline void put_le16(char* p, std::uint16_t v) {
  p[0] = static_cast<char>(v);
  p[1] = static_cast<char>(v >> 8);
}
inline void put_be32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (24 - 8 * i));
}

// Order of entries: key bytes (unsigned), then record number.
inline int compare_entry(std::string_view a, std::uint32_t ra, std::string_view b, std::uint32_t rb) {
  int c = std::memcmp(a.data(), b.data(), a.size());
  if (c != 0) return c;
  return ra < rb ? -1 : ra > rb ? 1 : 0;
}

struct Node {
  std::uint32_t offset = 0;
  std::uint16_t attr = 0;
  std::uint32_t left = kNoPage;
  std::uint32_t right = kNoPage;
  std::size_t key_length = 0;
  std::string keys;                     // size() * key_length bytes, whole keys
  std::vector<std::uint32_t> recnos;    // 1-based record numbers
  std::vector<std::uint32_t> children;  // interior nodes: child page offsets

  bool leaf() const { return (attr & kLeafBit) != 0; }
  bool root() const { return (attr & kRootBit) != 0; }
  std::size_t size() const { return recnos.size(); }
  std::string_view key(std::size_t i) const { return {keys.data() + i * key_length, key_length}; }

  // First entry >= (key, recno), or size(). With `prefix` the key may be
  // shorter than key_length and only its bytes are compared (recno ignored).
  std::size_t lower_bound(std::string_view key, std::uint32_t recno) const;
  std::size_t lower_bound_prefix(std::string_view prefix) const;

  void insert(std::size_t i, std::string_view key, std::uint32_t recno, std::uint32_t child);
  void erase(std::size_t i);
  // Moves entries [from, size()) to the end of `to`.
  void move_tail(std::size_t from, Node& to);
};

// Decodes the page at `offset`. Returns nullptr, or what is wrong with it.
// `filler` is the byte trailing counts stand for (blank or zero); the file size
// bounds the child pointers.
const char* decode_node(const char* page, std::uint32_t offset, std::size_t key_length, char filler,
                        std::uint64_t file_size, Node& out);

// Encodes `node` into `page` (kPageSize bytes); false when its entries do not
// fit in one page.
bool encode_node(const Node& node, char filler, char* page);

// Fills one leaf page entry by entry (the encoder and the bulk loader).
class LeafPacker {
 public:
  // Entries get room for record numbers up to max_recno; `keep_free` bytes of
  // each page stay unused (room for later inserts).
  LeafPacker(std::size_t key_length, char filler, std::uint32_t max_recno, std::size_t keep_free = 0);
  void start(char* page);  // clears the page
  // Appends (key, recno) after `prev`, the leaf's previous key (empty for the
  // first); false, and nothing written, when it does not fit.
  bool add(std::string_view prev, std::string_view key, std::uint32_t recno);
  // Writes the node header.
  void finish(std::uint16_t attr, std::uint32_t left, std::uint32_t right);
  std::size_t count() const { return count_; }

 private:
  std::size_t key_length_;
  char filler_;
  std::size_t keep_free_;
  std::size_t info_;
  int count_bits_;
  int recno_bits_;
  char* page_ = nullptr;
  std::size_t count_ = 0;
  std::size_t key_end_ = 0;
};
// Entries an interior node holds.
inline std::size_t interior_capacity(std::size_t key_length) { return (kPageSize - 12) / (key_length + 8); }

}  // namespace runtime::table::cdx
