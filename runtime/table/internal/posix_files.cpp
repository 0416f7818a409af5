#include "runtime/table/internal/posix_files.h"

#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace runtime::table {
namespace {

// "path: write failed: No space left on device [ENOSPC]": the name in
// brackets lets the program tell the user the reason in its own words
// (store/report.h), whatever the language of the system's text.
std::string describe(const std::string& path, const char* what, int err) {
  const char* name = strerrorname_np(err);
  return path + ": " + what + ": " + std::strerror(err) + " [" + (name != nullptr ? name : "E?") + "]";
}

std::uint64_t magic_of(const struct statfs& st) {
  return static_cast<std::uint64_t>(static_cast<unsigned long>(st.f_type)) & 0xFFFFFFFFu;
}

// A view faults (SIGBUS) when another program cuts the file below the viewed
// page while we read it. The copy out of a view runs under a guard that turns
// that fault into a failed peek; the caller falls back to read_at, which
// reports the cut file as damaged. Other SIGBUS go to the handler that was
// there before (the terminal's, which gives the screen back).
thread_local sigjmp_buf* t_guard = nullptr;
struct sigaction g_before_guard;

void on_sigbus(int sig, siginfo_t* info, void* context) {
  if (t_guard != nullptr) siglongjmp(*t_guard, 1);
  if ((g_before_guard.sa_flags & SA_SIGINFO) != 0 && g_before_guard.sa_sigaction != nullptr) {
    g_before_guard.sa_sigaction(sig, info, context);
    return;
  }
  if (g_before_guard.sa_handler != SIG_DFL && g_before_guard.sa_handler != SIG_IGN) {
    g_before_guard.sa_handler(sig);
    return;
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

bool install_guard() {
  static const bool installed = [] {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = on_sigbus;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;  // NODEFER: the jump out leaves SIGBUS unblocked
    sigemptyset(&sa.sa_mask);
    return ::sigaction(SIGBUS, &sa, &g_before_guard) == 0;
  }();
  return installed;
}

[[gnu::noinline]] void copy_out(char* dst, const volatile char* src, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) dst[i] = src[i];
}

bool guarded_copy(char* dst, const volatile char* src, std::size_t n) {
  sigjmp_buf env;
  if (sigsetjmp(env, 0) != 0) {  // 0: no signal mask saved, no system call
    t_guard = nullptr;
    return false;
  }
  t_guard = &env;
  copy_out(dst, src, n);
  t_guard = nullptr;
  return true;
}

class PosixFile final : public File {
 public:
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFile() override {
    if (view_ != nullptr) ::munmap(view_, kPeekBytes);
    ::close(fd_);
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  Result<std::size_t> read_at(std::uint64_t offset, void* buf, std::size_t n) override {
    std::size_t done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < n) {
      ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return Status::io_error(describe(path_, "read failed", errno));
      }
      if (r == 0) break;
      done += static_cast<std::size_t>(r);
    }
    return done;
  }

  Status write_at(std::uint64_t offset, const void* buf, std::size_t n) override {
    std::size_t done = 0;
    const auto* p = static_cast<const char*>(buf);
    while (done < n) {
      ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return Status::io_error(describe(path_, "write failed", errno));
      }
      if (r == 0) return Status::io_error(path_ + ": write failed: disk full");
      done += static_cast<std::size_t>(r);
    }
    return Status::ok();
  }

