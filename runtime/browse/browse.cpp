#include "runtime/browse/browse.h"

#include <algorithm>

namespace runtime::browse {

using keys::Key;
using keys::KeyCode;

namespace {

constexpr std::uint8_t kBar = 0xB3;     // │
constexpr std::uint8_t kLine = 0xC4;    // ─
constexpr std::uint8_t kFootJoin = 0xC1;  // ┴

std::string fit(std::string text, int width) {
  text.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
  return text;
}

bool is_printable(const Key& k) { return k.is_char() && k.ch >= 0x20; }

}  // namespace

bool fits_field(const table::FieldDesc& field, double value) {
  const picture::DecimalText t = picture::decimal_text(value, field.decimals);
  if (t.int_digits.empty()) return false;
  std::size_t need = t.int_digits.size() + (t.negative ? 1 : 0);
  if (field.decimals > 0) need += 1 + field.decimals;
  return need <= field.length;
}

Browse::Browse(terminal::Console& console, WorkArea& area, std::vector<Column> columns, Options options)
    : console_(console), area_(area), columns_(std::move(columns)), options_(std::move(options)) {
  for (int i = 0; i < static_cast<int>(columns_.size()); ++i) widths_.push_back(widest(i));
  col_ = std::max(0, next_enterable(0, +1));
}

void Browse::bind(Key key, Handler handler) {
  for (auto& b : bindings_)
    if (b.key == key) {
      b.handler = std::move(handler);
      return;
    }
  bindings_.push_back({key, std::move(handler)});
}

int Browse::widest(int column) {
  const Column& c = columns_[static_cast<std::size_t>(column)];
  int width = c.width;
  if (width <= 0) {
    const picture::Picture p = picture::Picture::parse(c.picture);
    const int index = c.field.empty() ? -1 : area_.field_index(c.field);
    if (index >= 0) {
      const table::FieldDesc& f = area_.fields()[static_cast<std::size_t>(index)];
      picture::Options o = options_.picture;
      o.width = f.length;
      o.decimals = f.decimals;
      width = static_cast<int>(picture::format(blank_value(f), p, o).size());
      // "@S n" over a shorter text shows the text's own width.
      if (p.scroll > 0) width = std::min(p.scroll, f.type == table::FieldType::kChar ? int{f.length} : width);
    } else if (c.display) {
      width = p.scroll > 0 ? p.scroll : static_cast<int>(picture::format(c.display(area_), p, options_.picture).size());
    }
  }
  return std::max({width, static_cast<int>(c.heading.size()), 1});
}

int Browse::page_rows() const {
  return std::max(1, options_.bottom - options_.top - 3 - (options_.footing ? 1 : 0));
}

std::uint32_t Browse::record() const {
  if (appending_ || rows_.empty()) return 0;
  return rows_[static_cast<std::size_t>(cursor_)];
}

int Browse::cursor_row() const { return options_.top + 3 + cursor_; }

int Browse::cursor_col() const {
  for (const Place& p : places())
    if (p.col == col_) return p.x;
  return options_.left + 1;
}

int Browse::next_enterable(int from, int direction) const {
  for (int i = from; i >= 0 && i < static_cast<int>(columns_.size()); i += direction)
    if (!columns_[static_cast<std::size_t>(i)].fixed) return i;
  return -1;
}

// Fixed columns first, then the scrolling ones from first_col_ as far as
// they fit inside the border.
std::vector<Browse::Place> Browse::places() const {
  std::vector<Place> out;
  int x = options_.left + 1;
  const int limit = options_.right - 1;
  auto take = [&](int i) {
    const int w = widths_[static_cast<std::size_t>(i)];
    if (!out.empty()) ++x;  // the separator
    if (x + w - 1 > limit && !out.empty()) return false;
    out.push_back({i, x, std::min(w, limit - x + 1)});
    x += w;
    return true;
  };
  for (int i = 0; i < static_cast<int>(columns_.size()); ++i)
    if (columns_[static_cast<std::size_t>(i)].fixed) take(i);
  for (int i = first_col_; i < static_cast<int>(columns_.size()); ++i)
    if (!columns_[static_cast<std::size_t>(i)].fixed && !take(i)) break;
  return out;
}

void Browse::keep_column_visible() {
  if (col_ < first_col_) first_col_ = col_;
  for (;;) {
    auto shown = places();
    if (std::any_of(shown.begin(), shown.end(), [&](const Place& p) { return p.col == col_; })) return;
    if (first_col_ >= col_) return;
    ++first_col_;
  }
}

// --- rows --------------------------------------------------------------------

std::uint32_t Browse::first_record() {
  if (!area_.go_top() || area_.eof()) return 0;
  return area_.recno();
}

std::uint32_t Browse::last_record() {
  if (!area_.go_bottom() || area_.eof()) return 0;
  return area_.recno();
}

// The record n visible records away, stopping at either end.
std::uint32_t Browse::step_from(std::uint32_t recno, std::int64_t n) {
  if (recno == 0 || !area_.go_to(recno)) return recno;
  std::uint32_t at = recno;
  const std::int64_t dir = n > 0 ? 1 : -1;
  for (std::int64_t i = 0; i != n; i += dir) {
    if (!area_.skip(dir) || area_.eof() || area_.bof()) break;
    at = area_.recno();
  }
  return at;
}

void Browse::fill_rows(std::uint32_t top) {
  rows_.clear();
  if (top == 0 || !area_.go_to(top)) return;
  rows_.push_back(top);
  while (static_cast<int>(rows_.size()) < page_rows()) {
    if (!area_.skip(1) || area_.eof()) break;
    rows_.push_back(area_.recno());
  }
}

// Shows recno on screen row `row` (counted from the first data row) when
// there are records enough above it, and fills the page below.
void Browse::settle(std::uint32_t recno, int row) {
  appending_ = false;
  // A record the list does not show (deleted, filtered out) gives way to the
  // shown one before it (the first when there is none).
  if (recno != 0) {
    const bool moved = area_.go_to(recno) && area_.skip(1) && area_.skip(-1);
    recno = moved && !area_.eof() ? area_.recno() : 0;
  }
  if (recno == 0) recno = first_record();
  if (recno == 0) {
    rows_.clear();
    cursor_ = 0;
    appending_ = options_.append_row;
    return;
  }
  row = std::clamp(row, 0, page_rows() - 1);
  std::uint32_t top = recno;
  int above = 0;
  if (area_.go_to(recno)) {
    for (; above < row; ++above) {
      if (!area_.skip(-1) || area_.bof()) break;
      top = area_.recno();
    }
  }
  fill_rows(top);
  // A short page near the end takes rows from above, so the list stays full.
  while (static_cast<int>(rows_.size()) < page_rows()) {
    if (!area_.go_to(rows_.front()) || !area_.skip(-1) || area_.bof()) break;
    rows_.insert(rows_.begin(), area_.recno());
    ++above;
  }
  auto at = std::find(rows_.begin(), rows_.end(), recno);
  cursor_ = at == rows_.end() ? 0 : static_cast<int>(at - rows_.begin());
  if (!rows_.empty()) (void)area_.go_to(rows_[static_cast<std::size_t>(cursor_)]);
}

void Browse::go_to_record(std::uint32_t recno) { settle(recno, cursor_); }

void Browse::refresh() {
  if (!appending_) {
    settle(record(), cursor_);
    return;
  }
  settle(last_record(), page_rows() - 1);
  if (rows_.empty() || !options_.append_row) return;
  enter_append_row();
}

// The append row below the last record, scrolling the page when it is full.
// REQUIRES: the last row shown is the last record.
void Browse::enter_append_row() {
  if (static_cast<int>(rows_.size()) == page_rows()) rows_.erase(rows_.begin());
  cursor_ = static_cast<int>(rows_.size());
  appending_ = true;
}

// --- drawing -----------------------------------------------------------------

Value Browse::cell_value(int column) {
  const Column& c = columns_[static_cast<std::size_t>(column)];
  if (c.display) return c.display(area_);
  if (c.field.empty()) return std::string();
  auto v = area_.get(c.field);
  return v ? *v : Value(std::string());
}

void Browse::paint_row(int screen_row, std::uint32_t recno, bool cursor_row, bool highlight,
                       const std::vector<Place>& shown) {
  terminal::Screen& s = console_.screen();
  const bool blank = recno == 0 || !area_.go_to(recno);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const Place& p = shown[i];
    std::string text;
    if (!blank) {
      const Column& c = columns_[static_cast<std::size_t>(p.col)];
      picture::Options o = options_.picture;
      const int index = c.field.empty() ? -1 : area_.field_index(c.field);
      if (index >= 0) {
        o.width = area_.fields()[static_cast<std::size_t>(index)].length;
        o.decimals = area_.fields()[static_cast<std::size_t>(index)].decimals;
      }
      text = picture::format(cell_value(p.col), c.picture, o);
    }
    const bool whole_row = highlight && cursor_row && recno == 0;
    terminal::Attr attr = options_.colour;
    if (whole_row || (highlight && cursor_row && p.col == col_)) attr = options_.cursor_colour;
    s.write(screen_row, p.x, fit(text, p.width), attr);
    if (i + 1 < shown.size())
      s.put(screen_row, p.x + p.width, {kBar, whole_row ? options_.cursor_colour : options_.colour});
  }
  const int end = shown.empty() ? options_.left + 1 : shown.back().x + shown.back().width;
  if (end <= options_.right - 1) s.fill(screen_row, end, screen_row, options_.right - 1, ' ', options_.colour);
}

