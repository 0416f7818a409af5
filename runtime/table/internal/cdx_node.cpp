#include "runtime/table/internal/cdx_node.h"

#include <algorithm>
#include <bit>

namespace runtime::table::cdx {
namespace {

constexpr std::size_t kLeafHeader = 24;
constexpr std::size_t kInteriorHeader = 12;

int bits_for(std::uint64_t v) { return v == 0 ? 1 : static_cast<int>(std::bit_width(v)); }

std::size_t trailing(std::string_view key, char filler) {
  std::size_t n = 0;
  while (n < key.size() && key[key.size() - 1 - n] == filler) ++n;
  return n;
}

std::size_t common_prefix(std::string_view a, std::string_view b) {
  std::size_t n = 0;
  while (n + 8 <= a.size()) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + n, 8);
    std::memcpy(&y, b.data() + n, 8);
    if (x != y) return n + static_cast<std::size_t>(std::countr_zero(x ^ y) / 8);  // little-endian
    n += 8;
  }
  while (n < a.size() && a[n] == b[n]) ++n;
  return n;
}

std::size_t leaf_info_bytes(std::size_t key_length, std::uint32_t max_recno) {
  int count_bits = bits_for(key_length);
  int recno_bits = bits_for(max_recno);
  std::size_t bytes = 3;
  while (static_cast<int>(bytes * 8) - 2 * count_bits < recno_bits) ++bytes;
  return bytes;
}

}  // namespace

