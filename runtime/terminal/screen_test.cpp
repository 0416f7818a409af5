#include "runtime/terminal/screen.h"

#include <gtest/gtest.h>

#include "runtime/codepage/cp860.h"

namespace runtime::terminal {
namespace {

using codepage::cp860;

TEST(Screen, StartsBlankWithCursorHome) {
  Screen s;
  EXPECT_EQ(s.row_text(0), std::string(80, ' '));
  EXPECT_EQ(s.attr_at(24, 79), 7);
  EXPECT_EQ(s.cursor_row(), 0);
}

TEST(Screen, WritesClipAtTheRightEdgeAndOutside) {
  Screen s;
  s.write(3, 75, "abcdefgh", 30);
  EXPECT_EQ(s.text_at(3, 75, 5), "abcde");
  EXPECT_EQ(s.text_at(4, 0, 3), "   ");  // no wrapping
  EXPECT_EQ(s.attr_at(3, 79), 30);
  s.write(-1, 0, "x", 30);
  s.write(25, 0, "x", 30);
  s.write(0, -2, "xyz", 30);
  EXPECT_EQ(s.text_at(0, 0, 2), "z ");
}

TEST(Screen, KeepsCodePage860Bytes) {
  Screen s;
  s.write(0, 0, cp860("Versão ░■╔═╗"), 31);
  EXPECT_EQ(s.text_at(0, 0, 12), cp860("Versão ░■╔═╗"));
  EXPECT_EQ(s.row_utf8(0).substr(0, std::string("Versão ░■╔═╗").size()), "Versão ░■╔═╗");
}

TEST(Screen, SaveAndRestoreARectangle) {
  Screen s;
  s.fill(0, 0, 24, 79, 0xB0, 48);
  SavedRegion under = s.save(5, 10, 7, 20);
  std::string before = s.snapshot();
  s.fill(5, 10, 7, 20, ' ', 112);
  s.paint(8, 11, 8, 21, 8);
  EXPECT_NE(s.snapshot(), before);
  s.restore(under);
  s.paint(8, 11, 8, 21, 48);
  EXPECT_EQ(s.snapshot(), before);
  for (int r = 5; r <= 7; ++r)
    for (int c = 10; c <= 20; ++c) EXPECT_EQ(s.attr_at(r, c), 48);
}

TEST(Screen, SaveAtTheEdgeRestoresOnlyWhatIsInside) {
  Screen s;
  s.write(24, 78, "ab", 30);
  SavedRegion r = s.save(23, 77, 25, 81);
  s.clear();
  s.restore(r);
  EXPECT_EQ(s.text_at(24, 78, 2), "ab");
}

TEST(Screen, CursorIsClampedAndCanHide) {
  Screen s;
  s.set_cursor(40, 100);
  EXPECT_EQ(s.cursor_row(), 24);
  EXPECT_EQ(s.cursor_col(), 79);
  s.show_cursor(false);
  EXPECT_FALSE(s.cursor_visible());
}

}  // namespace
}  // namespace runtime::terminal
