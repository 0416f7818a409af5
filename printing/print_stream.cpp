/*
 * Turns positioned writes into printer head movements and buffers the bytes for the sink. write
 * compares the target with the current row and column to choose FF CR, CR LF, a bare CR or blanks.
 * put appends bytes and counts them, and drain hands the buffer to the sink once it reaches kChunk
 * or when flush is called.
 */
#include "printing/print_stream.h"

#include <algorithm>

namespace zep::printing {

void PrintStream::put(std::string_view bytes) {
  buffer_.append(bytes);
  count_ += bytes.size();
  if (buffer_.size() >= kChunk) drain();
}

void PrintStream::put(char byte, std::size_t times) {
  buffer_.append(times, byte);
  count_ += times;
  if (buffer_.size() >= kChunk) drain();
}

void PrintStream::write(int row, int col, std::string_view text) {
  row = std::max(row, 0);
  col = std::max(col, 0);
  if (row != row_) {
    if (row < row_) {
      put("\f\r");
      row_ = 0;
    }
    for (; row_ < row; ++row_) put("\r\n");
    column_ = 0;
  } else if (col < column_) {
    put("\r");
    column_ = 0;
  }
  if (col > column_) {
    put(' ', static_cast<std::size_t>(col - column_));
    column_ = col;
  }
  put(text);
  column_ += static_cast<int>(text.size());
}

// A failure stays in status_ and stops every later send (invariant 3).
void PrintStream::drain() {
  if (status_ && !buffer_.empty()) status_ = sink_->write(buffer_);
  // The buffer is cleared even when nothing was sent, so after a failure it never grows beyond one
  // chunk.
  buffer_.clear();
}

runtime::Status PrintStream::flush() {
  drain();
  return status_;
}

}  // namespace zep::printing
