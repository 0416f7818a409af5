#include "runtime/table/internal/mem_files.h"

#include <algorithm>
#include <cstring>

namespace runtime::table {
namespace {

class MemFile final : public File {
 public:
  MemFile(MemFiles& owner, std::shared_ptr<MemFiles::Data> data, std::string path, int id, bool write)
      : fs_(owner), data_(std::move(data)), path_(std::move(path)), id_(id), write_(write) {}
  ~MemFile() override {
    auto& l = data_->locks;
    l.erase(std::remove_if(l.begin(), l.end(), [&](const MemFiles::Lock& k) { return k.owner == id_; }), l.end());
    auto& o = data_->open_locks;
    o.erase(std::remove_if(o.begin(), o.end(), [&](const MemFiles::Lock& k) { return k.owner == id_; }), o.end());
  }

  Result<std::size_t> read_at(std::uint64_t offset, void* buf, std::size_t n) override {
    const std::string& b = data_->bytes;
    if (offset >= b.size()) return std::size_t{0};
    std::size_t got = std::min<std::size_t>(n, b.size() - offset);
    if (fs_.read_budget >= 0) {
      got = std::min<std::size_t>(got, static_cast<std::size_t>(fs_.read_budget));
      fs_.read_budget -= static_cast<long>(got);
    }
    std::memcpy(buf, b.data() + offset, got);
    return got;
  }
  Status write_at(std::uint64_t offset, const void* buf, std::size_t n) override {
    if (!write_) return Status::io_error(path_ + ": write failed: opened read only");
    if (fs_.disk_limit >= 0 && offset + n > static_cast<std::uint64_t>(fs_.disk_limit) &&
        offset + n > data_->bytes.size())
      return Status::io_error(path_ + ": write failed: No space left on device");
    if (fs_.write_budget >= 0) {
      if (static_cast<long>(n) > fs_.write_budget) return Status::io_error(path_ + ": write failed: stopped");
      fs_.write_budget -= static_cast<long>(n);
    }
    std::string& b = data_->bytes;
    if (b.size() < offset + n) b.resize(offset + n, '\0');
    std::memcpy(b.data() + offset, buf, n);
    return Status::ok();
  }
  Result<std::uint64_t> size() override { return std::uint64_t{data_->bytes.size()}; }
  Status truncate(std::uint64_t size) override {
    data_->bytes.resize(size, '\0');
    return Status::ok();
  }
  Status sync() override { return Status::ok(); }
  Result<bool> try_lock(std::uint64_t offset, std::uint64_t len, LockKind kind) override {
    for (const auto& l : data_->locks) {
      if (l.owner == id_) continue;
      bool overlap = l.offset < offset + len && offset < l.offset + l.length;
      if (overlap && (kind == LockKind::kExclusive || l.kind == LockKind::kExclusive)) return false;
    }
    (void)unlock(offset, len);
    data_->locks.push_back({offset, len, kind, id_});
    return true;
  }
  Status unlock(std::uint64_t offset, std::uint64_t len) override {
    // Splits our ranges around [offset, offset + len), as fcntl does.
    std::vector<MemFiles::Lock> kept;
    for (const auto& l : data_->locks) {
      if (l.owner != id_ || l.offset >= offset + len || offset >= l.offset + l.length) {
        kept.push_back(l);
        continue;
      }
      if (l.offset < offset) kept.push_back({l.offset, offset - l.offset, l.kind, id_});
      if (l.offset + l.length > offset + len)
        kept.push_back({offset + len, l.offset + l.length - offset - len, l.kind, id_});
    }
    data_->locks = std::move(kept);
    return Status::ok();
  }
  Result<bool> try_lock_open(LockKind kind) override {
    auto& o = data_->open_locks;
    for (const auto& l : o)
      if (l.owner != id_ && (kind == LockKind::kExclusive || l.kind == LockKind::kExclusive)) return false;
    o.erase(std::remove_if(o.begin(), o.end(), [&](const MemFiles::Lock& k) { return k.owner == id_; }), o.end());
    o.push_back({0, 0, kind, id_});
    return true;
  }
  const std::string& path() const override { return path_; }

 private:
  MemFiles& fs_;
  std::shared_ptr<MemFiles::Data> data_;
  std::string path_;
  int id_;
  bool write_;
};

}  // namespace

Result<std::unique_ptr<File>> MemFiles::open(const std::string& path, OpenMode mode) {
  ++opens;
  auto it = files_.find(path);
  if (it == files_.end()) {
    if (!mode.create) return Status::not_found(path + ": cannot open: No such file or directory");
    it = files_.emplace(path, std::make_shared<Data>()).first;
  }
  if (mode.truncate) it->second->bytes.clear();
  return std::unique_ptr<File>(new MemFile(*this, it->second, path, next_owner_++, mode.write));
}

std::unique_ptr<File> MemFiles::open_rw(const std::string& path) {
  auto file = open(path, OpenMode{true, true, false});
  return std::move(file.value());
}

Status MemFiles::remove(const std::string& path) {
  if (files_.erase(path) == 0) return Status::not_found(path + ": cannot delete");
  return Status::ok();
}

Status MemFiles::rename(const std::string& from, const std::string& to) {
  auto it = files_.find(from);
  if (it == files_.end()) return Status::not_found(from + ": cannot rename");
  files_[to] = it->second;
  files_.erase(it);
  return Status::ok();
}

std::string& MemFiles::bytes(const std::string& path) {
  auto& d = files_[path];
  if (!d) d = std::make_shared<Data>();
  return d->bytes;
}

}  // namespace runtime::table
