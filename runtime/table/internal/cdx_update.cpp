// Changes to a CDX tree (insert, remove with node splits and unlinking) and
// the structure check. Layout and invariants: cdx_index.h.

#include <cstdio>
#include <unordered_set>

#include "runtime/table/internal/cdx_index.h"
#include "runtime/table/internal/cdx_rep.h"

namespace runtime::table {
namespace {

using cdx::Node;

void set_entry(Node& n, std::size_t i, const Node& from, std::size_t j) {
  std::memcpy(n.keys.data() + i * n.key_length, from.key(j).data(), n.key_length);
  n.recnos[i] = from.recnos[j];
}

std::string hex(std::uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace

Status CdxIndex::Rep::write_node(Node n, const char* encoded) {
  char page[cdx::kPageSize];
  if (encoded == nullptr) {
    if (!cdx::encode_node(n, filler, page)) return node_corrupt(n.offset, "entries do not fit");  // not expected
    encoded = page;
  }
  if (Status s = file->write_at(n.offset, encoded, cdx::kPageSize); !s) return s;
  file_size = std::max<std::uint64_t>(file_size, n.offset + cdx::kPageSize);
  std::uint32_t offset = n.offset;
  cache[offset] = std::make_unique<Node>(std::move(n));
  return Status::ok();
}

std::uint32_t CdxIndex::Rep::allocate() {
  auto offset = static_cast<std::uint32_t>(file_end);
  file_end += cdx::kPageSize;
  return offset;
}

// Writes `n`, splitting it when its entries no longer fit one node, and
// brings the parents' keys up to date.
Status CdxIndex::Rep::store(Node n, std::vector<Step>& path) {
  char page[cdx::kPageSize];
  if (!cdx::encode_node(n, filler, page)) return split(std::move(n), path);
  if (n.size() == 0) return write_node(std::move(n), page);  // an empty root leaf
  std::uint32_t offset = n.offset;
  std::string last(n.key(n.size() - 1));
  std::uint32_t last_recno = n.recnos.back();
  if (Status s = write_node(std::move(n), page); !s) return s;
  return fix_parent(offset, std::move(last), last_recno, path);
}

Status CdxIndex::Rep::split(Node n, std::vector<Step>& path) {
  const bool was_root = path.empty();  // by position: a damaged file may lack the mark
  n.attr &= static_cast<std::uint16_t>(~cdx::kRootBit);
  char page_left[cdx::kPageSize];
  char page_right[cdx::kPageSize];
  // Halve by count, then move the cut until both halves fit (compression
  // makes halves of equal count unequal in bytes).
  const std::size_t count = n.size();
  Node left, right;
  bool done = false;
  for (std::size_t delta = 0; delta < count && !done; ++delta) {
    for (int sign : {-1, 1}) {
      std::ptrdiff_t m = static_cast<std::ptrdiff_t>(count / 2) + sign * static_cast<std::ptrdiff_t>(delta);
      if (m < 1 || m >= static_cast<std::ptrdiff_t>(count)) continue;
      left = n;
      right = Node{};
      right.attr = n.attr;
      right.key_length = n.key_length;
      left.move_tail(static_cast<std::size_t>(m), right);
      if (cdx::encode_node(left, filler, page_left) && cdx::encode_node(right, filler, page_right)) {
        done = true;
        break;
      }
    }
  }
  if (!done) return node_corrupt(n.offset, "cannot be split");
  // The order of the writes is what a crash leaves (invariant 8): both
  // halves go to new nodes, which nothing points to until the parent (or,
  // for a root, the header's root offset) is written; the old node stays as
  // it was, so that until its neighbours' links are turned to the halves a
  // walk along the level still reads the old entries through it.
  const std::uint32_t old_offset = n.offset;
  const std::uint32_t left_neighbour = was_root ? cdx::kNoPage : n.left;
  const std::uint32_t right_neighbour = was_root ? cdx::kNoPage : n.right;
  left.offset = allocate();
  right.offset = allocate();
  left.left = left_neighbour;
  left.right = right.offset;
  right.left = left.offset;
  right.right = right_neighbour;
  cdx::put_le32(page_left + 4, left.left);  // links were encoded before they were known
  cdx::put_le32(page_left + 8, left.right);
  cdx::put_le32(page_right + 4, right.left);
  cdx::put_le32(page_right + 8, right.right);
  if (Status s = write_node(left, page_left); !s) return s;
  if (Status s = write_node(right, page_right); !s) return s;
  if (was_root) {
    Node top;
    top.attr = cdx::kRootBit;
    top.key_length = key_length;
    top.offset = allocate();
    top.insert(0, left.key(left.size() - 1), left.recnos.back(), left.offset);
    top.insert(1, right.key(right.size() - 1), right.recnos.back(), right.offset);
    root = top.offset;  // written last, by finish_change
    return write_node(std::move(top));
  }
  Step up = path.back();
  path.pop_back();
  Result<const Node*> p = load(up.page);
  if (!p) return p.status();
  Node parent = **p;
  if (up.slot >= parent.size() || parent.children[up.slot] != old_offset) {
    return node_corrupt(up.page, "does not point to its child " + hex(old_offset));
  }
  set_entry(parent, up.slot, left, left.size() - 1);
  parent.children[up.slot] = left.offset;
  parent.insert(up.slot + 1, right.key(right.size() - 1), right.recnos.back(), right.offset);
  if (Status s = store(std::move(parent), path); !s) return s;
  // The halves are in the tree; now the level leads through them.
  for (bool right_side : {false, true}) {
    const std::uint32_t other = right_side ? right_neighbour : left_neighbour;
    if (other == cdx::kNoPage) continue;
    Result<const Node*> o = load(other);
    if (!o) return o.status();
    Node neighbour = **o;
    (right_side ? neighbour.left : neighbour.right) = right_side ? right.offset : left.offset;
    if (Status s = write_node(std::move(neighbour)); !s) return s;
  }
  cache.erase(old_offset);
  return Status::ok();
}

// After node `offset` was written with `last` as its last entry: each parent's
// entry for it must hold that entry.
Status CdxIndex::Rep::fix_parent(std::uint32_t offset, std::string last, std::uint32_t last_recno,
                                 std::vector<Step>& path) {
  while (!path.empty()) {
    Step up = path.back();
    path.pop_back();
    Result<const Node*> p = load(up.page);
    if (!p) return p.status();
    const Node& old = **p;
    if (up.slot >= old.size() || old.children[up.slot] != offset) {
      return node_corrupt(up.page, "does not point to its child " + hex(offset));
    }
    if (old.recnos[up.slot] == last_recno && old.key(up.slot) == last) return Status::ok();
    Node parent = old;
    std::memcpy(parent.keys.data() + up.slot * key_length, last.data(), key_length);
    parent.recnos[up.slot] = last_recno;
    offset = parent.offset;
    last.assign(parent.key(parent.size() - 1));
    last_recno = parent.recnos.back();
    if (Status s = write_node(std::move(parent)); !s) return s;
  }
  return Status::ok();
}

// Takes the emptied node `n` out of its level and out of its parent.
Status CdxIndex::Rep::unlink(Node n, std::vector<Step>& path) {
  if (path.empty()) {  // the root: becomes an empty leaf
    n.attr = cdx::kRootBit | cdx::kLeafBit;
    n.keys.clear();
    n.recnos.clear();
    n.children.clear();
    n.left = n.right = cdx::kNoPage;
    return write_node(n);
  }
  for (bool right_side : {false, true}) {
    std::uint32_t other = right_side ? n.right : n.left;
    if (other == cdx::kNoPage) continue;
    Result<const Node*> o = load(other);
    if (!o) return o.status();
    Node neighbour = **o;
    (right_side ? neighbour.left : neighbour.right) = right_side ? n.left : n.right;
    if (Status s = write_node(std::move(neighbour)); !s) return s;
  }
  Step up = path.back();
  path.pop_back();
  Result<const Node*> p = load(up.page);
  if (!p) return p.status();
  Node parent = **p;
  if (up.slot >= parent.size() || parent.children[up.slot] != n.offset) {
    return node_corrupt(up.page, "does not point to its child " + hex(n.offset));
  }
  parent.erase(up.slot);
  if (parent.size() == 0) return unlink(std::move(parent), path);
  if (path.empty() && parent.size() == 1) {
    // A root with one child hands the root over to it.
    Result<const Node*> c = load(parent.children[0]);
    if (!c) return c.status();
    Node child = **c;
    child.attr |= cdx::kRootBit;
    child.left = child.right = cdx::kNoPage;
    root = child.offset;
    if (Status s = write_node(std::move(child)); !s) return s;
    return Status::ok();
  }
  return store(std::move(parent), path);
}

// Invariant (2): the header goes last. Where no one else can be reading (an
// exclusive open, or under the update lock until unlocking) the counter is
// written later, by write_header(); a new root always at once.
Status CdxIndex::Rep::finish_change() {
  ++counter;
  ++generation;  // our own cursors find their entries again
  header_dirty = true;
  if (root != root_on_disk || (shared && !locked)) return write_header();
  return Status::ok();
}

Status CdxIndex::Rep::write_header() {
  char h[12];
  cdx::put_le32(h, root);
  cdx::put_le32(h + 4, free_list);
  cdx::put_le32(h + 8, counter);
  if (Status s = file->write_at(tag_offset, h, sizeof h); !s) return s;
  cdx::put_be32(h, counter);
  if (Status s = file->write_at(kCdxCounterOffset, h, 4); !s) return s;
  root_on_disk = root;
  header_dirty = false;
  return Status::ok();
}

Status CdxIndex::Rep::descend_for_change(std::string_view key, std::uint32_t recno, std::vector<Step>& path,
                                         Node& leaf) {
  Result<const Node*> n = load(root);
  if (!n) return n.status();
  for (int depth = 0; !(*n)->leaf(); ++depth) {
    if (depth > kCdxMaxDepth) return corrupt("tree loops");
    std::size_t i = (*n)->lower_bound(key, recno);
    if (i == (*n)->size()) i = (*n)->size() - 1;  // a new greatest key
    path.push_back({(*n)->offset, i});
    n = load((*n)->children[i]);
    if (!n) return n.status();
  }
  leaf = **n;
  return Status::ok();
}

Status CdxIndex::insert(std::string_view key, std::uint32_t recno) {
  Rep& r = *rep_;
  if (key.size() != r.key_length || recno == 0) return Status::invalid("index file " + r.path + ": bad entry");
  if (r.shared && !r.locked) return Status::invalid("index file " + r.path + ": changed without its lock");
  if (Status s = r.begin(); !s) return s;
  std::vector<Rep::Step> path;
  Node leaf;
  if (Status s = r.descend_for_change(key, recno, path, leaf); !s) return s;
  std::size_t pos = leaf.lower_bound(key, recno);
  if (pos < leaf.size() && leaf.recnos[pos] == recno && leaf.key(pos) == key) return Status::ok();
  leaf.insert(pos, key, recno, 0);
  if (Status s = r.store(std::move(leaf), path); !s) return s;
  return r.finish_change();
}

Status CdxIndex::remove(std::string_view key, std::uint32_t recno) {
  Rep& r = *rep_;
  if (key.size() != r.key_length) return Status::invalid("index file " + r.path + ": bad entry");
  if (r.shared && !r.locked) return Status::invalid("index file " + r.path + ": changed without its lock");
  if (Status s = r.begin(); !s) return s;
  std::vector<Rep::Step> path;
  Node leaf;
  if (Status s = r.descend_for_change(key, recno, path, leaf); !s) return s;
  std::size_t pos = leaf.lower_bound(key, recno);
  if (pos == leaf.size() || leaf.recnos[pos] != recno || leaf.key(pos) != key) {
    return Status::not_found("index file " + r.path + ": no key for record " + std::to_string(recno));
  }
  leaf.erase(pos);
  Status s = leaf.size() == 0 ? r.unlink(std::move(leaf), path) : r.store(std::move(leaf), path);
  if (!s) return s;
  return r.finish_change();
}

Status CdxIndex::check(const std::function<void(std::string_view, std::uint32_t)>& visit) {
  Rep& r = *rep_;
  CdxReadLock lock(r);
  if (!lock.status()) return lock.status();
  if (Status s = r.begin(); !s) return s;
  r.cache.clear();  // check what is on disk
  std::unordered_set<std::uint32_t> seen;
  std::vector<std::uint32_t> level{r.root};
  std::string last_key;
  std::uint32_t last_recno = 0;
  for (int depth = 0; !level.empty(); ++depth) {
    if (depth > kCdxMaxDepth) return r.corrupt("tree loops");
    std::vector<std::uint32_t> below;
    bool leaves = false;
    for (std::size_t i = 0; i < level.size(); ++i) {
      if (!seen.insert(level[i]).second) return r.node_corrupt(level[i], "reached twice");
      Result<const Node*> got = r.load(level[i]);
      if (!got) return got.status();
      Node n = **got;  // copied: loads below may drop the cache
      if (r.cache.size() > 4096) r.cache.clear();
      if (i == 0) leaves = n.leaf();
      if (n.leaf() != leaves) return r.node_corrupt(n.offset, "leaves on different levels");
      if (n.root() != (depth == 0)) return r.node_corrupt(n.offset, "wrong root mark");
      std::uint32_t want_left = i == 0 ? cdx::kNoPage : level[i - 1];
      std::uint32_t want_right = i + 1 == level.size() ? cdx::kNoPage : level[i + 1];
      if (n.left != want_left || n.right != want_right) return r.node_corrupt(n.offset, "wrong sibling links");
      if (n.leaf()) {
        if (n.size() == 0 && depth != 0) return r.node_corrupt(n.offset, "empty leaf");
        for (std::size_t k = 0; k < n.size(); ++k) {
          if (last_recno != 0 && cdx::compare_entry(last_key, last_recno, n.key(k), n.recnos[k]) >= 0) {
            return r.node_corrupt(n.offset, "keys out of order");
          }
          last_key.assign(n.key(k));
          last_recno = n.recnos[k];
          if (visit) visit(n.key(k), n.recnos[k]);
        }
        continue;
      }
      for (std::size_t k = 0; k < n.size(); ++k) {
        Result<const Node*> c = r.load(n.children[k]);
        if (!c) return c.status();
        const Node& child = **c;
        if (child.size() == 0) return r.node_corrupt(child.offset, "empty node below the root");
        std::size_t e = child.size() - 1;
        if (cdx::compare_entry(child.key(e), child.recnos[e], n.key(k), n.recnos[k]) > 0 ||
            (k > 0 && cdx::compare_entry(child.key(0), child.recnos[0], n.key(k - 1), n.recnos[k - 1]) <= 0)) {
          return r.node_corrupt(n.offset, "key does not match child " + hex(child.offset));
        }
        below.push_back(n.children[k]);
      }
    }
    level = std::move(below);
  }
  r.cache.clear();
  return Status::ok();
}

}  // namespace runtime::table
