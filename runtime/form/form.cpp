#include "runtime/form/form.h"

#include <algorithm>

#include "runtime/codepage/cp860.h"

namespace runtime::form {

using keys::Key;
using keys::KeyCode;
using picture::EditBuffer;

Var Var::of(Value& v) {
  return {[&v] { return v; }, [&v](const Value& x) { v = x; }};
}
Var Var::of(std::string& s) {
  return {[&s] { return Value(s); }, [&s](const Value& x) {
            if (const auto* t = std::get_if<std::string>(&x)) s = *t;
          }};
}
Var Var::of(double& d) {
  return {[&d] { return Value(d); }, [&d](const Value& x) {
            if (const auto* n = std::get_if<double>(&x)) d = *n;
          }};
}
Var Var::of(Date& d) {
  return {[&d] { return Value(d); }, [&d](const Value& x) {
            if (const auto* t = std::get_if<Date>(&x)) d = *t;
          }};
}
Var Var::of(bool& b) {
  return {[&b] { return Value(b); }, [&b](const Value& x) {
            if (const auto* t = std::get_if<bool>(&x)) b = *t;
          }};
}

// The state of the field under the cursor.
//  (1) original is the variable's value when the cursor entered the field;
//      Esc puts it back.
//  (2) cursor is an editable position of buffer, or 0 when there is none.
//  (3) offset <= cursor < offset + the field's display width.
struct Form::Editing {
  int index;
  Value original;
  EditBuffer buffer;
  int cursor = 0;
  int offset = 0;
  bool clear_pending = false;  // the next character typed clears the field
  bool typed_out = false;      // the last position was typed; confirm holds the cursor