void Browse::paint(bool highlight) {
  terminal::Screen& s = console_.screen();
  const std::vector<Place> shown = places();
  const int inner_left = options_.left + 1;
  const int inner_right = options_.right - 1;
  const int head = options_.top + 1;
  s.fill(head, inner_left, head, inner_right, ' ', options_.colour);
  s.fill(head + 1, inner_left, head + 1, inner_right, kLine, options_.colour);
  if (options_.footing) s.fill(options_.bottom - 1, inner_left, options_.bottom - 1, inner_right, kLine, options_.colour);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const Place& p = shown[i];
    s.write(head, p.x, fit(columns_[static_cast<std::size_t>(p.col)].heading, p.width), options_.colour);
    if (i + 1 < shown.size()) {
      s.put(head, p.x + p.width, {kBar, options_.colour});
      s.put(head + 1, p.x + p.width, {options_.head_join, options_.colour});
      if (options_.footing) s.put(options_.bottom - 1, p.x + p.width, {kFootJoin, options_.colour});
    }
  }
  const std::uint32_t keep = area_.recno();
  for (int r = 0; r < page_rows(); ++r) {
    const bool has_record = r < static_cast<int>(rows_.size());
    const bool append_here = appending_ && r == cursor_;
    if (!has_record && !append_here) {
      s.fill(head + 2 + r, inner_left, head + 2 + r, inner_right, ' ', options_.colour);
      continue;
    }
    paint_row(head + 2 + r, has_record ? rows_[static_cast<std::size_t>(r)] : 0, r == cursor_, highlight, shown);
  }
  if (keep != 0) (void)area_.go_to(keep);
  s.set_cursor(cursor_row(), cursor_col());
}