std::size_t Node::lower_bound(std::string_view key, std::uint32_t recno) const {
  std::size_t lo = 0, hi = size();
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (compare_entry(this->key(mid), recnos[mid], key, recno) < 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

std::size_t Node::lower_bound_prefix(std::string_view prefix) const {
  std::size_t lo = 0, hi = size();
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (std::memcmp(keys.data() + mid * key_length, prefix.data(), prefix.size()) < 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

void Node::insert(std::size_t i, std::string_view key, std::uint32_t recno, std::uint32_t child) {
  keys.insert(i * key_length, key.data(), key_length);
  recnos.insert(recnos.begin() + static_cast<std::ptrdiff_t>(i), recno);
  if (!leaf()) children.insert(children.begin() + static_cast<std::ptrdiff_t>(i), child);
}

void Node::erase(std::size_t i) {
  keys.erase(i * key_length, key_length);
  recnos.erase(recnos.begin() + static_cast<std::ptrdiff_t>(i));
  if (!leaf()) children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
}

void Node::move_tail(std::size_t from, Node& to) {
  to.keys.append(keys, from * key_length, std::string::npos);
  to.recnos.insert(to.recnos.end(), recnos.begin() + static_cast<std::ptrdiff_t>(from), recnos.end());
  keys.resize(from * key_length);
  recnos.resize(from);
  if (!leaf()) {
    to.children.insert(to.children.end(), children.begin() + static_cast<std::ptrdiff_t>(from), children.end());
    children.resize(from);
  }
}

LeafPacker::LeafPacker(std::size_t key_length, char filler, std::uint32_t max_recno, std::size_t keep_free)
    : key_length_(key_length),
      filler_(filler),
      keep_free_(keep_free),
      info_(leaf_info_bytes(key_length, max_recno)),
      count_bits_(bits_for(key_length)),
      recno_bits_(std::min(32, static_cast<int>(info_ * 8) - 2 * count_bits_)) {}

void LeafPacker::start(char* page) {
  page_ = page;
  std::memset(page, 0, kPageSize);
  count_ = 0;
  key_end_ = kPageSize;
}

bool LeafPacker::add(std::string_view prev, std::string_view key, std::uint32_t recno) {
  std::size_t trail = trailing(key, filler_);
  std::size_t dup = prev.empty() ? 0 : std::min(common_prefix(prev, key), key_length_ - trail);
  std::size_t stored = key_length_ - dup - trail;
  std::size_t info_end = kLeafHeader + (count_ + 1) * info_;
  if (key_end_ < info_end + stored + keep_free_) return false;
  key_end_ -= stored;
  std::memcpy(page_ + key_end_, key.data() + dup, stored);
  std::uint64_t v = recno | (std::uint64_t{dup} << recno_bits_) |
                    (std::uint64_t{trail} << (recno_bits_ + count_bits_));
  char* e = page_ + kLeafHeader + count_ * info_;
  for (std::size_t b = 0; b < info_; ++b) e[b] = static_cast<char>(v >> (8 * b));
  ++count_;
  return true;
}

void LeafPacker::finish(std::uint16_t attr, std::uint32_t left, std::uint32_t right) {
  put_le16(page_, attr);
  put_le16(page_ + 2, static_cast<std::uint16_t>(count_));
  put_le32(page_ + 4, left);
  put_le32(page_ + 8, right);
  put_le16(page_ + 12, static_cast<std::uint16_t>(key_end_ - kLeafHeader - count_ * info_));
  put_le32(page_ + 14, static_cast<std::uint32_t>((std::uint64_t{1} << recno_bits_) - 1));
  page_[18] = static_cast<char>((1u << count_bits_) - 1);
  page_[19] = static_cast<char>((1u << count_bits_) - 1);
  page_[20] = static_cast<char>(recno_bits_);
  page_[21] = static_cast<char>(count_bits_);
  page_[22] = static_cast<char>(count_bits_);
  page_[23] = static_cast<char>(info_);
}

const char* decode_node(const char* page, std::uint32_t offset, std::size_t key_length, char filler,
                        std::uint64_t file_size, Node& out) {
  out.offset = offset;
  out.attr = get_le16(page);
  std::size_t count = get_le16(page + 2);
  out.left = get_le32(page + 4);
  out.right = get_le32(page + 8);
  out.key_length = key_length;
  out.keys.assign(count * key_length, filler);
  out.recnos.resize(count);
  out.children.clear();
  if (out.attr > 3) return "unknown node type";
  auto bad_link = [&](std::uint32_t p) {
    return p != kNoPage && (p % kPageSize != 0 || p + kPageSize > file_size || p == offset);
  };
  if (bad_link(out.left) || bad_link(out.right)) return "sibling pointer out of the file";

  if (!out.leaf()) {
    std::size_t entry = key_length + 8;
    if (count == 0 || count * entry > kPageSize - kInteriorHeader) return "bad key count";
    out.children.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const char* e = page + kInteriorHeader + i * entry;
      std::memcpy(out.keys.data() + i * key_length, e, key_length);
      out.recnos[i] = get_be32(e + key_length);
      out.children[i] = get_be32(e + key_length + 4);
      if (out.children[i] == kNoPage || bad_link(out.children[i])) return "child pointer out of the file";
      if (i > 0 && compare_entry(out.key(i - 1), out.recnos[i - 1], out.key(i), out.recnos[i]) >= 0) {
        return "keys out of order";
      }
    }
    return nullptr;
  }

  std::uint32_t recno_mask = get_le32(page + 14);
  auto dup_mask = static_cast<unsigned char>(page[18]);
  auto trail_mask = static_cast<unsigned char>(page[19]);
  int recno_bits = static_cast<unsigned char>(page[20]);
  int dup_bits = static_cast<unsigned char>(page[21]);
  int trail_bits = static_cast<unsigned char>(page[22]);
  std::size_t info = static_cast<unsigned char>(page[23]);
  if (count == 0) return nullptr;  // an empty root leaf
  if (info < 1 || info > 8 || recno_bits < 1 || recno_bits > 32 || dup_bits > 8 || trail_bits > 8 ||
      recno_bits + dup_bits + trail_bits > static_cast<int>(info * 8)) {
    return "bad leaf packing";
  }
  if (recno_mask != static_cast<std::uint32_t>((std::uint64_t{1} << recno_bits) - 1) ||
      dup_mask != (1u << dup_bits) - 1 || trail_mask != (1u << trail_bits) - 1) {
    return "bad leaf masks";
  }
  if (count * info > kPageSize - kLeafHeader) return "bad key count";
  std::size_t key_end = kPageSize;  // stored key bytes fill the page from its end
  const std::size_t info_end = kLeafHeader + count * info;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t v = 0;
    const auto* e = reinterpret_cast<const unsigned char*>(page + kLeafHeader + i * info);
    for (std::size_t b = info; b-- > 0;) v = (v << 8) | e[b];
    std::uint32_t recno = static_cast<std::uint32_t>(v & recno_mask);
    std::size_t dup = (v >> recno_bits) & dup_mask;
    std::size_t trail = (v >> (recno_bits + dup_bits)) & trail_mask;
    if (recno == 0) return "record number 0";
    if (dup + trail > key_length || (i == 0 && dup != 0)) return "bad key compression";
    std::size_t stored = key_length - dup - trail;
    if (key_end < info_end + stored) return "keys overlap";
    key_end -= stored;
    char* key = out.keys.data() + i * key_length;
    if (dup > 0) std::memcpy(key, key - key_length, dup);
    std::memcpy(key + dup, page + key_end, stored);
    out.recnos[i] = recno;
    if (i > 0 && compare_entry(out.key(i - 1), out.recnos[i - 1], out.key(i), recno) >= 0) {
      return "keys out of order";
    }
  }
  return nullptr;
}

bool encode_node(const Node& node, char filler, char* page) {
  std::memset(page, 0, kPageSize);
  put_le16(page, node.attr);
  put_le16(page + 2, static_cast<std::uint16_t>(node.size()));
  put_le32(page + 4, node.left);
  put_le32(page + 8, node.right);
  const std::size_t kl = node.key_length;
  if (!node.leaf()) {
    if (node.size() > interior_capacity(kl)) return false;
    for (std::size_t i = 0; i < node.size(); ++i) {
      char* e = page + kInteriorHeader + i * (kl + 8);
      std::memcpy(e, node.key(i).data(), kl);
      put_be32(e + kl, node.recnos[i]);
      put_be32(e + kl + 4, node.children[i]);
    }
    return true;
  }
  std::uint32_t max_recno = 0;
  for (std::uint32_t r : node.recnos) max_recno = std::max(max_recno, r);
  LeafPacker packer(kl, filler, max_recno);
  packer.start(page);
  for (std::size_t i = 0; i < node.size(); ++i) {
    if (!packer.add(i == 0 ? std::string_view() : node.key(i - 1), node.key(i), node.recnos[i])) return false;
  }
  packer.finish(node.attr, node.left, node.right);
  return true;
}

}  // namespace runtime::table::cdx
