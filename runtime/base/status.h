#pragma once
// Errors as values. A Status is OK or carries a kind and a message that names
// the file and what went wrong; Result<T> is a value or a failed Status.
// Expected failures (missing, locked, damaged, disk full) travel this way;
// exceptions never cross a layer.

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace runtime {

enum class StatusCode {
  kOk,
  kNotFound,    // a file or record that is not there
  kCorrupt,     // a file whose bytes do not make sense
  kIoError,     // the system refused a read or write (disk full, permissions)
  kLocked,      // another process holds the file or record
  kInvalid,     // the caller passed something this routine cannot take
};

class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status ok() { return Status(); }
  static Status not_found(std::string msg) { return {StatusCode::kNotFound, std::move(msg)}; }
  static Status corrupt(std::string msg) { return {StatusCode::kCorrupt, std::move(msg)}; }
  static Status io_error(std::string msg) { return {StatusCode::kIoError, std::move(msg)}; }
  static Status locked(std::string msg) { return {StatusCode::kLocked, std::move(msg)}; }
  static Status invalid(std::string msg) { return {StatusCode::kInvalid, std::move(msg)}; }

  bool is_ok() const { return code_ == StatusCode::kOk; }
  explicit operator bool() const { return is_ok(); }
  StatusCode code() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  Status(StatusCode code, std::string msg) : code_(code), message_(std::move(msg)) {}
  StatusCode code_ = StatusCode::kOk;
  std::string message_;
};

// A value or the Status that explains why there is none.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}            // NOLINT: implicit by design
  Result(Status status) : v_(std::move(status)) {       // NOLINT
    assert(!std::get<Status>(v_).is_ok());  // REQUIRES: a failure
  }

  bool is_ok() const { return std::holds_alternative<T>(v_); }
  explicit operator bool() const { return is_ok(); }
  const Status& status() const {
    static const Status kOk;
    return is_ok() ? kOk : std::get<Status>(v_);
  }
  T& value() & { return std::get<T>(v_); }
  const T& value() const& { return std::get<T>(v_); }
  T&& value() && { return std::get<T>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

 private:
  std::variant<T, Status> v_;
};

}  // namespace runtime
