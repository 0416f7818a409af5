#include "runtime/browse/browse.h"

#include <algorithm>
#include <cctype>

// Cells: writing, editing through form entry, deleting, the clipboard.

namespace runtime::browse {

using keys::Key;
using keys::KeyCode;

namespace {

// The picture with its S width cut to the cell, so that the entry scrolls
// inside the cell instead of running over the next column.
std::string cell_picture(const std::string& picture, int width) {
  if (picture.empty() || picture[0] != '@') return picture;
  std::size_t end = picture.find(' ');
  if (end == std::string::npos) end = picture.size();
  for (std::size_t i = 1; i < end; ++i) {
    if (picture[i] != 'S' && picture[i] != 's') continue;
    std::size_t j = i + 1;
    while (j < end && std::isdigit(static_cast<unsigned char>(picture[j]))) ++j;
    if (j == i + 1) return picture;
    if (std::stoi(picture.substr(i + 1, j - i - 1)) <= width) return picture;
    return picture.substr(0, i + 1) + std::to_string(width) + picture.substr(j);
  }
  return picture;
}

template <typename T>
T value_or(Result<T> r, T fallback) {
  return r ? std::move(*r) : std::move(fallback);
}

bool take_lock(WorkArea& area) { return value_or(area.lock_record(), false); }
std::string order_key(WorkArea& area) {
  return area.order() > 0 ? value_or(area.current_key(), std::string()) : std::string();
}

}  // namespace

// --- cells -------------------------------------------------------------------

bool Browse::same_type(int column, const Value& value) const {
  const std::string& name = columns_[static_cast<std::size_t>(column)].field;
  const int index = name.empty() ? -1 : area_.field_index(name);
  if (index < 0) return false;
  return blank_value(area_.fields()[static_cast<std::size_t>(index)]).index() == value.index();
}

bool Browse::create_record() {
  const bool ok = options_.append ? options_.append(area_) : static_cast<bool>(area_.append_blank());
  if (!ok) {
    if (!options_.append) report(Status::locked("the table is held elsewhere; nothing appended"));
    return false;
  }
  const std::uint32_t rec = area_.recno();
  // The new record sits where its order puts it; the cursor follows it.
  settle(rec, appending_ ? cursor_ : cursor_ + 1);
  return true;
}

bool Browse::write(int column, const Value& value) {
  const Column& c = columns_[static_cast<std::size_t>(column)];
  if (c.field.empty() || !same_type(column, value)) return false;
  if (appending_ || rows_.empty()) {
    // Only a list with the append row creates records.
    if (!options_.append_row || !create_record()) return false;
  }
  const std::uint32_t rec = record();
  if (rec == 0 || !area_.go_to(rec)) return false;
  const std::string key_before = order_key(area_);
  const bool locked = options_.lock ? options_.lock(area_, false) : take_lock(area_);
  if (!locked) {
    if (!options_.lock) report(Status::locked("record " + std::to_string(rec) + " is held elsewhere"));
    return false;
  }
  Status s = area_.put(c.field, value);
  if (Status u = area_.unlock(); s && !u) s = u;
  if (!s) {
    report(s);
    return false;
  }
  if (options_.changed) {
    options_.changed(column, value);
    (void)area_.go_to(rec);
  }
  if (area_.order() > 0 && order_key(area_) != key_before) {
    settle(rec, cursor_);
    reordered_ = true;
  }
  return true;
}

bool Browse::enter_value(int column, Value value) {
  const Column& c = columns_[static_cast<std::size_t>(column)];
  if (c.field.empty() || !same_type(column, value)) return false;
  if (c.when && !c.when()) return false;
  if (c.valid) {
    const std::uint32_t rec = appending_ || rows_.empty() ? 0 : record();
    if (rec != 0 && !area_.go_to(rec)) return false;
    if (c.entered) c.entered(cursor_row(), rec);
    const form::Verdict verdict = c.valid(value);
    if (c.left) c.left();
    // A check may have moved the area; the write finds its record again.
    if (!verdict.accept || !same_type(column, value)) return false;
  }
  return write(column, value);
}

Step Browse::edit_cell(std::optional<Key> first) {
  const Column& c = columns_[static_cast<std::size_t>(col_)];
  if (c.field.empty() || (c.when && !c.when())) {
    next_cell();
    return Step::kContinue;
  }
  const int index = area_.field_index(c.field);
  if (index < 0 || (rows_.empty() && !appending_)) return Step::kContinue;
  const table::FieldDesc& f = area_.fields()[static_cast<std::size_t>(index)];
  const bool on_new = appending_ || rows_.empty();
  const std::uint32_t rec = record();
  if (!on_new && !area_.go_to(rec)) return Step::kContinue;
  // The entry edits the field's whole value, not what the cell shows of it
  // (a description shown by its first characters scrolls inside the cell).
  Value value = blank_value(f);
  if (!on_new)
    if (auto v = area_.get(c.field)) value = *v;
  const Value before = value;

  int width = widths_[static_cast<std::size_t>(col_)];
  for (const Place& p : places())
    if (p.col == col_) width = p.width;
  form::ReadOptions ro;
  ro.colours.pairs = {options_.colour, options_.edit_colour, options_.colour, options_.colour, options_.colour};
  ro.exit_at_edges = true;
  ro.picture = options_.picture;
  ro.tell = options_.tell;
  form::Form entry(console_, ro);
  form::Field field;
  field.row = cursor_row();
  field.col = cursor_col();
  field.var = form::Var::of(value);
  field.picture = cell_picture(c.picture, width);
  field.width = f.length;
  field.decimals = f.decimals;
  field.name = c.field;
  if (c.valid) field.valid = [&c, &value] { return c.valid(value); };
  entry.add(std::move(field));
  // Exit keys end the entry keeping what was typed; Esc restores the cell.
  for (const Key& k : options_.exit_keys)
    if (!k.is(KeyCode::kEsc)) entry.bind(k);
  if (c.entered) c.entered(cursor_row(), on_new ? 0 : rec);
  if (first) console_.push_key(*first);
  const bool cursor_was_visible = console_.screen().cursor_visible();
  const form::ReadResult r = entry.read();
  console_.screen().show_cursor(cursor_was_visible);
  if (c.left) c.left();

  if (r.exit == form::Exit::kEsc) return Step::kContinue;
  reordered_ = false;
  const bool wrote = !(value == before) && write(col_, value);
  if (r.exit == form::Exit::kBound) {
    exit_key_ = r.key;
    return Step::kExit;
  }
  if (reordered_) return Step::kContinue;
  carry(r, on_new && wrote);
  return Step::kContinue;
}

// The key that left a cell entry, turned into the next move.
void Browse::carry(const form::ReadResult& r, bool created) {
  switch (r.exit) {
    case form::Exit::kPastLast:
      if (r.key.is(KeyCode::kDown)) move_down();
      else next_cell();
      break;
    case form::Exit::kPastFirst: move_up(); break;
    case form::Exit::kPgDn:
      if (!created) move_down();
      break;
    case form::Exit::kPgUp:
      if (!created) move_up();
      break;
    default: break;
  }
}

// Enter's move: the next column, or from the last Enter column the first
// column of the next row.
void Browse::next_cell() {
  if (options_.enter_last < 0) return;
  if (col_ < options_.enter_last) {
    if (int c = next_enterable(col_ + 1, +1); c >= 0 && c <= options_.enter_last) {
      col_ = c;
      keep_column_visible();
      return;
    }
  }
  if (appending_ || !options_.enter_wraps) return;  // nothing was typed on the append row
  move_down();
  col_ = std::max(0, next_enterable(0, +1));
  keep_column_visible();
}

Step Browse::clipboard_key(const Key& key) {
  std::optional<Value>& clip = *options_.clipboard;
  const Column& c = columns_[static_cast<std::size_t>(col_)];
  if (c.field.empty()) return Step::kContinue;
  switch (key.ch) {
    case 'M':
      if (!appending_ && record() != 0) {
        (void)area_.go_to(record());
        if (auto v = area_.get(c.field)) clip = *v;
      }
      break;
    case 'C':
      if (clip && same_type(col_, *clip)) {
        if ((appending_ || rows_.empty()) && !options_.append_row) break;
        enter_value(col_, *clip);
      }
      break;
    case 'V':
      // A new record only where the list may create one (it gets its key).
      if (clip && same_type(col_, *clip) && options_.append_row) {
        const std::uint32_t was = record();
        const int row = cursor_;
        settle(last_record(), page_rows() - 1);
        if (!rows_.empty()) enter_append_row();
        if (!enter_value(col_, *clip)) settle(was, row);
      }
      break;
    default: break;
  }
  return Step::kContinue;
}

void Browse::delete_row() {
  const std::uint32_t rec = record();
  if (options_.confirm_delete && !options_.confirm_delete()) return;
  const std::uint32_t next = step_from(rec, 1);
  const std::uint32_t prev = step_from(rec, -1);
  if (!area_.go_to(rec)) return;
  const bool locked = options_.lock ? options_.lock(area_, true) : take_lock(area_);
  if (!locked) {
    if (!options_.lock) report(Status::locked("record " + std::to_string(rec) + " is held elsewhere"));
    return;
  }
  Status s = area_.delete_record();
  if (Status u = area_.unlock(); s && !u) s = u;
  if (!s) {
    report(s);
    return;
  }
  if (options_.deleted) options_.deleted();
  if (next != rec) settle(next, cursor_);
  else if (prev != rec) settle(prev, cursor_ - 1);
  else settle(0, 0);
}

}  // namespace runtime::browse
