#include "runtime/menu/menu_bar.h"

#include <algorithm>
#include <cassert>

#include "runtime/codepage/cp860.h"

namespace runtime::menu {

namespace {

using keys::Key;
using keys::KeyCode;
using terminal::Attr;
using terminal::Screen;

// Pairs of the colour set.
enum Pair { kNormal = 0, kSelected = 1, kHot = 2, kHotSelected = 3, kDisabled = 4, kFrameColour = 5 };

// Single-line box characters in code page 860.
constexpr std::uint8_t kHorizontal = 0xC4;   // ─
constexpr std::uint8_t kVertical = 0xB3;     // │
constexpr std::uint8_t kTopLeft = 0xDA;      // ┌
constexpr std::uint8_t kTopRight = 0xBF;     // ┐
constexpr std::uint8_t kBottomLeft = 0xC0;   // └
constexpr std::uint8_t kBottomRight = 0xD9;  // ┘
constexpr std::uint8_t kTeeLeft = 0xC3;      // ├
constexpr std::uint8_t kTeeRight = 0xB4;     // ┤

int length(std::string_view s) { return static_cast<int>(s.size()); }

bool same_letter(std::uint8_t a, std::uint8_t b) { return codepage::upper(a) == codepage::upper(b); }

// The hot letter of a caption, 0 when it has none.
std::uint8_t hot_letter(std::string_view caption) {
  ShownCaption shown = shown_caption(caption);
  return shown.hot < 0 ? 0 : static_cast<std::uint8_t>(shown.text[shown.hot]);
}

}  // namespace

MenuItem MenuItem::separator() { return MenuItem{.caption = std::string(1, static_cast<char>(kHorizontal))}; }

bool MenuItem::is_separator() const {
  return caption.size() == 1 && static_cast<std::uint8_t>(caption[0]) == kHorizontal;
}

ShownCaption shown_caption(std::string_view caption) {
  ShownCaption out;
  std::size_t amp = caption.find('&');
  if (amp == std::string_view::npos) {
    out.text = std::string(caption);
    return out;
  }
  out.text = std::string(caption.substr(0, amp));
  out.text += caption.substr(amp + 1);
  if (amp < out.text.size()) out.hot = static_cast<int>(amp);
  return out;
}

int MenuBar::add(std::string caption, std::vector<MenuItem> items) {
  bars_.push_back({std::move(caption), std::move(items)});
  return size() - 1;
}

std::optional<MenuBar::Place> MenuBar::find(int code) const {
  for (int b = 0; b < size(); ++b)
    for (int i = 0; i < length_of(b); ++i)
      if (bars_[b].items[i].code == code && !bars_[b].items[i].is_separator()) return Place{b, i};
  return std::nullopt;
}

std::vector<int> MenuBar::bar_columns() const {
  std::vector<int> cols{0};
  for (const auto& b : bars_) cols.push_back(cols.back() + length(shown_caption(b.caption).text) + 2);
  return cols;
}

void MenuBar::draw_caption(Screen& screen, int row, int col, int width, std::string_view caption, Attr attr,
                           Attr hot_attr) const {
  ShownCaption shown = shown_caption(caption);
  std::string text = shown.text;
  if (length(text) < width) text.append(width - length(text), ' ');
  screen.write(row, col, text, attr);
  if (shown.hot >= 0 && shown.hot < width) {
    screen.put(row, col + shown.hot, {static_cast<std::uint8_t>(shown.text[shown.hot]), hot_attr});
  }
}

void MenuBar::draw_bar(Screen& screen, int current) const {
  screen.fill(0, 0, 0, Screen::kCols - 1, ' ', colour(kNormal));
  std::vector<int> cols = bar_columns();
  for (int b = 0; b < size(); ++b) {
    bool selected = b == current;
    Attr attr = colour(selected ? kSelected : kNormal);
    std::string caption = " " + bars_[b].caption + " ";
    draw_caption(screen, 0, cols[b], length(shown_caption(caption).text), caption, attr,
                 colour(selected ? kHotSelected : kHot));
  }
}

MenuBar::Frame MenuBar::frame_of(int bar) const {
  int width = 1;
  for (const auto& item : bars_[bar].items)
    if (!item.is_separator()) width = std::max(width, length(shown_caption(item.caption).text));
  Frame f;
  f.top = 1;
  f.bottom = f.top + length_of(bar) + 1;
  f.left = bar_columns()[bar];
  f.right = f.left + width + 1;
  if (f.right > Screen::kCols - 1) {
    int shift = f.right - (Screen::kCols - 1);
    f.left = std::max(0, f.left - shift);
    f.right = f.left + width + 1;
  }
  return f;
}

void MenuBar::draw_pulldown(Screen& screen, int bar, int current) const {
  Frame f = frame_of(bar);
  Attr frame = colour(kFrameColour);
  int inner = f.right - f.left - 1;
  screen.fill(f.top, f.left + 1, f.top, f.right - 1, kHorizontal, frame);
  screen.fill(f.bottom, f.left + 1, f.bottom, f.right - 1, kHorizontal, frame);
  screen.fill(f.top + 1, f.left, f.bottom - 1, f.left, kVertical, frame);
  screen.fill(f.top + 1, f.right, f.bottom - 1, f.right, kVertical, frame);
  screen.put(f.top, f.left, {kTopLeft, frame});
  screen.put(f.top, f.right, {kTopRight, frame});
  screen.put(f.bottom, f.left, {kBottomLeft, frame});
  screen.put(f.bottom, f.right, {kBottomRight, frame});
  for (int i = 0; i < length_of(bar); ++i) {
    const MenuItem& item = bars_[bar].items[i];
    int row = f.top + 1 + i;
    if (item.is_separator()) {
      screen.put(row, f.left, {kTeeLeft, frame});
      screen.fill(row, f.left + 1, row, f.right - 1, kHorizontal, colour(kDisabled));
      screen.put(row, f.right, {kTeeRight, frame});
    } else if (!item.enabled) {
      draw_caption(screen, row, f.left + 1, inner, item.caption, colour(kDisabled), colour(kDisabled));
    } else {
      bool selected = i == current;
      draw_caption(screen, row, f.left + 1, inner, item.caption, colour(selected ? kSelected : kNormal),
                   colour(selected ? kHotSelected : kHot));
    }
  }
}

void MenuBar::draw_status(Screen& screen, std::string_view text) const {
  std::string line(text.substr(0, Screen::kCols));
  line.append(Screen::kCols - line.size(), ' ');
  screen.write(kStatusRow, 0, line, status_attr_);
}

// One run of the menu: where it stands and what is on the screen.
//
// Invariants:
// (1) `open` is true exactly when `saved` holds the cells under the drawn
//     pull-down of bar item `bar`; closing puts them back.
// (2) While a pull-down is open, `item` is a selectable item of it, or -1
//     when it has none.
// (3) Row 0 shows the bar with `bar` selected, row 24 the description of
//     `item` (blank on the bare bar).
class MenuBar::Session {
 public:
  Session(const MenuBar& menu, terminal::Console& console) : menu_(menu), screen_(console.screen()) {}

