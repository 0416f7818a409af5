#include "printing/targets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "printing/cups.h"
#include "printing/pdf.h"

namespace zep::printing {
namespace {

using runtime::Status;

std::string errno_text(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

Status write_all(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::io_error(errno_text("cannot write", path));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return Status::ok();
}

// Writes into an open descriptor; a file may get its PDF on close.
class FdTarget : public Target {
 public:
  FdTarget(int fd, std::string path, std::optional<Pitch> pdf) : fd_(fd), path_(std::move(path)), pdf_(std::move(pdf)) {}
  ~FdTarget() override {
    if (fd_ >= 0) ::close(fd_);
  }

  const std::string& name() const override { return path_; }
  Status write(std::string_view bytes) override { return write_all(fd_, bytes, path_); }

  Status close() override {
    Status result = pdf_ ? write_pdf() : Status::ok();
    // The lock goes with the descriptor, after the PDF is in place.
    if (::close(fd_) != 0 && result) result = Status::io_error(errno_text("cannot close", path_));
    fd_ = -1;
    return result;
  }

 private:
  Status write_pdf() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return Status::io_error(errno_text("cannot read back", path_));
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::pread(fd_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Status::io_error(errno_text("cannot read back", path_));
      got += static_cast<std::size_t>(n);
    }
    return render_pdf(bytes, PdfPitch{pdf_->normal, pdf_->condensed}, pdf_path_for(path_));
  }

  int fd_;
  std::string path_;
  std::optional<Pitch> pdf_;
};

// Collects the bytes and sends them as one raw job on close.
class JobTarget : public Target {
 public:
  JobTarget(std::string destination, std::string title) : destination_(std::move(destination)), title_(std::move(title)) {}
  const std::string& name() const override { return destination_; }
  Status write(std::string_view bytes) override {
    bytes_.append(bytes);
    return Status::ok();
  }
  Status close() override { return cups_print(destination_, title_, bytes_, JobFormat::kRaw); }

 private:
  std::string destination_;
  std::string title_;
  std::string bytes_;
};

bool writable_device(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && ::access(path.c_str(), W_OK) == 0;
}

}  // namespace

std::string pdf_path_for(const std::string& text_path) {
  const auto slash = text_path.rfind('/');
  const auto dot = text_path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return text_path.substr(0, dot) + ".pdf";
  return text_path + ".pdf";
}

runtime::Result<std::unique_ptr<Target>> open_file_target(const std::string& path, const Pitch* pdf, bool append) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return Status::io_error(errno_text("cannot open", path));
  // An open-file-description lock: it belongs to this descriptor alone, so
  // another open of the same file (READSTREAM, in this very process) neither
  // drops it nor is refused by it when it only reads and writes.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    const int why = errno;
    ::close(fd);
    if (why == EAGAIN || why == EACCES) return Status::locked(path + " is held by another print run");
    errno = why;
    return Status::io_error(errno_text("cannot hold", path));
  }
  if (append ? ::lseek(fd, 0, SEEK_END) < 0 : ::ftruncate(fd, 0) != 0) {
    const Status s = Status::io_error(errno_text(append ? "cannot append to" : "cannot empty", path));
    ::close(fd);
    return s;
  }
  return std::unique_ptr<Target>(new FdTarget(fd, path, pdf ? std::optional<Pitch>(*pdf) : std::nullopt));
}

runtime::Result<std::unique_ptr<Target>> open_device_target(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Status::io_error(errno_text("cannot open", path));
  return std::unique_ptr<Target>(new FdTarget(fd, path, std::nullopt));
}

std::unique_ptr<Target> open_job_target(const std::string& destination, const std::string& title) {
  return std::make_unique<JobTarget>(destination, title);
}

std::string parallel_device(int port) {
  if (port < 1 || port > 9) return {};
  const std::string n = std::to_string(port - 1);
  for (const std::string& p : {"/dev/usb/lp" + n, "/dev/lp" + n})
    if (writable_device(p)) return p;
  return {};
}

std::string serial_device(int port) { return "/dev/ttyS" + std::to_string(port - 1); }

}  // namespace zep::printing
