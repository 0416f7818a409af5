// Bulk loading of a CDX file: sort (key, record number) pairs, write full
// leaves from offset 0xA00 on, then each interior level above them, and the
// headers last. Layout: cdx_index.h.

#include <algorithm>
#include <optional>

#include "runtime/table/internal/cdx_index.h"
#include "runtime/table/internal/cdx_node.h"

namespace runtime::table {
namespace {

using cdx::Node;

constexpr std::uint32_t kTagHeaderOffset = 0x600;
constexpr std::uint32_t kFirstNode = 0xA00;
constexpr std::size_t kTagNameLength = 10;
constexpr std::size_t kFlushBytes = 1 << 20;
// Bytes left free in each bulk-loaded leaf, about a tenth: entries added
// after a rebuild (appends after a pack, the register's indexes rebuilt at
// every opening) then seldom split a leaf at once.
constexpr std::size_t kLeafSlack = 48;

// Keys of up to this many bytes live whole inside their sort item.
constexpr std::size_t kPackedKey = 20;

// Sort item: the first 20 key bytes as big-endian numbers (zero beyond the
// key), so that most comparisons never touch memory elsewhere. `ref` is the
// record number when the key is packed whole, else the key's place in the
// key buffer.
struct Item {
  std::uint64_t head[2];
  std::uint32_t tail;
  std::uint32_t ref;
};

std::uint64_t load_be(const char* p, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t b = 0; b < 8; ++b) v = (v << 8) | (b < n ? static_cast<unsigned char>(p[b]) : 0);
  return v;
}

Item make_item(const char* key, std::size_t kl, std::uint32_t ref) {
  auto part = [&](std::size_t from) { return kl > from ? std::min<std::size_t>(8, kl - from) : 0; };
  return {{load_be(key, part(0)), load_be(key + 8, part(8))},
          static_cast<std::uint32_t>(load_be(key + 16, part(16) > 4 ? 4 : part(16)) >> 32),
          ref};
}

void unpack_key(const Item& item, std::size_t kl, char* out) {
  char buf[kPackedKey];
  for (int w = 0; w < 2; ++w) {
    for (int b = 0; b < 8; ++b) buf[w * 8 + b] = static_cast<char>(item.head[w] >> (56 - 8 * b));
  }
  for (int b = 0; b < 4; ++b) buf[16 + b] = static_cast<char>(item.tail >> (24 - 8 * b));
  std::memcpy(out, buf, kl);
}

bool head_less(const Item& a, const Item& b, bool& tie) {
  tie = false;
  if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
  if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
  if (a.tail != b.tail) return a.tail < b.tail;
  tie = true;
  return false;
}

void put_index_header(char* h, std::uint32_t root, std::size_t key_length, unsigned char options,
                      std::string_view expression) {
  std::memset(h, 0, 1024);
  cdx::put_le32(h, root);
  cdx::put_le16(h + 12, static_cast<std::uint16_t>(key_length));
  h[14] = static_cast<char>(options);
  h[15] = 1;
  cdx::put_le16(h + 16, 1024);
  cdx::put_le16(h + 18, 512);
  auto len = static_cast<std::uint16_t>(expression.size() + 1);
  cdx::put_le16(h + 504, len);
  cdx::put_le16(h + 506, 1);  // empty FOR expression
  cdx::put_le16(h + 510, len);
  std::memcpy(h + 512, expression.data(), expression.size());
}

// Collects pages in order and writes them in large pieces.
class PageWriter {
 public:
  PageWriter(File& file, std::uint64_t start) : file_(file), next_(start), base_(start) {
    buf_.reserve(kFlushBytes + cdx::kPageSize);
  }
  std::uint32_t next_offset() const { return static_cast<std::uint32_t>(next_); }
  Status add(const Node& n, char filler) {
    char page[cdx::kPageSize];
    if (!cdx::encode_node(n, filler, page)) return Status::invalid("index node overflow");
    return add_page(page);
  }
  Status add_page(const char* page) {
    buf_.append(page, cdx::kPageSize);
    next_ += cdx::kPageSize;
    return buf_.size() >= kFlushBytes ? flush() : Status::ok();
  }
  Status flush() {
    if (buf_.empty()) return Status::ok();
    Status s = file_.write_at(base_, buf_.data(), buf_.size());
    base_ += buf_.size();
    buf_.clear();
    return s;
  }

 private:
  File& file_;
  std::uint64_t next_;
  std::uint64_t base_;
  std::string buf_;
};

}  // namespace