  // The next selectable item after `from` in steps of `step`, wrapping;
  // -1 when the pull-down has none.
  int next_selectable(int bar, int from, int step) const {
    int n = menu_.length_of(bar);
    for (int k = 1; k <= n; ++k) {
      int i = ((from + step * k) % n + n) % n;
      if (menu_.bars_[bar].items[i].selectable()) return i;
    }
    return -1;
  }

  void go(int bar, bool open_it, int first = 0) {
    close();
    bar_ = bar;
    if (open_it) {
      Frame f = menu_.frame_of(bar);
      saved_ = screen_.save(f.top, f.left, f.bottom, f.right);
      open_ = true;
      item_ = -1;
      int n = menu_.length_of(bar);
      if (first < 0 || first >= n) first = 0;
      if (n > 0) item_ = next_selectable(bar, first - 1, 1);
    }
    redraw();
  }

  void move_item(int step) {
    if (item_ < 0) return;
    item_ = next_selectable(bar_, item_, step);
    redraw();
  }

  void home_end(bool home) {
    if (item_ < 0) return;
    int n = menu_.length_of(bar_);
    item_ = home ? next_selectable(bar_, -1, 1) : next_selectable(bar_, n, -1);
    redraw();
  }

  void close() {
    if (open_) screen_.restore(saved_);
    open_ = false;
    item_ = -1;
  }

  void redraw() {
    menu_.draw_bar(screen_, bar_);
    if (open_) menu_.draw_pulldown(screen_, bar_, item_);
    menu_.draw_status(screen_, item_ >= 0 ? std::string_view(menu_.bars_[bar_].items[item_].description)
                                          : std::string_view());
  }

