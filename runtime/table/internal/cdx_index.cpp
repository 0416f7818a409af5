/*
 * Reads one tag of a compound CDX index file and walks its B-tree to position and step cursors.
 * Rep holds the file, a cache of decoded nodes keyed by page offset, the root, the change counter
 * and a generation number. refresh compares the counter and the tag's root with the last ones
 * seen; on a difference it locates the tag again, clears the cache and bumps the generation, so
 * stale cursors seek their entry again before stepping. Public operations run through guarded,
 * which takes a shared lock on the update byte in shared use, calls begin and retries once after
 * re-reading when a node looks corrupt. Writers hold an exclusive lock on that byte between
 * try_lock_for_update and unlock_after_update.
 */
#include "runtime/table/internal/cdx_index.h"

#include <time.h>

#include <cctype>
#include <cstdio>

#include "runtime/table/internal/cdx_rep.h"

namespace runtime::table {
namespace {

using cdx::Node;

// Cached nodes beyond this are dropped at the start of the next operation.
constexpr std::size_t kMaxCachedNodes = 16384;

// Formats offsets for error messages; 24 bytes hold "0x", up to 16 hex digits and the terminating
// NUL.
std::string hex(std::uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
  return buf;
}

// Reads exactly n bytes or says why not.
Status read_exact(File& file, std::uint64_t offset, char* buf, std::size_t n, const char* what) {
  // A failed read passes the file's own status through; a short read, such as one past the end,
  // becomes a corrupt status naming what was read and where.
  Result<std::size_t> got = file.read_at(offset, buf, n);
  if (!got) return got.status();
  if (*got != n) {
    return Status::corrupt("index file " + file.path() + ": " + what + " at " + hex(offset) + " is cut short");
  }
  return Status::ok();
}

// Tag names are fixed-width and padded, so trailing spaces and NULs go and the rest is uppercased:
// "cust  " and "CUST" then compare equal.
std::string trim_name(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

struct TagEntry {
  std::string name;
  std::uint32_t offset;
};

// Reads the tag directory: its header at 0 and its (small) tree.
Result<std::vector<TagEntry>> read_tags(File& file, std::uint64_t size) {
  const std::string& path = file.path();
  char header[cdx::kPageSize];
  if (Status s = read_exact(file, 0, header, sizeof header, "the header"); !s) return s;
  // Directory header: root offset in bytes 0-3, tag name length at 12, options at 14; the builder
  // writes 0xE0 here, which has both required bits.
  std::uint32_t root = cdx::get_le32(header);
  std::size_t key_length = cdx::get_le16(header + 12);
  auto options = static_cast<unsigned char>(header[14]);
  if ((options & 0x40) == 0 || (options & 0x20) == 0) {
    return Status::corrupt("index file " + path + ": not a compound index");
  }
  if (key_length == 0 || key_length > cdx::kMaxKeyLength) {
    return Status::corrupt("index file " + path + ": bad tag name length");
  }
  // A right-link chain cannot visit more distinct pages than the file holds, so more visits than
  // this prove a cycle.
  const std::uint64_t max_pages = size / cdx::kPageSize;
  auto read_node = [&](std::uint32_t offset, Node& n) -> Status {
    // The node must be page-aligned and lie whole inside the file; with 512-byte pages and a
    // 0x1000-byte file, 0xE00 passes and 0xF00 fails.
    if (offset % cdx::kPageSize != 0 || offset + cdx::kPageSize > size) {
      return Status::corrupt("index file " + path + ": tag list node " + hex(offset) + " out of the file");
    }
    char page[cdx::kPageSize];
    if (Status s = read_exact(file, offset, page, sizeof page, "tag list node"); !s) return s;
    // Tag names are text, so directory keys are decoded with a space filler.
    if (const char* bad = cdx::decode_node(page, offset, key_length, ' ', size, n)) {
      return Status::corrupt("index file " + path + ": tag list node " + hex(offset) + ": " + bad);
    }
    return Status::ok();
  };
  Node n;
  if (Status s = read_node(root, n); !s) return s;
  // Goes down the first children to the leftmost leaf; a depth beyond kCdxMaxDepth means interior
  // nodes point in a cycle.
  for (int depth = 0; !n.leaf(); ++depth) {
    if (depth > kCdxMaxDepth) return Status::corrupt("index file " + path + ": tag list loops");
    std::uint32_t child = n.children[0];
    if (Status s = read_node(child, n); !s) return s;
  }
  std::vector<TagEntry> tags;
  for (std::uint64_t visited = 0;; ++visited) {
    if (visited > max_pages) return Status::corrupt("index file " + path + ": tag list loops");
    // Each directory entry's record number field holds the file offset of that tag's header, as
    // the builder stores kTagHeaderOffset there.
    for (std::size_t i = 0; i < n.size(); ++i) tags.push_back({trim_name(n.key(i)), n.recnos[i]});
    if (n.right == cdx::kNoPage) break;
    std::uint32_t right = n.right;
    if (Status s = read_node(right, n); !s) return s;
    if (!n.leaf()) return Status::corrupt("index file " + path + ": tag list chain leaves its level");
  }
  return tags;
}

}  // namespace

// Derives the tag name from the file's base name: drops directories after either slash kind and
// the last extension, keeps at most 10 characters, then trims and uppercases, so "data/Cust.cdx"
// gives "CUST".
std::string cdx_tag_name(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::size_t dot = path.rfind('.');
  if (dot != std::string_view::npos) path = path.substr(0, dot);
  std::string name = trim_name(path.substr(0, 10));
  return name;
}

Result<std::vector<std::string>> cdx_tag_names(File& file) {
  Result<std::uint64_t> size = file.size();
  if (!size) return size.status();
  // A valid file holds at least the full header and one node page.
  if (*size < kCdxHeaderSize + cdx::kPageSize)
    return Status::corrupt("index file " + file.path() + ": too short for an index");
  Result<std::vector<TagEntry>> tags = read_tags(file, *size);
  if (!tags) return tags.status();
  std::vector<std::string> names;
  for (const TagEntry& t : *tags) names.push_back(t.name);
  return names;
}

Status CdxIndex::Rep::corrupt(const std::string& what) const {
  return Status::corrupt("index file " + path + ": " + what);
}

Status CdxIndex::Rep::node_corrupt(std::uint32_t offset, const std::string& what) const {
  return corrupt("node " + hex(offset) + ": " + what);
}

// Finds the tag in the tag directory and reads its header. Again after a
// change by another process: the file may have been built anew, with the tag
// elsewhere, but it must still hold the same key.
Status CdxIndex::Rep::locate(bool first_time) {
  File& f = *file;
  Result<std::uint64_t> size = f.size();
  if (!size) return size.status();
  if (*size < kCdxHeaderSize + cdx::kPageSize) {
    return corrupt("too short for an index (" + std::to_string(*size) + " bytes)");
  }
  Result<std::vector<TagEntry>> tags = read_tags(f, *size);
  if (!tags) return tags.status();
  std::string wanted = cdx_tag_name(path);
  const TagEntry* found = nullptr;
  // No break, so when a name repeats the later entry wins.
  for (const TagEntry& t : *tags) {
    if (t.name == wanted) found = &t;
  }
  // A file holding a single tag is accepted whatever that tag is named.
  if (found == nullptr && tags->size() == 1) found = &tags->front();
  if (found == nullptr) return Status::not_found("index file " + path + ": no tag " + wanted);
  // The tag header must be page-aligned, lie past the file header and fit whole inside the file.
  if (found->offset % cdx::kPageSize != 0 || found->offset < kCdxHeaderSize ||
      found->offset + kCdxHeaderSize > *size) {
    return corrupt("tag " + found->name + " header out of the file");
  }
  char h[kCdxHeaderSize];
  if (Status s = read_exact(f, found->offset, h, sizeof h, "the tag header"); !s) return s;
  // Tag header fields: key length at 12, options at 14; byte pair 502-503 must be zero, since
  // nonzero marks a descending order.
  std::size_t length = cdx::get_le16(h + 12);
  auto options = static_cast<unsigned char>(h[14]);
  if (length == 0 || length > cdx::kMaxKeyLength) return corrupt("bad key length");
  if ((options & 0x20) == 0) return corrupt("tag " + found->name + " is not a compact index");
  if ((options & 0x08) != 0) return Status::invalid("index file " + path + ": FOR conditions are not supported");
  // A unique order keeps one record per key: inserting as into any other
  // order would give it duplicates its owner does not expect.
  if ((options & 0x01) != 0) return Status::invalid("index file " + path + ": unique orders are not supported");
  if (cdx::get_le16(h + 502) != 0) return Status::invalid("index file " + path + ": descending orders are not supported");
  std::size_t len = 0;
  while (len < 512 && h[512 + len] != '\0') ++len;
  if (len == 0 || len == 512) return corrupt("no key expression");
  std::string text(h + 512, len);
  // On a later locate the tag may have moved, but its keys must still match the length and the
  // compiled expression the open index uses.
  if (!first_time && (length != key_length || text != expression)) {
    return Status::invalid("index file " + path + ": rebuilt elsewhere with another key (" + text + ")");
  }
  // Members change only after every check passes, so a failed locate leaves the previous tag in
  // effect.
  tag = found->name;
  tag_offset = found->offset;
  key_length = length;
  expression = std::move(text);
  return Status::ok();
}

Status CdxIndex::Rep::begin() {
  // Trimming happens only here, before an operation, so the cache frees no node that load handed
  // out during the operation that is running.
  if (cache.size() > kMaxCachedNodes) {
    // Leaves go; the few interior nodes that every descent needs stay.
    std::erase_if(cache, [](const auto& entry) { return entry.second->leaf(); });
    // If dropping the leaves still leaves more than half the limit, the whole cache goes.
    if (cache.size() > kMaxCachedNodes / 2) cache.clear();
  }
  // In shared use without the update lock, another process may have written since the last
  // operation; while this index holds the lock, nobody else writes.
  if (shared && !locked) return refresh(false);
  return Status::ok();
}

// The file's change counter and the tag's header bytes 0-11.
Status CdxIndex::Rep::read_marks(std::uint32_t& file_counter, char* h, bool peek) {
  char c[4];
  // With peek set, bytes that file->peek supplies are used and the file is read only when it
  // supplies none; peek false always reads.
  if (!peek || !file->peek(kCdxCounterOffset, c, sizeof c))
    if (Status s = read_exact(*file, kCdxCounterOffset, c, sizeof c, "the header"); !s) return s;
  // The change counter is big-endian, as the builder writes it, while the tag header fields are
  // little-endian.
  file_counter = cdx::get_be32(c);
  if (!peek || !file->peek(tag_offset, h, 12))
    if (Status s = read_exact(*file, tag_offset, h, 12, "the tag header"); !s) return s;
  return Status::ok();
}

Status CdxIndex::Rep::refresh(bool force) {
  char h[12];
  std::uint32_t new_counter = 0;
  if (Status s = read_marks(new_counter, h, true); !s) return s;
  std::uint32_t new_root = cdx::get_le32(h);
  // Every writer changes the counter (invariant 2), so the file size is only
  // looked at again when it did: two peeks (or reads) per operation in
  // shared use.
  if (!force && new_root == root && new_counter == counter) return Status::ok();
  // After a change the tag header may sit elsewhere, so it is located again and its marks are read
  // afresh from the new tag_offset, without peeking.
  if (!force) {
    if (Status s = locate(false); !s) return s;
    if (Status s = read_marks(new_counter, h, false); !s) return s;
    new_root = cdx::get_le32(h);
  }
  Result<std::uint64_t> size = file->size();
  if (!size) return size.status();
  cache.clear();
  // The bumped generation makes every cursor stale, so step seeks its entry again instead of
  // trusting its page and slot.
  ++generation;
  root = new_root;
  free_list = cdx::get_le32(h + 4);
  counter = new_counter;
  root_on_disk = new_root;
  header_dirty = false;
  file_size = *size;
  // Rounds the size up to whole pages, e.g. 0x1001 becomes 0x1200 with 512-byte pages.
  file_end = (file_size + cdx::kPageSize - 1) / cdx::kPageSize * cdx::kPageSize;
  if (root % cdx::kPageSize != 0 || root < kCdxHeaderSize || root + cdx::kPageSize > file_size) {
    return corrupt("root node " + hex(root) + " out of the file");
  }
  return Status::ok();
}

Result<const Node*> CdxIndex::Rep::load(std::uint32_t offset) {
  // Cached nodes are returned without bound checks; they passed them when first loaded.
  if (auto it = cache.find(offset); it != cache.end()) return it->second.get();
  if (offset % cdx::kPageSize != 0 || offset < kCdxHeaderSize || offset + cdx::kPageSize > file_size) {
    return node_corrupt(offset, "out of the file");
  }
  char page[cdx::kPageSize];
  if (Status s = read_exact(*file, offset, page, sizeof page, "node"); !s) return s;
  auto node = std::make_unique<Node>();
  // A non-null result from decode_node is the reason text that goes into the error.
  if (const char* bad = cdx::decode_node(page, offset, key_length, filler, file_size, *node)) {
    return node_corrupt(offset, bad);
  }
  const Node* p = node.get();
  cache.emplace(offset, std::move(node));
  return p;
}

// The key is copied, so the cursor keeps its place in key order even after the node leaves the
// cache; page and slot let step move on without a seek while the generation matches.
void CdxIndex::Rep::set_on(CdxCursor& c, const Node& leaf, std::size_t slot) const {
  c.state_ = CdxCursor::State::kOn;
  c.key_.assign(leaf.key(slot));
  c.recno_ = leaf.recnos[slot];
  c.page_ = leaf.offset;
  c.slot_ = slot;
  c.generation_ = generation;
}

void CdxIndex::Rep::set_end(CdxCursor& c, bool at_eof) const {
  c.state_ = at_eof ? CdxCursor::State::kEof : CdxCursor::State::kBof;
  c.key_.clear();
  c.recno_ = 0;
  c.generation_ = generation;
}

// The next non-empty leaf to the right (or left) of `from`, or nullptr. The
// walk is bounded by the number of pages in the file.
Result<const Node*> CdxIndex::Rep::walk(const Node& from, bool right) {
  // Empty leaves are passed over; the result is the first leaf with entries in that direction.
  std::uint32_t next = right ? from.right : from.left;
  const std::uint64_t max_pages = file_size / cdx::kPageSize;
  for (std::uint64_t visited = 0; next != cdx::kNoPage; ++visited) {
    if (visited > max_pages) return corrupt("leaf chain loops");
    Result<const Node*> n = load(next);
    if (!n) return n;
    if (!(*n)->leaf()) return node_corrupt(next, "leaf chain leaves its level");
    if ((*n)->size() > 0) return *n;
    next = right ? (*n)->right : (*n)->left;
  }
  return static_cast<const Node*>(nullptr);
}

// Puts the cursor on leaf[slot], or on the first entry of the leaves to the
// right when slot is past the end, or at eof.
Status CdxIndex::Rep::settle(CdxCursor& c, const Node* leaf, std::size_t slot) {
  if (slot < leaf->size()) {
    set_on(c, *leaf, slot);
    return Status::ok();
  }
  Result<const Node*> next = walk(*leaf, true);
  if (!next) return next.status();
  if (*next == nullptr) {
    set_end(c, true);
    return Status::ok();
  }
  // The last entry of this leaf must be strictly below the first entry of the next; equal or
  // greater means the chain is broken.
  if (leaf->size() > 0 && cdx::compare_entry(leaf->key(leaf->size() - 1), leaf->recnos.back(), (*next)->key(0),
                                             (*next)->recnos[0]) >= 0) {
    return node_corrupt((*next)->offset, "leaf chain out of order");
  }
  set_on(c, **next, 0);
  return Status::ok();
}

Status CdxIndex::Rep::edge(CdxCursor& c, bool last) {
  Result<const Node*> n = load(root);
  if (!n) return n.status();
  // Descends by the last child for bottom and the first child for top.
  for (int depth = 0; !(*n)->leaf(); ++depth) {
    if (depth > kCdxMaxDepth) return corrupt("tree loops");
    n = load(last ? (*n)->children.back() : (*n)->children.front());
    if (!n) return n.status();
  }
  const Node* leaf = *n;
  // An empty extreme leaf sends the walk inward: rightward for top, leftward for bottom. With no
  // entries at all the cursor ends at eof in both cases.
  if (leaf->size() == 0) {
    Result<const Node*> other = walk(*leaf, !last);
    if (!other) return other.status();
    if (*other == nullptr) {
      set_end(c, true);
      return Status::ok();
    }
    leaf = *other;
  }
  set_on(c, *leaf, last ? leaf->size() - 1 : 0);
  return Status::ok();
}

Status CdxIndex::Rep::seek_prefix(CdxCursor& c, std::string_view prefix) {
  Result<const Node*> n = load(root);
  if (!n) return n.status();
  for (int depth = 0; !(*n)->leaf(); ++depth) {
    if (depth > kCdxMaxDepth) return corrupt("tree loops");
    // Interior key i is the last entry of child i's subtree, as the builder writes them, so the
    // bound picks the first child that can hold a match; past the end, every key is smaller and
    // the cursor goes to eof.
    std::size_t i = (*n)->lower_bound_prefix(prefix);
    if (i == (*n)->size()) {
      set_end(c, true);
      return Status::ok();
    }
    n = load((*n)->children[i]);
    if (!n) return n.status();
  }
  return settle(c, *n, (*n)->lower_bound_prefix(prefix));
}

Status CdxIndex::Rep::seek_entry(CdxCursor& c, std::string_view key, std::uint32_t recno) {
  Result<const Node*> n = load(root);
  if (!n) return n.status();
  for (int depth = 0; !(*n)->leaf(); ++depth) {
    if (depth > kCdxMaxDepth) return corrupt("tree loops");
    std::size_t i = (*n)->lower_bound(key, recno);
    if (i == (*n)->size()) {
      set_end(c, true);
      return Status::ok();
    }
    n = load((*n)->children[i]);
    if (!n) return n.status();
  }
  return settle(c, *n, (*n)->lower_bound(key, recno));
}

Status CdxIndex::Rep::step(CdxCursor& c, bool forward) {
  using State = CdxCursor::State;
  // No position yet, or leaving an end in the other direction, lands on the first or last entry;
  // prev from eof gives the bottom entry.
  if (c.state_ == State::kNone || (forward && c.state_ == State::kBof) || (!forward && c.state_ == State::kEof)) {
    return edge(c, !forward);
  }
  // A step past bof backward or past eof forward leaves the cursor where it is.
  if (c.state_ != State::kOn) return Status::ok();  // stays at its end
  if (c.generation_ != generation) {
    // Invariant (4): find the entry again; a vanished one leaves the cursor
    // on its successor, which is where a forward step should end.
    std::string key = c.key_;
    std::uint32_t recno = c.recno_;
    if (Status s = seek_entry(c, key, recno); !s) return s;
    bool same = c.state_ == State::kOn && c.recno_ == recno && c.key_ == key;
    // Going forward, a seek that missed the old entry already stands on its successor, which is
    // the step's result.
    if (forward && !same) return Status::ok();
    // Going backward with no successor, the old entry was past all others, so the answer is the
    // last entry.
    if (!forward && c.state_ == State::kEof) return edge(c, true);
  }
  Result<const Node*> n = load(c.page_);
  if (!n) return n.status();
  const Node* leaf = *n;
  // With a matching generation the leaf should be the one the slot came from; a slot past its end
  // means it was rewritten.
  if (c.slot_ >= leaf->size()) return node_corrupt(c.page_, "changed under the cursor");
  if (forward && c.slot_ + 1 < leaf->size()) {
    set_on(c, *leaf, c.slot_ + 1);
    return Status::ok();
  }
  if (!forward && c.slot_ > 0) {
    set_on(c, *leaf, c.slot_ - 1);
    return Status::ok();
  }
  Result<const Node*> other = walk(*leaf, forward);
  if (!other) return other.status();
  if (*other == nullptr) {
    set_end(c, forward);
    return Status::ok();
  }
  std::size_t slot = forward ? 0 : (*other)->size() - 1;
  // The entry reached across a leaf link must lie strictly beyond the current one in the step's
  // direction.
  int order = cdx::compare_entry((*other)->key(slot), (*other)->recnos[slot], c.key_, c.recno_);
  if (forward ? order <= 0 : order >= 0) return node_corrupt((*other)->offset, "leaf chain out of order");
  set_on(c, **other, slot);
  return Status::ok();
}

// --- public face -----------------------------------------------------------

namespace {

Result<std::unique_ptr<CdxIndex::Rep>> open_rep(std::unique_ptr<File> file) {
  auto rep = std::make_unique<CdxIndex::Rep>();
  rep->path = file->path();
  rep->file = std::move(file);
  rep->cache.reserve(1024);
  // locate comes first because it sets tag_offset, which refresh reads; refresh(true) then skips
  // the comparison and the second locate.
  if (Status s = rep->locate(true); !s) return s;
  if (Status s = rep->refresh(true); !s) return s;
  return rep;
}

}  // namespace

Result<std::unique_ptr<CdxIndex>> CdxIndex::open(std::unique_ptr<File> file, std::span<const FieldDesc> fields) {
  Result<std::unique_ptr<Rep>> rep = open_rep(std::move(file));
  if (!rep) return rep.status();
  Rep& r = **rep;
  Result<KeyExpr> expr = KeyExpr::compile(r.expression, fields);
  if (!expr) return Status::invalid("index file " + r.path + ": " + expr.status().message());
  // The compiled expression must produce keys of exactly the stored length.
  if (expr->length() != r.key_length) {
    return Status::invalid("index file " + r.path + ": key expression \"" + r.expression + "\" gives " +
                           std::to_string(expr->length()) + " bytes, the file holds keys of " +
                           std::to_string(r.key_length));
  }
  r.type = expr->type();
  r.filler = r.type == KeyType::kCharacter ? ' ' : '\0';
  r.expr = std::move(expr.value());
  r.cache.clear();
  return std::unique_ptr<CdxIndex>(new CdxIndex(std::move(rep.value())));
}

Result<std::unique_ptr<CdxIndex>> CdxIndex::open_raw(std::unique_ptr<File> file, KeyType type) {
  Result<std::unique_ptr<Rep>> rep = open_rep(std::move(file));
  if (!rep) return rep.status();
  Rep& r = **rep;
  r.type = type;
  r.filler = type == KeyType::kCharacter ? ' ' : '\0';
  // Non-character keys are only accepted 8 bytes long.
  if (type != KeyType::kCharacter && r.key_length != 8) return r.corrupt("numeric keys must be 8 bytes");
  return std::unique_ptr<CdxIndex>(new CdxIndex(std::move(rep.value())));
}

CdxIndex::CdxIndex(std::unique_ptr<Rep> rep) : rep_(std::move(rep)) {}
CdxIndex::~CdxIndex() {
  if (!rep_) return;
  // Releasing the lock flushes the header; a still-dirty header is written afterwards.
  if (rep_->locked) (void)unlock_after_update();
  if (rep_->header_dirty) (void)rep_->write_header();
}

const std::string& CdxIndex::path() const { return rep_->path; }
const std::string& CdxIndex::tag_name() const { return rep_->tag; }
const std::string& CdxIndex::expression() const { return rep_->expression; }
KeyType CdxIndex::key_type() const { return rep_->type; }
std::size_t CdxIndex::key_length() const { return rep_->key_length; }
const KeyExpr* CdxIndex::key_expr() const { return rep_->expr ? &*rep_->expr : nullptr; }
void CdxIndex::set_shared(bool shared) { rep_->shared = shared; }
void CdxIndex::set_quiet(bool quiet) { rep_->quiet = quiet; }
Status CdxIndex::refresh() { return rep_->refresh(false); }
Status CdxIndex::flush() { return rep_->header_dirty ? rep_->write_header() : Status::ok(); }

Status CdxIndex::sync() {
  if (Status s = flush(); !s) return s;
  return rep_->file->sync();
}

std::string CdxIndex::key_of(std::string_view record) const {
  assert(rep_->expr);
  return rep_->expr->evaluate(record);
}

Result<bool> CdxIndex::try_lock_for_update() {
  if (Status s = flush(); !s) return s;  // our own counter first, or refresh would read it as news
  Result<bool> got = rep_->file->try_lock(kCdxUpdateLockOffset, 1, LockKind::kExclusive);
  // Another holder returns false without marking this index locked.
  if (!got || !*got) return got;
  rep_->locked = true;
  // Reading the marks after taking the lock picks up what the previous holder wrote.
  if (Status s = rep_->refresh(false); !s) {
    (void)unlock_after_update();
    return s;
  }
  return true;
}

Status CdxIndex::unlock_after_update() {
  Status written = flush();  // invariant (2): before others may look
  rep_->locked = false;
  Status unlocked = rep_->file->unlock(kCdxUpdateLockOffset, 1);
  // A flush error is reported before the unlock result.
  return written ? unlocked : written;
}

CdxReadLock::CdxReadLock(CdxIndex::Rep& rep) : rep_(rep) {
  // No read lock is taken when not shared, when this index already holds the update lock, or when
  // quiet is set.
  if (!rep.shared || rep.locked || rep.quiet) return;
  // Up to 5000 tries about 1 ms apart, roughly five seconds, before reporting the file locked.
  for (int i = 0; i < 5000; ++i) {
    Result<bool> got = rep.file->try_lock(kCdxUpdateLockOffset, 1, LockKind::kShared);
    if (!got) {
      status_ = got.status();
      return;
    }
    if (*got) {
      held_ = true;
      return;
    }
    struct timespec ms = {0, 1000000};
    ::nanosleep(&ms, nullptr);
  }
  status_ = Status::locked("index file " + rep.path + ": stays locked by another workstation");
}

CdxReadLock::~CdxReadLock() {
  if (held_) (void)rep_.file->unlock(kCdxUpdateLockOffset, 1);
}

namespace {

// Invariant (5): a shared reader retries once from fresh nodes before it
// believes a node is damaged.
template <typename Op>
Status guarded(CdxIndex::Rep& rep, Op op) {
  CdxReadLock lock(rep);
  if (!lock.status()) return lock.status();
  if (Status s = rep.begin(); !s) return s;
  Status s = op();
  // Only a corrupt result in shared use without the update lock is retried, since another process
  // may have rewritten nodes while they were being read.
  if (s.code() != StatusCode::kCorrupt || !rep.shared || rep.locked) return s;
  // locate and refresh(true) reset the tag, the cache and the generation whatever the counter
  // says, then the operation runs once more under the same read lock.
  if (Status r = rep.locate(false); !r) return r;
  if (Status r = rep.refresh(true); !r) return r;
  return op();
}

}  // namespace

Status CdxIndex::top(CdxCursor& c) {
  return guarded(*rep_, [&] { return rep_->edge(c, false); });
}

Status CdxIndex::bottom(CdxCursor& c) {
  return guarded(*rep_, [&] { return rep_->edge(c, true); });
}

Result<bool> CdxIndex::seek(CdxCursor& c, std::string_view key, SeekMode mode) {
  // Seeking is by prefix, so a key longer than the index keys is cut to their length.
  if (key.size() > rep_->key_length) key = key.substr(0, rep_->key_length);
  Status s = guarded(*rep_, [&] { return rep_->seek_prefix(c, key); });
  if (!s) return s;
  // Found when the landed entry starts with the key: "SM" finds "SMITH".
  bool found = c.on_key() && c.key_.compare(0, key.size(), key) == 0;
  // An exact miss moves the cursor to eof; other modes leave it on the next entry in key order.
  if (!found && mode == SeekMode::kExact) rep_->set_end(c, true);
  return found;
}

Result<bool> CdxIndex::seek_value(CdxCursor& c, const Value& value, SeekMode mode) {
  if (!rep_->expr) return Status::invalid("index file " + rep_->path + ": opened without its key expression");
  Result<std::string> key = rep_->expr->seek_key(value);
  if (!key) return key.status();
  return seek(c, *key, mode);
}

Result<bool> CdxIndex::find(CdxCursor& c, std::string_view key, std::uint32_t recno) {
  // find looks for one exact (key, record number) entry, so the key must be full length.
  if (key.size() != rep_->key_length) return Status::invalid("index file " + rep_->path + ": wrong key length");
  Status s = guarded(*rep_, [&] { return rep_->seek_entry(c, key, recno); });
  if (!s) return s;
  return c.on_key() && c.recno_ == recno && c.key_ == key;
}

Status CdxIndex::next(CdxCursor& c) {
  return guarded(*rep_, [&] { return rep_->step(c, true); });
}

Status CdxIndex::prev(CdxCursor& c) {
  return guarded(*rep_, [&] { return rep_->step(c, false); });
}

}  // namespace runtime::table