void Browse::draw() {
  settle(area_.eof() ? 0 : area_.recno(), 0);
  paint(false);
}

// --- the key loop ------------------------------------------------------------

Key Browse::edit() {
  if (columns_.empty()) return Key::plain(KeyCode::kEsc);  // nothing to edit: handed back at once
  terminal::Screen& screen = console_.screen();
  const bool cursor_was_visible = screen.cursor_visible();
  exit_key_.reset();
  settle(area_.eof() ? 0 : area_.recno(), 0);
  keep_column_visible();
  if (options_.footer) options_.footer();
  while (!exit_key_) {
    paint(true);
    screen.show_cursor(false);
    const Key key = console_.read_key();
    if (on_key(key) == Step::kExit && !exit_key_) exit_key_ = key;
  }
  if (record() != 0) (void)area_.go_to(record());
  screen.show_cursor(cursor_was_visible);
  return *exit_key_;
}

Step Browse::on_key(const Key& key) {
  for (const Binding& b : bindings_)
    if (b.key == key) {
      Handler handler = b.handler;  // a handler may rebind keys
      const Step step = handler ? handler(*this, key) : Step::kExit;
      if (step == Step::kRedraw) {
        refresh();
        if (options_.footer) options_.footer();
      }
      return step;
    }
  if (std::find(options_.exit_keys.begin(), options_.exit_keys.end(), key) != options_.exit_keys.end())
    return Step::kExit;
  const int last_col = static_cast<int>(columns_.size()) - 1;
  switch (key.code) {
    case KeyCode::kDown: move_down(); break;
    case KeyCode::kUp: move_up(); break;
    case KeyCode::kPgDn:
      if (!appending_) move_rows(page_rows());
      break;
    case KeyCode::kPgUp:
      if (appending_) leave_append_row();
      else move_rows(-page_rows());
      break;
    case KeyCode::kCtrlPgUp: settle(first_record(), 0); break;
    case KeyCode::kCtrlPgDn: settle(last_record(), page_rows() - 1); break;
    case KeyCode::kLeft:
      if (int c = next_enterable(col_ - 1, -1); c >= 0) col_ = c;
      break;
    case KeyCode::kRight:
      if (int c = next_enterable(col_ + 1, +1); c >= 0) col_ = c;
      break;
    case KeyCode::kHome:
    case KeyCode::kEnd: {
      std::vector<Place> shown = places();
      std::erase_if(shown, [&](const Place& p) { return columns_[static_cast<std::size_t>(p.col)].fixed; });
      if (!shown.empty()) col_ = key.is(KeyCode::kHome) ? shown.front().col : shown.back().col;
      break;
    }
    case KeyCode::kCtrlLeft:
      if (int c = next_enterable(first_col_ - 1, -1); c >= 0) first_col_ = c;
      if (col_ > first_col_) {
        // keep the cursor's column when it still shows
        auto shown = places();
        if (std::none_of(shown.begin(), shown.end(), [&](const Place& p) { return p.col == col_; }))
          col_ = shown.back().col;
      }
      break;
    case KeyCode::kCtrlRight: {
      auto shown = places();
      if (!shown.empty() && shown.back().col < last_col) {
        if (int c = next_enterable(first_col_ + 1, +1); c >= 0) first_col_ = c;
        if (col_ < first_col_) col_ = first_col_;
      }
      break;
    }
    case KeyCode::kCtrlHome: col_ = std::max(0, next_enterable(0, +1)); break;
    case KeyCode::kCtrlEnd: col_ = std::max(0, next_enterable(last_col, -1)); break;
    case KeyCode::kDel:
      if (options_.deletable && !appending_ && record() != 0) delete_row();
      break;
    case KeyCode::kEnter: return edit_cell(std::nullopt);
    case KeyCode::kMouseLeft: click(key.row, key.col); break;
    case KeyCode::kAlt:
      if (options_.clipboard && (key.ch == 'M' || key.ch == 'C' || key.ch == 'V')) return clipboard_key(key);
      break;
    default:
      if (is_printable(key)) return edit_cell(key);
      break;
  }
  keep_column_visible();
  return Step::kContinue;
}