  // The bar item under a click on row 0, -1 for none.
  int bar_at(int col) const {
    std::vector<int> cols = menu_.bar_columns();
    for (int b = 0; b < menu_.size(); ++b)
      if (col >= cols[b] && col < cols[b + 1]) return b;
    return -1;
  }

  // The selectable item of the open pull-down under a click, -1 for none.
  int item_at(int row, int col) const {
    if (!open_) return -1;
    Frame f = menu_.frame_of(bar_);
    if (row <= f.top || row >= f.bottom || col <= f.left || col >= f.right) return -1;
    int i = row - f.top - 1;
    return menu_.bars_[bar_].items[i].selectable() ? i : -1;
  }

  int bar() const { return bar_; }
  int item() const { return item_; }
  bool is_open() const { return open_; }

 private:
  const MenuBar& menu_;
  Screen& screen_;
  int bar_ = 0;
  bool open_ = false;
  int item_ = -1;
  terminal::SavedRegion saved_;
};

Selection MenuBar::run(terminal::Console& console, int bar, std::optional<int> item) {
  assert(size() > 0);  // REQUIRES
  Screen& screen = console.screen();
  bool cursor_was_visible = screen.cursor_visible();
  screen.show_cursor(false);
  Session s(*this, console);
  bar = std::clamp(bar, 0, size() - 1);
  s.go(bar, item.has_value(), item.value_or(0));

  auto finish = [&](Selection::Kind kind, int b, int i) {
    s.close();
    draw_bar(screen, -1);
    draw_status(screen, i >= 0 ? std::string_view(bars_[b].items[i].description) : std::string_view());
    screen.show_cursor(cursor_was_visible);
    Selection out;
    out.kind = kind;
    out.bar = b;
    out.item = i;
    out.code = i >= 0 ? bars_[b].items[i].code : 0;
    return out;
  };

  for (;;) {
    Key key = console.read_key();

    for (int b = 0; b < size(); ++b)
      for (int i = 0; i < length_of(b); ++i) {
        const MenuItem& it = bars_[b].items[i];
        if (it.selectable() && it.shortcut && *it.shortcut == key)
          return finish(Selection::Kind::kChosen, b, i);
      }

    if (key.is(KeyCode::kAlt)) {
      for (int b = 0; b < size(); ++b) {
        std::uint8_t hot = hot_letter(bars_[b].caption);
        if (hot != 0 && same_letter(hot, key.ch)) {
          s.go(b, true);
          break;
        }
      }
      continue;
    }

    switch (key.code) {
      case KeyCode::kLeft:
        s.go((s.bar() + size() - 1) % size(), s.is_open());
        break;
      case KeyCode::kRight:
        s.go((s.bar() + 1) % size(), s.is_open());
        break;
      case KeyCode::kDown:
        if (s.is_open()) {
          s.move_item(1);
        } else {
          s.go(s.bar(), true);
        }
        break;
      case KeyCode::kUp:
        s.move_item(-1);
        break;
      case KeyCode::kHome:
      case KeyCode::kEnd:
        s.home_end(key.is(KeyCode::kHome));
        break;
      case KeyCode::kEnter:
        if (!s.is_open()) {
          s.go(s.bar(), true);
        } else if (s.item() >= 0) {
          return finish(Selection::Kind::kChosen, s.bar(), s.item());
        }
        break;
      case KeyCode::kEsc:
        if (!s.is_open()) return finish(Selection::Kind::kLeft, s.bar(), -1);
        s.go(s.bar(), false);
        break;
      case KeyCode::kChar:
        if (s.is_open()) {
          for (int i = 0; i < length_of(s.bar()); ++i) {
            const MenuItem& it = bars_[s.bar()].items[i];
            std::uint8_t hot = hot_letter(it.caption);
            if (it.selectable() && hot != 0 && same_letter(hot, key.ch))
              return finish(Selection::Kind::kChosen, s.bar(), i);
          }
        }
        break;
      case KeyCode::kMouseLeft:
        if (key.row == 0) {
          int b = s.bar_at(key.col);
          if (b >= 0 && !(s.is_open() && b == s.bar())) s.go(b, true);
        } else if (int i = s.item_at(key.row, key.col); i >= 0) {
          return finish(Selection::Kind::kChosen, s.bar(), i);
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace runtime::menu