struct CdxBuilder::Rep {
  std::optional<KeyExpr> expr;
  KeyType type = KeyType::kCharacter;
  std::size_t key_length = 0;
  std::string expression;
  bool packed = false;
  std::vector<Item> items;           // packed keys
  std::string keys;                  // longer keys, one after another
  std::vector<std::uint32_t> recnos;  // their record numbers
};

CdxBuilder::CdxBuilder(const KeyExpr& expr) : CdxBuilder(expr.type(), expr.length(), expr.expression()) {
  rep_->expr = expr;
}

CdxBuilder::CdxBuilder(KeyType type, std::size_t key_length, std::string expression)
    : rep_(std::make_unique<Rep>()) {
  rep_->type = type;
  rep_->key_length = key_length;
  rep_->expression = std::move(expression);
  rep_->packed = key_length <= kPackedKey;
}

CdxBuilder::~CdxBuilder() = default;

void CdxBuilder::reserve(std::size_t records) {
  if (rep_->packed) {
    rep_->items.reserve(records);
  } else {
    rep_->keys.reserve(records * rep_->key_length);
    rep_->recnos.reserve(records);
  }
}

void CdxBuilder::add_record(std::string_view record, std::uint32_t recno) {
  assert(rep_->expr);
  if (rep_->packed) {
    char key[kPackedKey];
    rep_->expr->evaluate(record, key);
    rep_->items.push_back(make_item(key, rep_->key_length, recno));
    return;
  }
  std::size_t at = rep_->keys.size();
  rep_->keys.resize(at + rep_->key_length);
  rep_->expr->evaluate(record, rep_->keys.data() + at);
  rep_->recnos.push_back(recno);
}

void CdxBuilder::add(std::string_view key, std::uint32_t recno) {
  assert(key.size() == rep_->key_length && recno >= 1);
  if (rep_->packed) {
    rep_->items.push_back(make_item(key.data(), rep_->key_length, recno));
    return;
  }
  rep_->keys.append(key);
  rep_->recnos.push_back(recno);
}