  void reload(const Value& v, const picture::Picture& p, const picture::Options& o) {
    buffer = EditBuffer::make(v, p, o);
    cursor = std::max(0, buffer.first_editable());
    offset = 0;
    typed_out = false;
  }
};

Form::Form(terminal::Console& console, ReadOptions options)
    : console_(console), options_(std::move(options)), insert_(options_.insert) {}

int Form::add(Field field) {
  picture::Picture p = picture::Picture::parse(field.picture);
  fields_.push_back({std::move(field), std::move(p)});
  return size() - 1;
}

void Form::bind(Key key, KeyHandler handler) {
  for (auto& b : bindings_)
    if (b.key == key) {
      b.handler = std::move(handler);
      return;
    }
  bindings_.push_back({key, std::move(handler)});
}

void Form::unbind(Key key) {
  std::erase_if(bindings_, [&](const Binding& b) { return b.key == key; });
}

picture::Options Form::picture_options(const Compiled& c) const {
  picture::Options o = options_.picture;
  o.width = c.field.width > 0 ? c.field.width : 10;
  o.decimals = c.field.decimals;
  return o;
}

// Draws the field's window of the buffer: its S width, or the whole buffer.
void Form::draw(int index, const EditBuffer& buffer, int offset, bool active) {
  const Compiled& c = fields_[static_cast<std::size_t>(index)];
  int width = c.picture.scroll > 0 ? c.picture.scroll : buffer.width();
  std::string text = buffer.text();
  std::string shown = offset < static_cast<int>(text.size()) ? text.substr(static_cast<std::size_t>(offset)) : "";
  shown.resize(static_cast<std::size_t>(width), ' ');
  auto slot = active ? terminal::ColourSet::kEnhanced : terminal::ColourSet::kUnselected;
  console_.screen().write(c.field.row, c.field.col, shown, options_.colours.at(slot));
}

// The field being edited as typed so far, the cursor where it was.
void Form::redraw(const Editing& e) {
  terminal::Screen& screen = console_.screen();
  const int row = screen.cursor_row(), col = screen.cursor_col();
  draw(e.index, e.buffer, e.offset, true);
  screen.set_cursor(row, col);
}

void Form::show_field(int index) {
  const Compiled& c = fields_[static_cast<std::size_t>(index)];
  draw(index, EditBuffer::make(c.field.var.get(), c.picture, picture_options(c)), 0, false);
}

void Form::show() {
  for (int i = 0; i < size(); ++i) show_field(i);
}

// The first field from `from` in direction `step` (+1 or -1) whose
// condition allows entering it; -1 when there is none.
int Form::settle(int from, int step) const {
  for (int i = from; i >= 0 && i < size(); i += step) {
    const auto& when = fields_[static_cast<std::size_t>(i)].field.when;
    if (!when || when()) return i;
  }
  return -1;
}

ReadResult Form::read(int start) {
  ReadResult result;
  terminal::Screen& screen = console_.screen();
  const bool cursor_was_visible = screen.cursor_visible();
  screen.show_cursor(true);
  show();
  int index = settle(std::max(start, 0), +1);
  while (index >= 0) {
    Move move = edit(index, result);
    if (move == Move::kEnd) break;
    if (move == Move::kJump) {
      index = jump_;
      continue;
    }
    const bool forwards = move != Move::kPrev;
    int next = forwards ? settle(index + 1, +1) : settle(index - 1, -1);
    if (next < 0) {
      // Past an edge: Enter always ends the read; the cursor keys end it
      // only with exit_at_edges, otherwise the field is entered again.
      if (move == Move::kEnter || options_.exit_at_edges) {
        result.exit = forwards ? Exit::kPastLast : Exit::kPastFirst;
        break;
      }
      next = index;
    }
    index = next;
  }
  if (index < 0) result.exit = Exit::kNoField;  // nothing could be entered at all
  screen.show_cursor(cursor_was_visible);
  return result;
}

Form::Move Form::edit(int index, ReadResult& result) {
  const Compiled& c = fields_[static_cast<std::size_t>(index)];
  const picture::Options popt = picture_options(c);
  Editing e{index, c.field.var.get(), EditBuffer::make(Value(), c.picture, popt)};
  e.reload(e.original, c.picture, popt);
  e.clear_pending = c.picture.clear || e.buffer.is_number();
  const int width = c.picture.scroll > 0 ? c.picture.scroll : std::max(1, e.buffer.width());
  terminal::Screen& screen = console_.screen();
  result.field = index;
  for (;;) {
    if (e.cursor < e.offset) e.offset = e.cursor;
    if (e.cursor >= e.offset + width) e.offset = e.cursor - width + 1;
    draw(index, e.buffer, e.offset, true);
    screen.set_cursor(c.field.row, c.field.col + e.cursor - e.offset);
    const Key key = console_.read_key();
    result.key = key;
    auto bound = std::find_if(bindings_.begin(), bindings_.end(), [&](const Binding& b) { return b.key == key; });
    Move move = bound != bindings_.end() ? on_bound_key(e, bound->handler, result) : on_key(e, key, result);
    if (move != Move::kStay) return move;
  }
}

// Puts what was typed into the variable. False, nothing assigned, when the
// text is no value (an impossible date).
bool Form::assign(Editing& e, ReadResult& result) {
  if (!e.buffer.changed()) return true;
  auto v = e.buffer.value();
  if (!v.is_ok()) return false;
  const Var& var = fields_[static_cast<std::size_t>(e.index)].field.var;
  if (!(*v == var.get())) result.updated = true;
  var.set(*v);
  return true;
}

// The handler is a copy: it may rebind keys.
Form::Move Form::on_bound_key(Editing& e, KeyHandler handler, ReadResult& result) {
  const Compiled& c = fields_[static_cast<std::size_t>(e.index)];
  redraw(e);
  assign(e, result);
  const terminal::Screen& screen = console_.screen();
  Active active{e.index, screen.cursor_row(), screen.cursor_col()};
  if (!handler || handler(active) == KeyResult::kEndRead) {
    show_field(e.index);
    result.exit = Exit::kBound;
    return Move::kEnd;
  }
  auto now = e.buffer.value();
  if (!now.is_ok() || !(*now == c.field.var.get())) e.reload(c.field.var.get(), c.picture, picture_options(c));
  for (int i = 0; i < size(); ++i)
    if (i != e.index) show_field(i);
  return Move::kStay;
}

Form::Move Form::on_key(Editing& e, const Key& key, ReadResult& result) {
  switch (key.code) {
    case KeyCode::kEsc:
      fields_[static_cast<std::size_t>(e.index)].field.var.set(e.original);
      show_field(e.index);
      result.exit = Exit::kEsc;
      return Move::kEnd;
    case KeyCode::kEnter:
      return leave(e, Move::kEnter, result);
    case KeyCode::kDown:
    case KeyCode::kTab:
      return leave(e, Move::kNext, result);
    case KeyCode::kUp:
    case KeyCode::kShiftTab:
      return leave(e, Move::kPrev, result);
    case KeyCode::kPgUp:
    case KeyCode::kPgDn:
      result.exit = key.is(KeyCode::kPgUp) ? Exit::kPgUp : Exit::kPgDn;
      return leave(e, Move::kEnd, result);
    case KeyCode::kIns:
      insert_ = !insert_;
      return Move::kStay;
    case KeyCode::kChar:
      return on_char(e, key.ch, result);
    case KeyCode::kMouseLeft:
      return on_click(e, key.row, key.col, result);
    default:
      break;
  }
  // Cursor movement and deletion end the chance of a first-key clear.
  int cursor = e.cursor;
  switch (key.code) {
    case KeyCode::kLeft: cursor = e.buffer.prev_editable(e.cursor); break;
    case KeyCode::kRight: cursor = e.buffer.next_editable(e.cursor); break;
    case KeyCode::kHome: cursor = e.buffer.first_editable(); break;
    case KeyCode::kEnd: cursor = e.buffer.end_position(); break;
    case KeyCode::kDel: e.buffer.erase(e.cursor); break;
    case KeyCode::kBackspace:
      cursor = e.buffer.prev_editable(e.cursor);
      if (cursor >= 0) e.buffer.erase(cursor);
      break;
    case KeyCode::kCtrl:
      if (key.ch != 'Y') return Move::kStay;
      e.buffer.clear_from(e.cursor);  // Ctrl+Y blanks to the end
      break;
    default:
      return Move::kStay;  // keys a field has no use for (mouse clicks, other chords)
  }
  if (cursor >= 0) e.cursor = cursor;
  e.clear_pending = false;
  e.typed_out = false;
  return Move::kStay;
}

// A click in the field moves the cursor there; a click on another field
// that may be entered leaves this one (assigning and checking) for it.
Form::Move Form::on_click(Editing& e, int row, int col, ReadResult& result) {
  for (int i = 0; i < size(); ++i) {
    const Compiled& f = fields_[static_cast<std::size_t>(i)];
    int width = f.picture.scroll;
    if (width <= 0) width = EditBuffer::make(f.field.var.get(), f.picture, picture_options(f)).width();
    if (row != f.field.row || col < f.field.col || col >= f.field.col + width) continue;
    if (i != e.index) {
      if (f.field.when && !f.field.when()) return Move::kStay;
      jump_ = i;
      return leave(e, Move::kJump, result);
    }
    int pos = e.offset + col - f.field.col;
    if (!e.buffer.editable(pos)) pos = e.buffer.next_editable(pos);
    if (pos < 0) pos = e.buffer.last_editable();
    if (pos >= 0) e.cursor = pos;
    e.clear_pending = false;
    e.typed_out = false;
    return Move::kStay;
  }
  return Move::kStay;
}

Form::Move Form::on_char(Editing& e, std::uint8_t ch, ReadResult& result) {
  if (e.typed_out && options_.confirm) {
    console_.backend().bell();
    return Move::kStay;
  }
  if (e.clear_pending) {
    // A number starts anew on a digit, a sign or a decimal separator; a
    // character it refuses leaves it as it was.
    const bool fresh = !e.buffer.is_number() || (ch >= '0' && ch <= '9') || ch == '-' || ch == '.' || ch == ',';
    if (!fresh) {
      console_.backend().bell();
      return Move::kStay;
    }
    e.buffer.clear();
    e.cursor = std::max(0, e.buffer.first_editable());
    e.offset = 0;
  }
  e.clear_pending = false;
  if (e.buffer.is_number() && (ch == '.' || ch == ',')) {
    if (int d = e.buffer.jump_to_decimals(); d >= 0) e.cursor = d;
    return Move::kStay;
  }
  if (!e.buffer.type(e.cursor, ch, insert_)) {
    console_.backend().bell();
    return Move::kStay;
  }
  if (int next = e.buffer.next_editable(e.cursor); next >= 0) {
    e.cursor = next;
    return Move::kStay;
  }
  if (options_.confirm) {
    e.typed_out = true;
    return Move::kStay;
  }
  return leave(e, Move::kEnter, result);  // typed past the end
}

// Leaving the field by a key that assigns and checks. kStay keeps the
// cursor in the field.
Form::Move Form::leave(Editing& e, Move move, ReadResult& result) {
  const Compiled& c = fields_[static_cast<std::size_t>(e.index)];
  // What was typed shows before a check opens a message or a list over it
  // (the last character of a field filled to its end included).
  redraw(e);
  if (!assign(e, result)) {
    if (options_.tell) options_.tell(invalid_date_text());
    else console_.backend().bell();
    return Move::kStay;
  }
  if (c.field.valid) {
    Verdict verdict = c.field.valid();
    if (verdict.end) {
      show();
      result.exit = Exit::kCheck;
      return Move::kEnd;
    }
    if (!verdict.accept) {
      // The field shows the variable as assigned (and as the check may have
      // changed it); Esc would still bring back the original.
      // A number (or "@K") is typed anew: its first character clears it.
      e.reload(c.field.var.get(), c.picture, picture_options(c));
      e.clear_pending = c.picture.clear || e.buffer.is_number();
      for (int i = 0; i < size(); ++i)
        if (i != e.index) show_field(i);
      return Move::kStay;
    }
  }
  show();
  return move;
}

std::string invalid_date_text() {
  // A two-digit year would read as 1900 + year: the year is asked whole.
  return codepage::cp860("Data inválida. Digite dia, mês e ano com 4 dígitos: DD/MM/AAAA");
}

ReadResult read_field(terminal::Console& console, Field field, ReadOptions options) {
  Form form(console, std::move(options));
  form.add(std::move(field));
  return form.read();
}

}  // namespace runtime::form
