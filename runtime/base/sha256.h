#pragma once
// SHA-256 (FIPS 180-4) of a stream of bytes, for the check sums of backups:
// feed the bytes in pieces of any size, then take the digest once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {

class Sha256 {
 public:
  Sha256();
  void update(const void* data, std::size_t n);
  void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
  // The digest as 64 lower-case hex digits. REQUIRES: called once, last.
  std::string hex();

 private:
  void block(const std::uint8_t* p);
  std::array<std::uint32_t, 8> h_;
  std::array<std::uint8_t, 64> buf_{};
  std::size_t used_ = 0;
  std::uint64_t total_ = 0;
};

// The digest of one whole text.
std::string sha256_hex(std::string_view bytes);

}  // namespace runtime