Status CdxBuilder::write(File& file, std::string_view tag_name) {
  Rep& r = *rep_;
  const std::size_t kl = r.key_length;
  const char filler = r.type == KeyType::kCharacter ? ' ' : '\0';
  if (kl == 0 || kl > cdx::kMaxKeyLength) return Status::invalid("index file " + file.path() + ": bad key length");

  // The change counter goes on from the file this one replaces, so that
  // processes that still have that one open see the change.
  // Both counters: the file's (what the other engines look at) and the
  // tag's (what earlier versions of this program looked at).
  char file_counter[4] = {};
  char tag_counter[4] = {};
  Result<std::size_t> got = file.read_at(kCdxCounterOffset, file_counter, sizeof file_counter);
  const bool replaces_file = got && *got == sizeof file_counter;
  got = file.read_at(kTagHeaderOffset + 8, tag_counter, sizeof tag_counter);
  const bool replaces_tag = got && *got == sizeof tag_counter;

  std::vector<Item>& items = r.items;
  const char* keys = r.keys.data();
  const std::uint32_t* recnos = r.recnos.data();
  if (r.packed) {
    // Whole keys and record numbers: two wide integer comparisons.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
      std::uint64_t a1 = a.head[1], b1 = b.head[1];
      if (a1 != b1) return a1 < b1;
      return ((std::uint64_t{a.tail} << 32) | a.ref) < ((std::uint64_t{b.tail} << 32) | b.ref);
    });
  } else {
    items.clear();
    items.reserve(r.recnos.size());
    for (std::size_t i = 0; i < r.recnos.size(); ++i) {
      items.push_back(make_item(keys + i * kl, kl, static_cast<std::uint32_t>(i)));
    }
    std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
      bool tie;
      bool less = head_less(a, b, tie);
      if (!tie) return less;
      int c = std::memcmp(keys + a.ref * kl + kPackedKey, keys + b.ref * kl + kPackedKey, kl - kPackedKey);
      return c != 0 ? c < 0 : recnos[a.ref] < recnos[b.ref];
    });
  }
  const std::size_t n = items.size();
  // Keys of sorted positions; packed ones are unpacked into two alternating
  // buffers so that a key and the one before it are both at hand.
  char unpacked[2][kPackedKey];
  auto key_at = [&](std::size_t sorted) {
    if (!r.packed) return std::string_view(keys + items[sorted].ref * kl, kl);
    char* buf = unpacked[sorted & 1];
    unpack_key(items[sorted], kl, buf);
    return std::string_view(buf, kl);
  };
  auto recno_at = [&](std::size_t sorted) { return r.packed ? items[sorted].ref : recnos[items[sorted].ref]; };

  // Leaves, in key order, each filled as far as it goes; leaf k sits at
  // kFirstNode + k * 512, so its neighbours' offsets are known beforehand.
  std::uint32_t max_recno = 1;
  for (std::size_t i = 0; i < n; ++i) max_recno = std::max(max_recno, recno_at(i));
  cdx::LeafPacker packer(kl, filler, max_recno, kLeafSlack);
  PageWriter out(file, kFirstNode);
  struct Child {
    std::size_t last;  // sorted position of the subtree's last entry
    std::uint32_t page;
  };
  std::vector<Child> level;
  char page[cdx::kPageSize];
  packer.start(page);
  auto close_leaf = [&](std::size_t last, bool final_leaf) {
    std::uint32_t offset = out.next_offset();
    bool only = final_leaf && level.empty();
    packer.finish(static_cast<std::uint16_t>(cdx::kLeafBit | (only ? cdx::kRootBit : 0)),
                  level.empty() ? cdx::kNoPage : offset - static_cast<std::uint32_t>(cdx::kPageSize),
                  final_leaf ? cdx::kNoPage : offset + static_cast<std::uint32_t>(cdx::kPageSize));
    level.push_back({last, offset});
    return out.add_page(page);
  };
  for (std::size_t i = 0; i < n; ++i) {
    std::string_view prev = i == 0 ? std::string_view() : key_at(i - 1);
    std::string_view key = key_at(i);
    if (packer.add(packer.count() == 0 ? std::string_view() : prev, key, recno_at(i))) continue;
    if (Status s = close_leaf(i - 1, false); !s) return s;
    packer.start(page);
    packer.add({}, key, recno_at(i));
  }
  if (Status s = close_leaf(n == 0 ? 0 : n - 1, true); !s) return s;

  std::uint32_t root = kFirstNode;
  const std::size_t per_node = cdx::interior_capacity(kl);
  while (level.size() > 1) {
    std::vector<Child> above;
    const std::size_t count = (level.size() + per_node - 1) / per_node;
    for (std::size_t k = 0; k < count; ++k) {
      std::uint32_t offset = out.next_offset();
      Node in;
      in.key_length = kl;
      in.offset = offset;
      in.attr = count == 1 ? cdx::kRootBit : 0;
      in.left = k == 0 ? cdx::kNoPage : offset - cdx::kPageSize;
      in.right = k + 1 == count ? cdx::kNoPage : offset + cdx::kPageSize;
      std::size_t end = std::min(level.size(), (k + 1) * per_node);
      for (std::size_t j = k * per_node; j < end; ++j) {
        in.insert(in.size(), key_at(level[j].last), recno_at(level[j].last), level[j].page);
      }
      if (Status s = out.add(in, filler); !s) return s;
      above.push_back({level[end - 1].last, offset});
      root = offset;
    }
    level = std::move(above);
  }
  if (Status s = out.flush(); !s) return s;

  // Headers: the tag directory (one tag) and the tag's own header.
  std::string head_bytes(kFirstNode, '\0');
  put_index_header(head_bytes.data(), 0x400, kTagNameLength, 0xE0, "");
  Node dir;
  dir.key_length = kTagNameLength;
  dir.offset = 0x400;
  dir.attr = cdx::kRootBit | cdx::kLeafBit;
  std::string name(tag_name.substr(0, kTagNameLength));
  name.resize(kTagNameLength, ' ');
  dir.insert(0, name, kTagHeaderOffset, 0);
  cdx::encode_node(dir, ' ', head_bytes.data() + 0x400);
  put_index_header(head_bytes.data() + kTagHeaderOffset, root, kl, 0x60, r.expression);
  if (replaces_file) cdx::put_be32(head_bytes.data() + kCdxCounterOffset, cdx::get_be32(file_counter) + 1);
  if (replaces_tag) cdx::put_le32(head_bytes.data() + kTagHeaderOffset + 8, cdx::get_le32(tag_counter) + 1);
  if (Status s = file.write_at(0, head_bytes.data(), head_bytes.size()); !s) return s;
  return file.truncate(out.next_offset());
}

}  // namespace runtime::table