// A left click on a cell puts the cursor there; elsewhere it does nothing.
void Browse::click(int row, int col) {
  const int r = row - (options_.top + 3);
  const int shown_rows = static_cast<int>(rows_.size()) + (appending_ ? 1 : 0);
  if (r < 0 || r >= shown_rows) return;
  for (const Place& p : places()) {
    if (col < p.x || col >= p.x + p.width || columns_[static_cast<std::size_t>(p.col)].fixed) continue;
    col_ = p.col;
    if (r < static_cast<int>(rows_.size())) {
      appending_ = false;
      cursor_ = r;
    }
    return;
  }
}

void Browse::move_rows(std::int64_t n) {
  const std::uint32_t from = record();
  if (from == 0) return;
  settle(step_from(from, n), cursor_);
}

void Browse::leave_append_row() {
  appending_ = false;
  if (rows_.empty()) {
    settle(last_record(), page_rows() - 1);
    if (rows_.empty()) appending_ = options_.append_row;
    return;
  }
  cursor_ = static_cast<int>(rows_.size()) - 1;
}

void Browse::move_down() {
  if (appending_) return;
  const std::uint32_t from = record();
  if (from == 0) return;
  if (cursor_ + 1 < static_cast<int>(rows_.size())) {
    ++cursor_;
    return;
  }
  const std::uint32_t next = step_from(from, 1);
  if (next != from) {
    settle(next, cursor_ + 1);
    return;
  }
  if (options_.append_row) enter_append_row();
}

void Browse::move_up() {
  if (appending_) {
    leave_append_row();
    return;
  }
  const std::uint32_t from = record();
  if (from == 0) return;
  if (cursor_ > 0) {
    --cursor_;
    return;
  }
  const std::uint32_t prev = step_from(from, -1);
  if (prev != from) settle(prev, 0);
}

void Browse::report(const Status& s) {
  if (options_.failed) options_.failed(s);
  else console_.backend().bell();
}


Value blank_value(const table::FieldDesc& f) {
  switch (f.type) {
    case table::FieldType::kNumeric:
    case table::FieldType::kFloat:
      return 0.0;
    case table::FieldType::kDate:
      return Date();
    case table::FieldType::kLogical:
      return false;
    default:
      return std::string(f.type == table::FieldType::kChar ? f.length : 0, ' ');
  }
}

}  // namespace runtime::browse