  Result<std::uint64_t> size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return Status::io_error(describe(path_, "stat failed", errno));
    return static_cast<std::uint64_t>(st.st_size);
  }

  Status truncate(std::uint64_t size) override {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
      return Status::io_error(describe(path_, "truncate failed", errno));
    return Status::ok();
  }

  Status sync() override {
    if (::fdatasync(fd_) != 0) return Status::io_error(describe(path_, "sync failed", errno));
    return Status::ok();
  }

  Result<bool> try_lock(std::uint64_t offset, std::uint64_t len, LockKind kind) override {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = kind == LockKind::kShared ? F_RDLCK : F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(len);
    while (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EACCES) return false;
      return Status::io_error(describe(path_, "lock failed", errno));
    }
    return true;
  }

  Status unlock(std::uint64_t offset, std::uint64_t len) override {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(len);
    while (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
      if (errno == EINTR) continue;
      return Status::io_error(describe(path_, "unlock failed", errno));
    }
    return Status::ok();
  }

  Result<bool> try_lock_open(LockKind kind) override {
    const int op = (kind == LockKind::kShared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    while (::flock(fd_, op) != 0) {
      if (errno == EINTR) continue;
      if (errno == EWOULDBLOCK) return false;
      return Status::io_error(describe(path_, "lock failed", errno));
    }
    return true;
  }

  const std::string& path() const override { return path_; }

  bool peek(std::uint64_t offset, void* buf, std::size_t n) override {
    if (offset > kPeekBytes || n > kPeekBytes - offset) return false;
    if (!view_tried_) open_view();
    if (view_ == nullptr) return false;
    if (guarded_copy(static_cast<char*>(buf), static_cast<const volatile char*>(view_) + offset, n)) return true;
    ::munmap(view_, kPeekBytes);  // the file was cut under the view: read_at will say so
    view_ = nullptr;
    return false;
  }

 private:
  void open_view() {
    view_tried_ = true;
    struct statfs st;
    if (::fstatfs(fd_, &st) != 0) return;
    if (is_network_filesystem(magic_of(st))) return;
    if (!install_guard()) return;
    void* p = ::mmap(nullptr, kPeekBytes, PROT_READ, MAP_SHARED, fd_, 0);
    if (p != MAP_FAILED) view_ = p;
  }

  int fd_;
  std::string path_;
  void* view_ = nullptr;
  bool view_tried_ = false;
};

class PosixFiles final : public Files {
 public:
  Result<std::unique_ptr<File>> open(const std::string& path, OpenMode mode) override {
    int flags = O_CLOEXEC | (mode.write ? O_RDWR : O_RDONLY);
    if (mode.create) flags |= O_CREAT;
    if (mode.truncate) flags |= O_TRUNC;
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
      int err = errno;
      if (err == ENOENT) return Status::not_found(describe(path, "cannot open", err));
      if (err == EACCES || err == EROFS)
        return Status::io_error(describe(path, "cannot open", err));
      return Status::io_error(describe(path, "cannot open", err));
    }
    return std::unique_ptr<File>(new PosixFile(fd, path));
  }

  bool exists(const std::string& path) override { return ::access(path.c_str(), F_OK) == 0; }

  Status remove(const std::string& path) override {
    if (::unlink(path.c_str()) != 0) return Status::io_error(describe(path, "cannot delete", errno));
    return Status::ok();
  }

  Status rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0)
      return Status::io_error(describe(from, ("cannot rename to " + to).c_str(), errno));
    return Status::ok();
  }
};

}  // namespace

Files& posix_files() {
  static PosixFiles files = [] {
    // A file-size limit (ulimit -f) makes a write that passes it fail with
    // EFBIG, told like a full disk, instead of ending the program.
    ::signal(SIGXFSZ, SIG_IGN);
    return PosixFiles();
  }();  // stateless; shared by the whole program
  return files;
}

bool is_network_filesystem(std::uint64_t magic) {
  static constexpr std::uint64_t kNetwork[] = {
      0x6969,      // NFS
      0x517B,      // SMB (smbfs)
      0xFF534D42,  // CIFS
      0xFE534D42,  // SMB2
      0x01021997,  // 9p (v9fs: WSL and virtual machine shares)
      0x65735546,  // FUSE (sshfs, davfs and other user-space network mounts)
      0x564C,      // NCP (NetWare)
      0x73757245,  // Coda
      0x5346414F,  // AFS
      0x6B414653,  // kAFS
      0x00C36400,  // Ceph
      0x0BD00BD0,  // Lustre
      0x47504653,  // GPFS
      0x013111A8,  // IBRIX
      0x7461636F,  // OCFS2
      0x01161970,  // GFS2
  };
  return std::find(std::begin(kNetwork), std::end(kNetwork), magic) != std::end(kNetwork);
}

Result<std::uint64_t> filesystem_magic(const std::string& path) {
  struct statfs st;
  if (::statfs(path.c_str(), &st) != 0) return Status::io_error(describe(path, "statfs failed", errno));
  return magic_of(st);
}

}  // namespace runtime::table
