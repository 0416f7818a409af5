#pragma once
// The print stream: text positioned at (row, column) turned into the bytes a
// character printer moves its head by. No screen, no files: the bytes go to
// a ByteSink, so a printout's bytes are fully determined by its writes.
//
// Writing `text` at (r, c):
//   1. r != row: when r < row, FF CR (bytes 12, 13) and row = 0; then CR LF
//      (13, 10) once per row until row == r; column = 0.
//   2. r == row and c < column: a bare CR (13), column = 0 (the new text
//      overprints the line).
//   3. blanks until column == c.
//   4. the text; column += its length in bytes.
// Columns count every byte written, control bytes included: a pitch sequence
// written at column 0 moves the column on by its length. There is no left
// margin. A page break is a write at a row above the current one.
//
// Invariants:
//   (1) row and column are both 0 when the stream is made and after
//       reset_position(); reset_position() writes nothing.
//   (2) bytes reach the sink in the order written; they may wait in the
//       stream's buffer until it holds kChunk bytes or flush() is called.
//   (3) the first failed sink write is kept (status()); from then on nothing
//       more is sent, and flush() answers that failure again.

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/base/status.h"

namespace zep::printing {

// Where the stream's bytes go: a file, a device, a print job.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all of `bytes` or answers why not.
  virtual runtime::Status write(std::string_view bytes) = 0;
};

// A sink that keeps the bytes in memory (tests, print jobs).
class StringSink : public ByteSink {
 public:
  runtime::Status write(std::string_view bytes) override {
    bytes_.append(bytes);
    return runtime::Status::ok();
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

class PrintStream {
 public:
  static constexpr std::size_t kChunk = 64 * 1024;

  // The sink outlives the stream.
  explicit PrintStream(ByteSink& sink) : sink_(&sink) {}
  PrintStream(const PrintStream&) = delete;
  PrintStream& operator=(const PrintStream&) = delete;

  // Writes `text` (code-page-860 bytes) at (row, col) by rules 1-4 above.
  // REQUIRES: row >= 0 and col >= 0 (negative values are taken as 0).
  void write(int row, int col, std::string_view text);
  // Row and column to 0 without writing anything (top of each page header).
  void reset_position() { row_ = column_ = 0; }

  int row() const { return row_; }
  int column() const { return column_; }
  // Bytes written since the stream was made (buffered ones included).
  std::size_t count() const { return count_; }

  // Sends the buffered bytes to the sink; answers the first failure.
  runtime::Status flush();
  const runtime::Status& status() const { return status_; }

 private:
  void put(std::string_view bytes);
  void put(char byte, std::size_t times);
  void drain();

  ByteSink* sink_;
  std::string buffer_;
  runtime::Status status_;
  std::size_t count_ = 0;
  int row_ = 0;
  int column_ = 0;
};

}  // namespace zep::printing
