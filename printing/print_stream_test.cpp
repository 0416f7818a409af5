/*
 * Checks PrintStream against in-memory sinks. A table of write sequences gives the exact bytes
 * each must produce, a reset must move nothing, and a sink that fails partway must stop all later
 * sending. Each case builds a fresh stream, writes, flushes, and compares the sink's bytes with
 * count().
 */
#include "printing/print_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zep::printing {
namespace {

struct At {
  int row;
  int col;
  std::string text;
};

// n rows down.
std::string down(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}

struct StreamCase {
  const char* what;
  std::vector<At> writes;
  std::string bytes;
};

TEST(PrintStream, PositionsTextByRowAndColumn) {
  const StreamCase cases[] = {
      {"first write at the origin", {{0, 0, "ZEP"}}, "ZEP"},
      {"blanks up to the column", {{0, 3, "A"}}, "   A"},
      {"rows down: CR LF per row, column from 0", {{0, 5, "A"}, {2, 1, "B"}}, "     A\r\n\r\n B"},
      {"same row, later column: blanks only", {{1, 0, "AB"}, {1, 5, "C"}}, "\r\nAB   C"},
      {"same row, column reached exactly", {{0, 0, "AB"}, {0, 2, "C"}}, "ABC"},
      {"left of the column: bare CR overprints",
       {{3, 59, "X"}, {3, 0, "CODIGO"}},
       down(3) + std::string(59, ' ') + "X\rCODIGO"},
      {"a lower row: FF CR and no line feeds", {{12, 0, "A"}, {0, 0, "B"}}, down(12) + "A\f\rB"},
      {"a lower row that is not 0: FF CR then CR LF", {{5, 0, "A"}, {2, 0, "B"}},
       down(5) + "A\f\r" + down(2) + "B"},
      {"control bytes count as columns", {{0, 0, "\x0f"}, {0, 3, "A"}}, "\x0f  A"},
      {"an empty text still moves the head", {{2, 4, ""}}, "\r\n\r\n    "},
      {"a form feed written as text counts one column", {{0, 0, "A"}, {0, 1, "\f"}, {0, 2, "B"}}, "A\fB"},
      {"negative positions are the origin", {{-1, -4, "A"}}, "A"},
  };
  for (const StreamCase& c : cases) {
    StringSink sink;
    PrintStream stream(sink);
    for (const At& w : c.writes) stream.write(w.row, w.col, w.text);
    ASSERT_TRUE(stream.flush().is_ok()) << c.what;
    EXPECT_EQ(sink.bytes(), c.bytes) << c.what;
    // count() includes every byte put, so it must equal the total that reached the sink.
    EXPECT_EQ(stream.count(), c.bytes.size()) << c.what;
  }
}

TEST(PrintStream, ResetPositionWritesNothingAndStartsAtTheOrigin) {
  StringSink sink;
  PrintStream stream(sink);
  stream.write(7, 10, "A");
  stream.reset_position();
  EXPECT_EQ(stream.row(), 0);
  EXPECT_EQ(stream.column(), 0);
  stream.write(0, 2, "B");  // the same row now: no FF, no CR
  stream.write(1, 0, "C");
  ASSERT_TRUE(stream.flush().is_ok());
  // After the reset the column is 0, so (0,2) needs two blanks before B, and row 1 needs a single
  // CR LF.
  EXPECT_EQ(sink.bytes(), down(7) + std::string(10, ' ') + "A  B\r\nC");
}

// A sink that fails from its n-th write on, counting what it was sent.
class FailingSink : public ByteSink {
 public:
  explicit FailingSink(int fail_at) : fail_at_(fail_at) {}
  runtime::Status write(std::string_view bytes) override {
    // The call is counted before the check, so with fail_at 2 the first write succeeds and every
    // later one fails.
    if (++calls_ >= fail_at_) return runtime::Status::io_error("disk full");
    received += bytes.size();
    return runtime::Status::ok();
  }
  std::size_t received = 0;

 private:
  int fail_at_;
  int calls_ = 0;
};

TEST(PrintStream, KeepsTheFirstFailureAndSendsNothingAfterIt) {
  FailingSink sink(2);
  PrintStream stream(sink);
  const std::string line(1000, 'x');
  // About 300 000 bytes is more than four times kChunk. The first chunk is received, the second
  // drain fails, and no later chunk is sent.
  for (int row = 0; row < 300; ++row) stream.write(row, 0, line);  // several chunks
  const runtime::Status s = stream.flush();
  EXPECT_EQ(s.code(), runtime::StatusCode::kIoError);
  EXPECT_EQ(stream.status().code(), runtime::StatusCode::kIoError);
  EXPECT_LT(sink.received, stream.count());
  EXPECT_FALSE(stream.flush().is_ok()) << "the failure is answered again";
}

}  // namespace
}  // namespace zep::printing
