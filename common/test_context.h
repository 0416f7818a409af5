#pragma once
// What the tests share: a Context over a headless back-end, a fixed clock and
// a table engine on the real files; a temporary folder removed afterwards;
// keys fed one at a time; screen comparisons.
//
// Keys are fed only when a routine waits for one (the back-end's on_empty),
// because several routines throw away type-ahead before they wait. A step may
// also be a check run at that moment, to look at the screen mid-dialog.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <variant>

#include "common/context.h"
#include "runtime/base/clock.h"
#include "runtime/codepage/cp860.h"
#include "runtime/keys/key.h"
#include "runtime/table/table.h"
#include "runtime/terminal/console.h"
#include "runtime/terminal/headless_backend.h"

namespace zep::test_support {

using runtime::keys::Key;
using runtime::keys::KeyCode;
using runtime::terminal::Cell;
using runtime::terminal::Screen;

class TestContext {
 public:
  using Step = std::variant<Key, std::function<void()>>;

  TestContext() {
    backend.on_empty([this](runtime::terminal::HeadlessBackend& b) {
      while (!steps_.empty()) {
        Step step = std::move(steps_.front());
        steps_.pop_front();
        if (auto* key = std::get_if<Key>(&step)) {
          b.add(*key);
          return;
        }
        std::get<std::function<void()>>(step)();
      }
    });
  }

  // Keys and checks, in the order the routines will meet them.
  TestContext& then(Key key) {
    steps_.emplace_back(key);
    return *this;
  }
  TestContext& then(std::function<void()> check) {
    steps_.emplace_back(std::move(check));
    return *this;
  }
  TestContext& type(std::string_view utf8) {
    for (char c : runtime::codepage::cp860(utf8)) then(Key::character(static_cast<std::uint8_t>(c)));
    return *this;
  }
  std::size_t steps_left() const { return steps_.size(); }

  Screen& screen() { return console.screen(); }
  // A piece of a row in UTF-8.
  std::string text(int row, int col, int width) {
    return runtime::codepage::to_utf8(screen().text_at(row, col, width));
  }
  std::string row(int r) { return screen().row_utf8(r); }
  int attr(int row, int col) { return screen().attr_at(row, col); }
  // Where a text first shows on the screen, {-1, -1} when nowhere.
  std::pair<int, int> find(std::string_view utf8) {
    const std::string needle = runtime::codepage::cp860(utf8);
    for (int r = 0; r < Screen::kRows; ++r)
      if (const auto c = screen().row_text(r).find(needle); c != std::string::npos) return {r, static_cast<int>(c)};
    return {-1, -1};
  }

  // A screen full of distinct cells, so that anything left behind shows.
  void paint_background() {
    for (int r = 0; r < Screen::kRows; ++r)
      for (int c = 0; c < Screen::kCols; ++c)
        screen().put(r, c, Cell{static_cast<std::uint8_t>('a' + (r + c) % 26),
                                static_cast<runtime::terminal::Attr>((r * 7 + c) % 128)});
  }

  runtime::FixedClock clock{runtime::Date::from_ymd(2009, 4, 30), 10 * 3600.0};
  runtime::terminal::HeadlessBackend backend{&clock};
  runtime::terminal::Console console{backend, clock};
  runtime::table::Engine engine{runtime::table::posix_files(), clock};
  Context ctx{console, clock, engine};

 private:
  std::deque<Step> steps_;
};

// A folder of its own under /tmp, with everything in it removed at the end.
// The path has no trailing "/".
class TempFolder {
 public:
  explicit TempFolder(const char* name = "zep") {
    std::string templ = std::string("/tmp/") + name + "_XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed for " << templ;
    path_ = templ;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  // A file or folder inside it.
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// A context whose folders (definitions, working, temporary) are all one
// temporary folder, terminal "00". The tables opened are closed before the
// folder goes.
class FolderContext : public TestContext {
 public:
  explicit FolderContext(const char* name = "zep") : folder(name) {
    ctx.folders.ROTADEF = folder.path();
    ctx.folders.ARQDEF = folder.path() + "/";
    ctx.folders.LOCARQ = folder.path() + "/";
    ctx.folders.LOCTRAB = folder.path() + "/";
  }
  ~FolderContext() {
    if (runtime::Status s = engine.close_all(); !s) ADD_FAILURE() << s.message();
  }

  TempFolder folder;
};

// Every cell equal (character and attribute).
inline ::testing::AssertionResult same_cells(const Screen& a, const Screen& b) {
  for (int r = 0; r < Screen::kRows; ++r)
    for (int c = 0; c < Screen::kCols; ++c)
      if (!(a.at(r, c) == b.at(r, c)))
        return ::testing::AssertionFailure() << "cell (" << r << "," << c << ") differs: '" << a.row_utf8(r)
                                             << "' vs '" << b.row_utf8(r) << "'";
  return ::testing::AssertionSuccess();
}

inline std::string cp(std::string_view utf8) { return runtime::codepage::cp860(utf8); }

}  // namespace zep::test_support
